// Host cost of loading a tape block on the CPU: real time against the fast-tape hook.
#include "tests/tape/loader_run.h"

#include <benchmark/benchmark.h>

namespace {

using namespace xTapeFixture;

void LoadBlock(benchmark::State& state, bool fast)
{
	Bytes program;
	if(!ReadLoader(program))
	{
		state.SkipWithError("the loader was not assembled (pasmo missing)");
		return;
	}
	Bytes payload(2048);
	for(size_t i = 0; i < payload.size(); ++i)
		payload[i] = byte(i * 13 + (i >> 4));
	int frames = 0;
	for(auto _ : state)
	{
		eLoaderRun run(program, payload, fast);
		if(!run.Run() || run.Result() != 1)
		{
			state.SkipWithError("the block did not load");
			return;
		}
		frames = run.frames;
	}
	state.counters["frames"] = frames;
}

void BM_TapeLoadNormalSpeed(benchmark::State& state)
{
	LoadBlock(state, false);
}
BENCHMARK(BM_TapeLoadNormalSpeed)->Unit(benchmark::kMillisecond);

void BM_TapeLoadFastTape(benchmark::State& state)
{
	LoadBlock(state, true);
}
BENCHMARK(BM_TapeLoadFastTape)->Unit(benchmark::kMillisecond);

}//namespace
