// Frames per second of the whole machine (CPU, memory, ULA and all ten
// devices, sound buffers emptied every frame as a host does) on the
// benchmark programs: a CPU-bound loop, AY music from the frame interrupt, a
// beeper tune, and a long TZX loaded through the ROM at normal speed and with
// the fast-tape hook. Idle BASIC is in bench/z80, the disk reader in bench/disk.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "bench/machine/bench_files.h"
#include "core/memory.h"
#include "machine/dazuzo.h"
#include "sound/ay.h"
#include "sound/beeper.h"
#include "tape/tape.h"
#include "z80/z80.h"

namespace
{
typedef std::vector<byte> Bytes;

enum
{
	WARM_FRAMES = 50,
	// Less than the long tape lasts (about 1000 s, 49000 frames).
	TAPE_FRAMES = 20000,
};

bool ReadFile(const char* path, Bytes& out)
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

void EmptySoundBuffers(eDazuzo& m)
{
	m.Get<eBeeper>()->ConsumeSamples();
	m.Get<eAY>()->ConsumeSamples();
	m.Get<eTape>()->ConsumeSamples();
}

std::unique_ptr<eDazuzo> MachineWith(const char* snapshot, benchmark::State& state)
{
	Bytes sna;
	std::unique_ptr<eDazuzo> m(new eDazuzo);
	if(!ReadFile(snapshot, sna) || !m->LoadSnapshot("sna", sna.data(), sna.size()))
	{
		state.SkipWithError("benchmark snapshot missing (pasmo not found?)");
		return nullptr;
	}
	return m;
}

void RunFrames(benchmark::State& state, eDazuzo& m)
{
	for(int f = 0; f < WARM_FRAMES; ++f)
	{
		m.Update();
		EmptySoundBuffers(m);
	}
	for(auto _ : state)
	{
		m.Update();
		EmptySoundBuffers(m);
	}
	state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
	state.counters["tstates/s"] =
	    benchmark::Counter(double(state.iterations()) * eDazuzo::FRAME_TACTS, benchmark::Counter::kIsRate);
}

void Program(benchmark::State& state, const char* snapshot)
{
	std::unique_ptr<eDazuzo> m = MachineWith(snapshot, state);
	if(m)
		RunFrames(state, *m);
}

void BM_CpuBusy(benchmark::State& state) { Program(state, BENCH_FILE("cpu_busy.sna")); }
void BM_AyMusic(benchmark::State& state) { Program(state, BENCH_FILE("ay_music.sna")); }
void BM_BeeperTune(benchmark::State& state) { Program(state, BENCH_FILE("beeper_tune.sna")); }
BENCHMARK(BM_CpuBusy)->MinTime(2.0);
// The same with the fast-tape hook looking at every instruction and finding
// no loop of a loader: its whole cost on code it cannot speed up.
void BM_CpuBusyFastTapeHook(benchmark::State& state)
{
	std::unique_ptr<eDazuzo> m = MachineWith(BENCH_FILE("cpu_busy.sna"), state);
	if(!m)
		return;
	m->CPU()->StepHook(eTape::FastTapeHook, m->Get<eTape>());
	RunFrames(state, *m);
}
BENCHMARK(BM_CpuBusyFastTapeHook)->MinTime(2.0);
BENCHMARK(BM_AyMusic)->MinTime(2.0);
BENCHMARK(BM_BeeperTune)->MinTime(2.0);

// The ROM's LD-BYTES loads 16 KB blocks one after another; the run stays
// inside the tape, and the count of loaded blocks proves the loader worked.
void TapeLoad(benchmark::State& state, bool fast)
{
	Bytes tzx;
	std::unique_ptr<eDazuzo> m = MachineWith(BENCH_FILE("tape_blocks.sna"), state);
	if(!m)
		return;
	eTape* tape = m->Get<eTape>();
	if(!ReadFile(BENCH_FILE("long_tape.tzx"), tzx) || !tape->OpenImage("tzx", tzx.data(), tzx.size()))
	{
		state.SkipWithError("benchmark tape missing");
		return;
	}
	tape->StartTape();
	if(fast)
		m->CPU()->StepHook(eTape::FastTapeHook, tape);
	for(auto _ : state)
	{
		m->Update();
		EmptySoundBuffers(*m);
	}
	const eMemory& memory = *m->Memory();
	if(memory.Read(xMachineBench::TAPE_BLOCKS_OK) == 0 || memory.Read(xMachineBench::TAPE_BLOCKS_BAD) != 0)
	{
		state.SkipWithError("the tape blocks did not load");
		return;
	}
	state.counters["blocks"] = memory.Read(xMachineBench::TAPE_BLOCKS_OK);
	state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
void BM_TapeLoadNormal(benchmark::State& state) { TapeLoad(state, false); }
void BM_TapeLoadFast(benchmark::State& state) { TapeLoad(state, true); }
BENCHMARK(BM_TapeLoadNormal)->Iterations(TAPE_FRAMES);
BENCHMARK(BM_TapeLoadFast)->Iterations(TAPE_FRAMES);

}//namespace
