// Host cost of loading tapes on the CPU: normal speed against the fast-tape
// hook, per tape and loader. Emulated time is the same both ways (the tape
// tests prove it), so the ratio of the two times is the host's gain.
#include "tests/tape/loader_run.h"

#include <benchmark/benchmark.h>

namespace {

using namespace xTapeFixture;

enum eTiming { ROM_TIMINGS, TURBO, MID_TURBO };

// A loader of the tests (ROM timings, turbo or moderate turbo) up to its HALT.
void LoadBlock(benchmark::State& state, eTiming timing, bool fast)
{
	Bytes program;
	const bool read = timing == TURBO ? ReadTurboLoader(program)
		: timing == MID_TURBO ? ReadMidTurboLoader(program) : ReadLoader(program);
	if(!read)
	{
		state.SkipWithError("the loader was not assembled (pasmo missing)");
		return;
	}
	const Bytes payload = Payload(2048, 13);
	const Bytes image = timing == TURBO ? TurboTape(payload)
		: timing == MID_TURBO ? MidTurboTape(payload) : TapBlock(RomBlock(0xFF, payload));
	int frames = 0;
	for(auto _ : state)
	{
		// Building the machine is not part of loading.
		state.PauseTiming();
		eLoaderRun run(program, payload, timing == ROM_TIMINGS ? "tap" : "tzx", image, fast);
		state.ResumeTiming();
		if(!run.Run() || run.Result() != 1)
		{
			state.SkipWithError("the block did not load");
			return;
		}
		frames = run.frames;
	}
	state.counters["frames"] = frames;
}

// The ROM's LD-BYTES through a tape until the tape stops.
void RomLoad(benchmark::State& state, const char* type, const Bytes& image, bool fast)
{
	int frames = 0;
	for(auto _ : state)
	{
		state.PauseTiming();
		eDazuzo m;
		if(!StartRomLoop(m, type, image, fast))
		{
			state.SkipWithError("the tape did not open");
			return;
		}
		state.ResumeTiming();
		frames = 0;
		while(m.Get<eTape>()->IsStarted() && frames < 20000)
		{
			m.Update();
			++frames;
		}
	}
	state.counters["frames"] = frames;
}

Bytes LongTap()
{
	Bytes tap;
	for(int part = 0; part < 3; ++part)
	{
		Put(tap, TapBlock(RomBlock(0x00, HeaderPayload(3, "part", 1500, 0xC000, 0x8000))));
		Put(tap, TapBlock(RomBlock(0xFF, Payload(1500, part))));
	}
	return tap;
}

Bytes TurboTzx()
{
	return TurboTape(Payload(4000, 21));
}

// A loop fast loading does not know (IN A,(C); INC B; AND 40h; JR back)
// reading a tape for 500 frames with fast loading wanted or not: the hook
// finds nothing and must cost next to nothing.
void UnknownLoader(benchmark::State& state, bool fast)
{
	const Bytes program = { 0xF3, 0x0E, 0xFE, 0xED, 0x78, 0x04, 0xE6, 0x40, 0x18, 0xF9 };
	const Bytes tape = TzxFile({ TzxTone(2168, 30000) });
	for(auto _ : state)
	{
		state.PauseTiming();
		eDazuzo m;
		for(size_t i = 0; i < program.size(); ++i)
			m.Memory()->Write(word(0x8000 + i), program[i]);
		m.CPU()->pc = 0x8000;
		eTape* t = m.Get<eTape>();
		t->OpenImage("tzx", tape.data(), tape.size());
		t->StartTape();
		t->Fast(fast);
		state.ResumeTiming();
		for(int f = 0; f < 500; ++f)
			m.Update();
	}
	state.counters["frames"] = 500;
}

void BM_UnknownLoader(benchmark::State& state) { UnknownLoader(state, state.range(0)); }
BENCHMARK(BM_UnknownLoader)->ArgName("fast")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_TestLoaderRomTimings(benchmark::State& state) { LoadBlock(state, ROM_TIMINGS, state.range(0)); }
BENCHMARK(BM_TestLoaderRomTimings)->ArgName("fast")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Pulses of 400 and 800 T-states after a delay of 6 passes: the edge waits
// are a few passes long, so little of each edge is left to skip.
void BM_TestLoaderTurboTzx(benchmark::State& state) { LoadBlock(state, TURBO, state.range(0)); }
BENCHMARK(BM_TestLoaderTurboTzx)->ArgName("fast")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Pulses of 600 and 1200 T-states after a delay of 14 passes.
void BM_TestLoaderMidTurboTzx(benchmark::State& state) { LoadBlock(state, MID_TURBO, state.range(0)); }
BENCHMARK(BM_TestLoaderMidTurboTzx)->ArgName("fast")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_RomLoaderTap(benchmark::State& state) { RomLoad(state, "tap", LongTap(), state.range(0)); }
BENCHMARK(BM_RomLoaderTap)->ArgName("fast")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A turbo block read by the ROM's loader: nothing loads, the edge waits run out.
void BM_RomLoaderTurboTzx(benchmark::State& state) { RomLoad(state, "tzx", TurboTzx(), state.range(0)); }
BENCHMARK(BM_RomLoaderTurboTzx)->ArgName("fast")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}//namespace
