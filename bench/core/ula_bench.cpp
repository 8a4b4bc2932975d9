// Cost of drawing the picture: a whole frame with a screen write every 8 T-states.
#include "core/memory.h"
#include "core/ula.h"

#include <benchmark/benchmark.h>

static void BM_UlaFrameWithWritesEvery8Tacts(benchmark::State& state)
{
	eMemory memory;
	eUla ula(&memory);
	ula.Init();
	byte* screen = memory.Get(eMemory::P_RAM0 + 5);
	for(int i = 0; i < 0x1B00; ++i)
		screen[i] = byte(i * 37);
	for(auto _ : state)
	{
		for(int t = 0; t < 71680; t += 8)
		{
			// What the CPU does before a store: catch the ray up, then write.
			if(t > ula.RenderedTact())
				ula.UpdateRay(t);
			screen[(t >> 3) % 0x1800] ^= 0x55;
		}
		ula.FrameUpdate();
		benchmark::DoNotOptimize(ula.Screen()[1000]);
	}
	state.SetItemsProcessed(state.iterations());
	state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_UlaFrameWithWritesEvery8Tacts);

static void BM_UlaFrameIdle(benchmark::State& state)
{
	eMemory memory;
	eUla ula(&memory);
	ula.Init();
	for(auto _ : state)
	{
		ula.FrameUpdate();
		benchmark::DoNotOptimize(ula.Screen()[1000]);
	}
	state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_UlaFrameIdle);
