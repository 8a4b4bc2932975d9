// 24 hours of emulated time as fast as the host goes, with the AY player on
// the frame interrupt and the beeper tune in the main loop both busy. Checks
// every frame: T() advances by exactly one frame; the AY's chip-tick total is
// exactly the ticks of all T-states run; each sound device emits exactly the
// samples its renderer position has passed (tracked here in 64 bits, so the
// 32-bit sub-sample position's wraps, every 25 emulated minutes, show as a
// wrong count) and every sample stays within the range the first emulated
// minute set. Resident memory and heap allocations are watched throughout.
//
// usage: machine_endurance [FRAMES]   (default 4320000: 24 h at 50 frames/s)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

#include "bench/machine/bench_files.h"
#include "machine/dazuzo.h"
#include "sound/ay.h"
#include "sound/beeper.h"
#include "tape/tape.h"
#include "tests/machine/counting_new.h"
#include "z80/z80.h"


namespace
{
enum
{
	DAY_FRAMES = 4320000,
	WARM_FRAMES = 50,
	RANGE_FRAMES = 3000,          // the first emulated minute sets the sample range
	MEMORY_CHECK_FRAMES = 100000,
	MEMORY_BASE_FRAMES = 2 * RANGE_FRAMES,
	SAMPLE_TICK_SHIFT = eDeviceSound::TICK_SHIFT,
};
const qword WRAP = qword(1) << 32;

// Resident kilobytes from the page-table walk of smaps_rollup ("Rss:" in
// all, "Anonymous:" for heap, stack and data), not statm, whose running
// counters lag by up to 64 pages a thread. Read without stdio, whose buffers
// would come from the heap being watched.
struct eResident
{
	long all;
	long anonymous;
};

long Field(const char* text, const char* name)
{
	const char* at = strstr(text, name);
	return at ? strtol(at + strlen(name), nullptr, 10) : 0;
}

eResident Resident()
{
	char text[4096] = {};
	const int fd = open("/proc/self/smaps_rollup", O_RDONLY);
	if(fd < 0)
		return { 0, 0 };
	const ssize_t n = read(fd, text, sizeof(text) - 1);
	close(fd);
	if(n <= 0)
		return { 0, 0 };
	return { Field(text, "\nRss:"), Field(text, "\nAnonymous:") };
}

// One sound device's stream as the renderer must produce it.
struct eStream
{
	const char* name;
	eDeviceSound* device;
	qword position;      // sub-sample ticks since construction, never wrapping
	qword samples;
	qword wraps;
	int lo[2], hi[2];
	qword glitches;
	qword bad_counts;

	// Ticks, as the renderer converts its clock.
	dword Ticks(dword units) const
	{
		return dword(((qword(units) * device->SampleRate()) << SAMPLE_TICK_SHIFT) / device->Clock());
	}
	void Frame(dword units, qword frame)
	{
		const qword before = position;
		position += Ticks(units);
		wraps += position / WRAP - before / WRAP;
		const qword expected = (position >> SAMPLE_TICK_SHIFT) - (before >> SAMPLE_TICK_SHIFT);
		const dword n = device->ReadyBytes() / eDeviceSound::BYTES_PER_SAMPLE;
		if(n != expected)
		{
			if(bad_counts++ < 5)
				printf("%s: frame %llu emitted %u samples, %llu expected\n", name, (unsigned long long)frame, n,
				       (unsigned long long)expected);
		}
		samples += n;
		const dword* s = device->SampleBuffer();
		for(dword i = 0; i < n; ++i)
			for(int c = 0; c < 2; ++c)
			{
				const int v = int16_t(s[i] >> (16 * c));
				if(frame < RANGE_FRAMES)
				{
					lo[c] = v < lo[c] ? v : lo[c];
					hi[c] = v > hi[c] ? v : hi[c];
				}
				else if(v < lo[c] || v > hi[c])
				{
					if(glitches++ < 5)
						printf("%s: frame %llu sample %u channel %d = %d outside %d..%d\n", name,
						       (unsigned long long)frame, i, c, v, lo[c], hi[c]);
				}
			}
		device->ConsumeSamples();
	}
};

bool ReadFile(const char* path, std::vector<byte>& out)
{
	FILE* f = fopen(path, "rb");
	if(!f)
		return false;
	int c;
	while((c = fgetc(f)) != EOF)
		out.push_back(byte(c));
	fclose(f);
	return !out.empty();
}
}//namespace

