// Whole headless runs: start-up, a number of frames and shut-down, as a
// script pays for them.
#include "tools/headless_runner.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace
{

void BM_HeadlessRun(benchmark::State& state)
{
	xTools::eScript script;
	script.frames = int(state.range(0));
	FILE* null = fopen("/dev/null", "w");
	for(auto _ : state)
		benchmark::DoNotOptimize(xTools::RunHeadless(script, null, null));
	fclose(null);
	state.SetItemsProcessed(state.iterations() * state.range(0));
	state.SetLabel("items = frames");
}
BENCHMARK(BM_HeadlessRun)->Arg(1)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);

}//namespace
