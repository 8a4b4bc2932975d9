// The controller's timing as TR-DOS meets it on the way in from 128K BASIC
// (RANDOMIZE USR 15616, then RUN): a probe program of our own on a disk
// made here, timed by the machine's T-state count.
#include "tests/roms/dos_reference.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

using namespace xRomTest;

namespace
{

const qword kRevolution = 700000;
// 30 ms at the controller's 1 MHz clock, and the distance between the ID
// fields of a standard track (358 bytes of 112 T-states).
const qword kHeadSettle = 105000;
const qword kSectorSpan = 358 * 112;

// When the CPU first reaches each probe label, and the periods in which the
// controller reported itself busy (as the program polling it saw them).
struct eDiskWatch
{
	eDazuzo* m = nullptr;
	std::map<int, std::string> labels;
	std::map<std::string, qword> reached;
	std::vector<std::pair<qword, qword>> busy;
	bool was_busy = false;
	qword since = 0;

	qword Now(const eZ80* cpu) const { return m->T() + qword(int64_t(cpu->T())); }
	static void Step(eZ80* cpu, void* context)
	{
		eDiskWatch* w = static_cast<eDiskWatch*>(context);
		const qword now = w->Now(cpu);
		const bool b = w->m->Get<eWD1793>()->Busy();
		if(b && !w->was_busy)
			w->since = now;
		else if(!b && w->was_busy)
			w->busy.push_back({ w->since, now });
		w->was_busy = b;
		auto l = w->labels.find(cpu->pc);
		if(l != w->labels.end() && !w->reached.count(l->second))
			w->reached[l->second] = now;
	}
	bool Reached(const std::string& label) const { return reached.count(label) != 0; }
	qword At(const std::string& label) const { return reached.at(label); }
};

bool ReadLabels(const std::string& path, std::map<int, std::string>& labels)
{
	FILE* f = fopen(path.c_str(), "r");
	if(!f)
		return false;
	char line[256], label[128];
	unsigned value;
	while(fgets(line, sizeof(line), f))
	{
		if(sscanf(line, "%127s EQU %xH", label, &value) == 2 && !strncmp(label, "mark_", 5))
			labels[int(value)] = label;
	}
	fclose(f);
	return !labels.empty();
}

}//namespace

TEST(DiskTiming, TrdosFrom128kBasic)
{
	const eBytes probe = xTestFiles::ReadBytes(VANTOR_BINARY_DIR "/tests/roms/disk_timing_probe.bin");
	ASSERT_FALSE(probe.empty());
	eDiskWatch watch;
	ASSERT_TRUE(ReadLabels(VANTOR_BINARY_DIR "/tests/roms/disk_timing_probe.sym", watch.labels));
	eDazuzo m;
	if(!UseReferenceRoms(m))
		GTEST_SKIP() << "reference ROMs not found";
	const eBytes boot = Line(10, DosCommand(Tok(T_LOAD) + Quoted("probe") + Tok(T_CODE))) +
		Line(20, Tok(T_RANDOMIZE) + Tok(T_USR) + Number(32768));
	// A second file fills logical track 1, the track the probe reads.
	ASSERT_TRUE(MakeDisk(m, { BasicFile("boot", boot, 10), CodeFile("probe", 32768, probe),
		CodeFile("filler", 0, eBytes(32 * 256, 0x11)) }));

	// The service menu's first choice, then the 128K menu's second line.
	m.Reset();
	RunFrames(m, 5);
	Press(m, '1');
	RunFrames(m, 100);
	Press(m, '6', true);
	Press(m, 'e');
	RunFrames(m, 100);
	Type(m, "randomize usr 15616\n");
	watch.m = &m;
	m.CPU()->StepHook(&eDiskWatch::Step, &watch);
	Type(m, "r\n");
	for(int i = 0; i < 1000 && !watch.Reached("mark_end"); ++i)
		m.Update();
	m.CPU()->StepHook(nullptr, nullptr);
	ASSERT_TRUE(watch.Reached("mark_end")) << PictureText(m, Basic48Font(m));

	// TR-DOS moves the head with a seek to the track it is on before each
	// sector: the chip answers that in microseconds (no head settle without
	// the verify flag), so every sector of the track is there in time.
	const qword start = watch.At("mark_0");
	const qword track_read = watch.At("mark_track_read");
	int quick = 0;
	for(const auto& b : watch.busy)
	{
		if(b.first >= start && b.second <= track_read && b.second - b.first < 1000)
			++quick;
	}
	EXPECT_GE(quick, 16);
	EXPECT_LT(track_read - start, 3 * kRevolution);

	// The probe's Restore with verify on cylinder 0: 30 ms of head settle,
	// then the next ID field.
	const std::pair<qword, qword>* restore = nullptr;
	for(const auto& b : watch.busy)
	{
		if(b.first >= track_read && b.first <= watch.At("mark_verify_issued"))
			restore = &b;
	}
	ASSERT_NE(restore, nullptr);
	EXPECT_GE(restore->second - restore->first, kHeadSettle);
	EXPECT_LE(restore->second - restore->first, kHeadSettle + kSectorSpan + 2000);
}
