// What the full machine state and rewind cost a frame: saving the fixed-size
// state, loading it, and rewind's share of every frame (a state every five
// frames, its difference from the last compressed into the ring), over the
// busy benchmark programs; with the bytes a compressed difference takes and
// how many seconds fit the 8 MB ring.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "bench/machine/bench_files.h"
#include "machine/dazuzo.h"
#include "machine/rewind.h"
#include "sound/ay.h"
#include "sound/beeper.h"
#include "tape/tape.h"

namespace
{
typedef std::vector<byte> Bytes;

std::unique_ptr<eDazuzo> Machine(const char* snapshot, benchmark::State& state)
{
	Bytes sna;
	if(FILE* f = fopen(snapshot, "rb"))
	{
		int c;
		while((c = fgetc(f)) != EOF)
			sna.push_back(byte(c));
		fclose(f);
	}
	std::unique_ptr<eDazuzo> m(new eDazuzo);
	if(sna.empty() || !m->LoadSnapshot("sna", sna.data(), sna.size()))
	{
		state.SkipWithError("benchmark snapshot missing (pasmo not found?)");
		return nullptr;
	}
	return m;
}

void Frame(eDazuzo& m)
{
	m.Update();
	m.Get<eBeeper>()->ConsumeSamples();
	m.Get<eAY>()->ConsumeSamples();
	m.Get<eTape>()->ConsumeSamples();
}

void BM_SaveState(benchmark::State& state)
{
	std::unique_ptr<eDazuzo> m = Machine(BENCH_FILE("ay_music.sna"), state);
	if(!m)
		return;
	Bytes s(m->StateSize());
	for(auto _ : state)
		benchmark::DoNotOptimize(m->SaveState(s.data(), s.size()));
	state.counters["bytes"] = double(s.size());
}
BENCHMARK(BM_SaveState);

void BM_LoadState(benchmark::State& state)
{
	std::unique_ptr<eDazuzo> m = Machine(BENCH_FILE("ay_music.sna"), state);
	if(!m)
		return;
	Bytes s(m->StateSize());
	m->SaveState(s.data(), s.size());
	for(auto _ : state)
		benchmark::DoNotOptimize(m->LoadState(s.data(), s.size()));
}
BENCHMARK(BM_LoadState);

// Frames with rewind against the same frames without: the difference is
// rewind's cost per frame.
void Frames(benchmark::State& state, const char* snapshot, bool with_rewind)
{
	std::unique_ptr<eDazuzo> m = Machine(snapshot, state);
	if(!m)
		return;
	eRewind rewind;
	for(int f = 0; f < 50; ++f)
	{
		Frame(*m);
		rewind.Frame(*m);
	}
	for(auto _ : state)
	{
		Frame(*m);
		if(with_rewind)
			rewind.Frame(*m);
	}
	state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
	if(with_rewind && rewind.Entries() > 1)
	{
		state.counters["reach_s"] = double(rewind.Reach()) / eRewind::FRAMES_PER_SECOND;
		state.counters["entries"] = double(rewind.Entries());
	}
}

void BM_CpuBusyFrames(benchmark::State& state) { Frames(state, BENCH_FILE("cpu_busy.sna"), false); }
void BM_CpuBusyFramesRewind(benchmark::State& state) { Frames(state, BENCH_FILE("cpu_busy.sna"), true); }
void BM_AyMusicFrames(benchmark::State& state) { Frames(state, BENCH_FILE("ay_music.sna"), false); }
void BM_AyMusicFramesRewind(benchmark::State& state) { Frames(state, BENCH_FILE("ay_music.sna"), true); }
BENCHMARK(BM_CpuBusyFrames)->Iterations(3000);
BENCHMARK(BM_CpuBusyFramesRewind)->Iterations(3000);
BENCHMARK(BM_AyMusicFrames)->Iterations(3000);
BENCHMARK(BM_AyMusicFramesRewind)->Iterations(3000);
}
