// Host time per emulated second while a Z80 routine in the TR-DOS ROM page
// reads all 2560 sectors of a TRD disk through the WD1793, polling DRQ.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>

#include "core/memory.h"
#include "core/rom.h"
#include "disk/wd1793.h"
#include "machine/dazuzo.h"
#include "tests/disk/z80_asm.h"
#include "z80/z80.h"

namespace
{
enum
{
	STATUS = 0x1F,
	SECTOR = 0x5F,
	DATA = 0x7F,
	SYSTEM = 0xFF,
	PROGRAM = 0x0100,
	BUFFER = 0x8000,
	ERRORS = 0x9000,   // OR of every final status
	CYLINDERS = 80,
};

// Seek every cylinder; on both sides read sectors 1 to 16 in number order,
// as a loader does.
bool ReadWholeDisk(rig::Asm& a)
{
	a.Di();
	a.LdA(0);
	a.LdAtNNA(ERRORS);
	a.Out(SYSTEM, 0x3C);
	a.Out(STATUS, 0x00);   // restore, 6 ms steps
	a.Label("restore");
	a.InA(SYSTEM);
	a.AndN(0x80);
	a.JrZ("restore");
	a.LdD(0);
	a.Label("cylinder");
	a.LdAD();
	a.OutA(DATA);
	a.Out(STATUS, 0x10);   // seek to D
	a.Label("seek");
	a.InA(SYSTEM);
	a.AndN(0x80);
	a.JrZ("seek");
	a.LdA(0x3C);
	a.Label("side");
	a.OutA(SYSTEM);
	a.LdAtNNA(ERRORS + 1);
	a.LdB(1);
	a.Label("sector");
	a.LdAB();
	a.OutA(SECTOR);
	a.Out(STATUS, 0x80);
	a.LdHL(BUFFER);
	a.Label("poll");
	a.InA(SYSTEM);
	a.AndN(0xC0);
	a.JrZ("poll");
	a.JpM("done");
	a.InA(DATA);
	a.LdAtHLA();
	a.IncHL();
	a.Jr("poll");
	a.Label("done");
	a.InA(STATUS);
	a.LdHL(ERRORS);
	a.OrAtHL();
	a.LdAtHLA();
	a.IncB();
	a.LdAB();
	a.CpN(17);
	a.JrNZ("sector");
	a.LdAAtNN(ERRORS + 1);
	a.CpN(0x2C);
	a.JrZ("next");
	a.LdA(0x2C);
	a.Jr("side");
	a.Label("next");
	a.IncD();
	a.LdAD();
	a.CpN(CYLINDERS);
	a.JpNZ("cylinder");
	a.Halt();
	return a.Resolve();
}

void ReadAllSectors(benchmark::State& state)
{
	std::unique_ptr<byte[]> trd(new byte[eFloppyDrive::TRD_SIZE]);
	for(int i = 0; i < eFloppyDrive::TRD_SIZE; ++i)
		trd[i] = byte(i * 7 + (i >> 8));
	rig::Asm a(PROGRAM);
	if(!ReadWholeDisk(a))
	{
		state.SkipWithError("program does not assemble");
		return;
	}
	double emulated = 0, host = 0;
	for(auto _ : state)
	{
		state.PauseTiming();
		std::unique_ptr<eDazuzo> machine(new eDazuzo);
		eWD1793& fdc = *machine->Get<eWD1793>();
		fdc.Open(0, "trd", trd.get(), eFloppyDrive::TRD_SIZE);
		eMemory& memory = *machine->Memory();
		memcpy(memory.Get(eMemory::P_ROM_DOS) + PROGRAM, a.Code().data(), a.Code().size());
		machine->Get<eRom>()->SetPage(eMemory::P_ROM_DOS);
		eZ80& cpu = *machine->CPU();
		cpu.pc = PROGRAM;
		cpu.sp = 0x6000;
		cpu.iff1 = cpu.iff2 = 0;
		cpu.halted = 0;
		state.ResumeTiming();

		const auto start = std::chrono::steady_clock::now();
		int frames = 0;
		while(!cpu.halted && frames < 20000)
		{
			machine->Update();
			++frames;
		}
		host += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
		emulated += double(frames) * eDazuzo::FRAME_TACTS / 3500000.0;

		state.PauseTiming();
		// The last sector read is cylinder 79, side 1, sector 16.
		const bool ok = cpu.halted && memory.Read(ERRORS) == 0 &&
		                !memcmp(memory.Get(eMemory::P_RAM0 + 2), &trd[eFloppyDrive::TRD_SIZE - 256], 256);
		machine.reset();
		state.ResumeTiming();
		if(!ok)
		{
			state.SkipWithError("the disk was not read correctly");
			return;
		}
	}
	state.counters["emulated_s"] = emulated / double(state.iterations());
	state.counters["host_ms_per_emulated_s"] = 1000.0 * host / emulated;
}
}

BENCHMARK(ReadAllSectors)->Unit(benchmark::kMillisecond);
