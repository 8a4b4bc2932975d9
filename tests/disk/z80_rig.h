// Z80 programs placed in the TR-DOS ROM page of a whole machine, and a
// runner that executes frames until the program halts.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "core/memory.h"
#include "core/rom.h"
#include "disk/wd1793.h"
#include "machine/dazuzo.h"
#include "tests/disk/z80_asm.h"
#include "z80/z80.h"

namespace rig
{
// Resolves an assembled program's labels, failing the test on a bad one.
inline const Bytes& Code(Asm& a)
{
	std::string bad;
	EXPECT_TRUE(a.Resolve(&bad)) << "label " << bad;
	return a.Code();
}

struct Machine : ::testing::Test
{
	enum { PROGRAM = 0x0100, STACK = 0x6000 };

	std::unique_ptr<eDazuzo> machine{new eDazuzo};
	eWD1793& fdc = *machine->Get<eWD1793>();
	eRom& rom = *machine->Get<eRom>();
	eZ80& cpu = *machine->CPU();
	eMemory& memory = *machine->Memory();

	// Places the program in the TR-DOS ROM page and starts it there.
	void Load(Asm& a)
	{
		const Bytes& code = rig::Code(a);
		memcpy(memory.Get(eMemory::P_ROM_DOS) + a.org, code.data(), code.size());
		rom.SetPage(eMemory::P_ROM_DOS);
		cpu.pc = a.org;
		cpu.sp = STACK;
		cpu.iff1 = cpu.iff2 = 0;
		cpu.halted = 0;
	}
	// Runs whole frames until the program halts.
	bool Run(int max_frames = 5000)
	{
		for(int f = 0; f < max_frames; ++f)
		{
			machine->Update();
			if(cpu.halted)
				return true;
		}
		ADD_FAILURE() << "the program did not halt";
		return false;
	}
	byte Peek(word a) const { return memory.Read(a); }
	Bytes Peek(word a, size_t n) const
	{
		Bytes b(n);
		for(size_t i = 0; i < n; ++i)
			b[i] = memory.Read(word(a + i));
		return b;
	}
	void Poke(word a, const Bytes& b)
	{
		for(size_t i = 0; i < b.size(); ++i)
			memory.Write(word(a + i), b[i]);
	}
};
}