int main(int argc, char** argv)
{
	const qword frames = argc > 1 ? qword(strtoull(argv[1], nullptr, 10)) : qword(DAY_FRAMES);
	std::unique_ptr<eDazuzo> m(new eDazuzo);
	std::vector<byte> sna;
	if(!ReadFile(BENCH_FILE("endurance.sna"), sna) || !m->LoadSnapshot("sna", sna.data(), sna.size()))
	{
		fprintf(stderr, "machine_endurance: cannot load %s\n", BENCH_FILE("endurance.sna"));
		return 1;
	}
	eZ80* cpu = m->CPU();
	eAY* ay = m->Get<eAY>();
	eStream streams[2] = {
		{ "beeper", m->Get<eBeeper>(), 0, 0, 0, { 32767, 32767 }, { -32768, -32768 }, 0, 0 },
		{ "ay", ay, 0, 0, 0, { 32767, 32767 }, { -32768, -32768 }, 0, 0 },
	};
	// Loading a snapshot finishes a frame of sound without advancing T():
	// the renderers and the AY's totals start from that frame's end.
	qword tacts_run = ay->TotalTicks() ? qword(eDazuzo::FRAME_TACTS) : 0;
	streams[0].position = streams[0].Ticks(dword(tacts_run));
	streams[1].position = streams[1].Ticks(dword(ay->TotalTicks()));
	streams[0].device->ConsumeSamples();
	streams[1].device->ConsumeSamples();
	qword bad_time = 0, bad_ticks = 0;
	eResident rss_start = { 0, 0 }, rss_max = { 0, 0 };
	qword allocations_start = 0;
	const qword t0 = m->T();
	const auto start = std::chrono::steady_clock::now();
	for(qword f = 0; f < WARM_FRAMES + frames; ++f)
	{
		const qword ay_before = ay->TotalTicks();
		m->Update();
		const dword tacts = dword(cpu->T() + eDazuzo::FRAME_TACTS);
		tacts_run += tacts;
		if(m->T() != t0 + (f + 1) * eDazuzo::FRAME_TACTS && bad_time++ < 5)
			printf("T() %llu after %llu frames\n", (unsigned long long)m->T(), (unsigned long long)(f + 1));
		const qword ticks = tacts_run * ay->TickRate() / eAY::SYSTEM_CLOCK;
		if(ay->TotalTicks() != ticks && bad_ticks++ < 5)
			printf("AY at %llu ticks after %llu frames, %llu expected\n", (unsigned long long)ay->TotalTicks(),
			       (unsigned long long)(f + 1), (unsigned long long)ticks);
		streams[0].Frame(tacts, f);
		streams[1].Frame(dword(ay->TotalTicks() - ay_before), f);
		m->Get<eTape>()->ConsumeSamples();
		// By the second emulated minute every code path of the run, the range
		// checks included, has been taken and every page it uses touched.
		if(f == MEMORY_BASE_FRAMES)
		{
			rss_start = rss_max = Resident();
			allocations_start = xCountingNew::Calls();
		}
		else if(f % MEMORY_CHECK_FRAMES == 0 && f > MEMORY_BASE_FRAMES)
		{
			const eResident rss = Resident();
			rss_max.all = rss.all > rss_max.all ? rss.all : rss_max.all;
			rss_max.anonymous = rss.anonymous > rss_max.anonymous ? rss.anonymous : rss_max.anonymous;
		}
	}
	const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
	const eResident rss_end = Resident();
	rss_max.all = rss_end.all > rss_max.all ? rss_end.all : rss_max.all;
	rss_max.anonymous = rss_end.anonymous > rss_max.anonymous ? rss_end.anonymous : rss_max.anonymous;
	const qword allocated = xCountingNew::Calls() - allocations_start;

	const double emulated = double(frames) * eDazuzo::FRAME_TACTS / eAY::SYSTEM_CLOCK;
	printf("frames run: %llu (%.2f emulated hours) in %.1f host seconds, %.0f frames/s\n",
	       (unsigned long long)frames, emulated / 3600, seconds, double(frames + WARM_FRAMES) / seconds);
	printf("T(): %llu, frame steps wrong: %llu\n", (unsigned long long)m->T(), (unsigned long long)bad_time);
	printf("AY chip ticks: %llu, frames off the exact count: %llu\n", (unsigned long long)ay->TotalTicks(),
	       (unsigned long long)bad_ticks);
	printf("T-states run including each frame's overshoot: %llu (%llu beyond T())\n",
	       (unsigned long long)tacts_run, (unsigned long long)(tacts_run - (m->T() - t0)));
	bool ok = bad_time == 0 && bad_ticks == 0;
	for(const eStream& s : streams)
	{
		printf("%s: %llu samples, %llu wraps of the 32-bit position, wrong counts %llu, samples outside "
		       "%d..%d / %d..%d: %llu\n",
		       s.name, (unsigned long long)s.samples, (unsigned long long)s.wraps, (unsigned long long)s.bad_counts,
		       s.lo[0], s.hi[0], s.lo[1], s.hi[1], (unsigned long long)s.glitches);
		ok = ok && s.bad_counts == 0 && s.glitches == 0 && s.hi[0] > s.lo[0];
	}
	// Code pages of the libraries may still join as paths are first taken;
	// the program's own memory (heap, stack, data) may not grow at all.
	printf("resident memory after two minutes / at most / at the end: %ld / %ld / %ld KB, of it anonymous "
	       "%ld / %ld / %ld KB; heap allocations during the run: %llu\n",
	       rss_start.all, rss_max.all, rss_end.all, rss_start.anonymous, rss_max.anonymous, rss_end.anonymous,
	       (unsigned long long)allocated);
	ok = ok && rss_max.anonymous == rss_start.anonymous && allocated == 0;
	printf("%s\n", ok ? "endurance: passed" : "endurance: FAILED");
	return ok ? 0 : 1;
}
