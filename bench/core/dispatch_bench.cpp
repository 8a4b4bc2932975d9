// Cost of one IN and one OUT through the machine's port dispatch.
#include "machine/dazuzo.h"

#include <benchmark/benchmark.h>

// Each benchmark builds its machine before the timed loop, then repeats one port access on that
// machine's devices.
static void BM_InPortFE(benchmark::State& state)
{
	eDazuzo m;
	eDevices& d = m.Devices();
	int tact = 0;
	for(auto _ : state)
	{
		benchmark::DoNotOptimize(d.In(0x7FFE, tact));
		// Wraps within 16 bits: 65527 + 11 gives 2.
		tact = (tact + 11) & 0xFFFF;
	}
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InPortFE);

static void BM_InUnansweredPort(benchmark::State& state)
{
	eDazuzo m;
	eDevices& d = m.Devices();
	for(auto _ : state)
		benchmark::DoNotOptimize(d.In(0x00FD, 0));
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InUnansweredPort);

static void BM_OutPortFE(benchmark::State& state)
{
	eDazuzo m;
	eDevices& d = m.Devices();
	int tact = 0;
	byte v = 0;
	for(auto _ : state)
	{
		d.Out(0x00FE, v, tact);
		// Runs 0 to 7 and round again, so successive writes differ while bits 3 and up stay clear.
		v = byte((v + 1) & 7);
		tact = (tact + 11) & 0xFFFF;
	}
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OutPortFE);
