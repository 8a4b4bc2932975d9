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

// Builds a disk whose "boot" loads the probe at 32768 and starts it, with
// a second file that fills logical track 1; enters TR-DOS from 128K BASIC
// (the service menu's first choice, the 128K menu's second line, RANDOMIZE
// USR 15616), types RUN and watches the probe until its mark_end or
// `frames` frames.
void RunProbe(eDazuzo& m, const eBytes& probe, eDiskWatch& watch, int frames)
{
	const eBytes boot = Line(10, DosCommand(Tok(T_LOAD) + Quoted("probe") + Tok(T_CODE))) +
		Line(20, Tok(T_RANDOMIZE) + Tok(T_USR) + Number(32768));
	ASSERT_TRUE(MakeDisk(m, { BasicFile("boot", boot, 10), CodeFile("probe", 32768, probe),
		CodeFile("filler", 0, eBytes(32 * 256, 0x11)) }));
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
	for(int i = 0; i < frames && !watch.Reached("mark_end"); ++i)
		m.Update();
	m.CPU()->StepHook(nullptr, nullptr);
}

// Each test runs one probe under TR-DOS and reads what the watch saw.
struct DiskTiming : ::testing::Test
{
	eDazuzo m;
	eDiskWatch watch;
	// Loads the probe assembled as `name` and its labels, runs it for at
	// most `frames` frames and checks it reached its end; skips without the
	// reference ROMs. The caller returns on a skip or a fatal failure.
	void Probe(const std::string& name, int frames)
	{
		const std::string built = VANTOR_BINARY_DIR "/tests/roms/" + name;
		const eBytes probe = xTestFiles::ReadBytes(built + ".bin");
		ASSERT_FALSE(probe.empty());
		ASSERT_TRUE(ReadLabels(built + ".sym", watch.labels));
		if(!UseReferenceRoms(m))
			GTEST_SKIP() << "reference ROMs not found";
		RunProbe(m, probe, watch, frames);
		ASSERT_TRUE(watch.Reached("mark_end")) << PictureText(m, Basic48Font(m));
	}
};

}//namespace

TEST_F(DiskTiming, TrdosFrom128kBasic)
{
	Probe("disk_timing_probe", 1000);
	if(HasFatalFailure() || IsSkipped())
		return;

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

// TR-DOS's read and write calls on one track, then a read after the drive
// was left alone long enough for its motor to stop and its head to lift:
// every call succeeds, what was written reads back, and each call takes
// the turns its sectors need: the interleave puts a track's 16 sectors in
// two turns; a call that moves to another cylinder first steps, reads an
// address and waits up to a turn for sector 1; the seek before the last
// read starts the motor again.
TEST_F(DiskTiming, TrdosCallsAroundAPause)
{
	Probe("disk_calls_probe", 1500);
	if(HasFatalFailure() || IsSkipped())
		return;
	std::map<std::string, int> symbols;
	for(const auto& l : watch.labels)
		symbols[l.second] = l.first;

	// The results lie right after the probe's last instruction (JR, 2 bytes).
	const word results = word(symbols.at("mark_end") + 2);
	for(int i = 0; i < 4; ++i)
		EXPECT_EQ(m.Memory()->Read(word(results + i)), 0) << "call " << i;
	for(int a = 0; a < 16 * 256; ++a)
	{
		const word source = word(0xA000 + a);
		ASSERT_EQ(m.Memory()->Read(word(0xD000 + a)), byte(source ^ (source >> 8))) << a;
	}
	for(int a = 0; a < 256; ++a)
	{
		const word source = word(0xA000 + 3 * 256 + a);
		ASSERT_EQ(m.Memory()->Read(word(0xE000 + a)), byte(source ^ (source >> 8))) << a;
	}

	const qword read = watch.At("mark_write") - watch.At("mark_0");
	const qword write = watch.At("mark_read_back") - watch.At("mark_write");
	const qword read_back = watch.At("mark_pause") - watch.At("mark_read_back");
	const qword after_pause = watch.At("mark_end") - watch.At("mark_after_pause");
	RecordProperty("read_t", std::to_string(read));
	RecordProperty("write_t", std::to_string(write));
	RecordProperty("read_back_t", std::to_string(read_back));
	RecordProperty("after_pause_t", std::to_string(after_pause));
	EXPECT_LT(read, 3 * kRevolution);
	EXPECT_LT(write, 5 * kRevolution);
	EXPECT_LT(read_back, 5 * kRevolution);
	// A seek to the track it is on, the sector within a turn.
	EXPECT_LT(after_pause, 2 * kRevolution);
}

// The same track read, sector by sector: each of TR-DOS's Read Sector
// commands ends as the data CRC of its sector has passed the head, where
// the format put the sector on the track (the disk turns from the index at
// T-state 0, once per revolution), seen by the program's next poll.
TEST_F(DiskTiming, TrdosSectorReadsEndWhereTheirSectorsLie)
{
	Probe("disk_timing_probe", 1000);
	if(HasFatalFailure() || IsSkipped())
		return;

	// The standard track: 96 bytes before the first sector, 358 per sector;
	// a sector's data 100 bytes into it, then 256 bytes and the CRC.
	const int first_sector = 80 + 12 + 3 + 1, sector_span = 358, data_offset = 40 + 12 + 3 + 1 + 6 + 22 + 12 + 3 + 1;
	const qword byte_time = kRevolution / 6250;
	std::vector<qword> ends;
	for(const auto& b : watch.busy)
	{
		if(b.first >= watch.At("mark_0") && b.second <= watch.At("mark_track_read") && b.second - b.first >= 1000)
			ends.push_back(b.second);
	}
	// Before the sectors TR-DOS may read an address to learn where the head is.
	ASSERT_GE(ends.size(), 16u);
	ends.erase(ends.begin(), ends.end() - 16);
	for(int number = 1; number <= 16; ++number)
	{
		const int slot = number <= 8 ? 2 * (number - 1) : 2 * (number - 9) + 1;
		const qword crc_passed = qword(first_sector + sector_span * slot + data_offset + 256 + 2) * byte_time;
		const qword seen = ends[size_t(number - 1)] % kRevolution;
		EXPECT_GE(seen, crc_passed) << number;
		// A poll of the status takes a few dozen T-states.
		EXPECT_LT(seen, crc_passed + 200) << number;
		if(number > 1)
			RecordProperty("sector_" + std::to_string(number) + "_after_previous_t", std::to_string(ends[size_t(number - 1)] - ends[size_t(number - 2)]));
	}
}
