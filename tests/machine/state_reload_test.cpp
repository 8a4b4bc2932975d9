// Protects exact resume over many loads: a CPU-bound program (arithmetic,
// DAA, rotates, block moves, BIT n,(HL), whose flags show MEMPTR, and IM 2
// interrupts) run with its state saved and loaded into a fresh machine
// every second ends exactly where the same run without them ends.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "core/memory.h"
#include "machine/dazuzo.h"
#include "z80/z80.h"

namespace
{
typedef std::vector<byte> eBytes;

enum { PROGRAM = 0x8000, HANDLER = 0xA200, VECTOR = 0xA0FF, DATA = 0x9000 };

const byte kProgram[] = {
	0xF3,                   // DI
	0x31, 0x00, 0xBF,       // LD SP,BF00h
	0x3E, 0xA0, 0xED, 0x47, // LD A,A0h; LD I,A
	0xED, 0x5E,             // IM 2
	0xDD, 0x21, 0x00, 0xE8, // LD IX,E800h: E8h has bits 5 and 3 set
	0xFB,                   // EI
	// loop:
	0x21, 0x00, 0x90,       // LD HL,9000h
	0x06, 0x00,             // LD B,0
	// inner:
	0x7E,                   // LD A,(HL)
	0x80,                   // ADD A,B
	0x27,                   // DAA
	0x07,                   // RLCA
	0xDD, 0xAE, 0x00,       // XOR (IX+0)
	0xDD, 0x77, 0x00,       // LD (IX+0),A
	0xDD, 0x86, 0x02,       // ADD A,(IX+2): MEMPTR = E802h
	0xCB, 0x5E,             // BIT 3,(HL): F bits 5 and 3 from MEMPTR
	0xF5,                   // PUSH AF
	0xD1,                   // POP DE
	0x7B,                   // LD A,E
	0xDD, 0x86, 0x01,       // ADD A,(IX+1)
	0xDD, 0x77, 0x01,       // LD (IX+1),A
	0x77,                   // LD (HL),A
	0x23,                   // INC HL
	0x10, 0xE4,             // DJNZ inner
	0x21, 0x00, 0x90,       // LD HL,9000h
	0x11, 0x00, 0x91,       // LD DE,9100h
	0x01, 0x80, 0x00,       // LD BC,0080h
	0xED, 0xB0,             // LDIR
	0x2A, 0x10, 0xC0,       // LD HL,(C010h)
	0x23,                   // INC HL
	0x22, 0x10, 0xC0,       // LD (C010h),HL
	0x18, 0xCB,             // JR loop
};
const byte kHandler[] = {
	0xF5,                   // PUSH AF
	0x3A, 0x20, 0xC0,       // LD A,(C020h)
	0x3C,                   // INC A
	0x32, 0x20, 0xC0,       // LD (C020h),A
	0xF1,                   // POP AF
	0xFB, 0xED, 0x4D,       // EI; RETI
};

std::unique_ptr<eDazuzo> Start()
{
	std::unique_ptr<eDazuzo> m(new eDazuzo);
	eMemory& mem = *m->Memory();
	for(size_t i = 0; i < sizeof(kProgram); ++i)
		mem.Write(word(PROGRAM + i), kProgram[i]);
	for(size_t i = 0; i < sizeof(kHandler); ++i)
		mem.Write(word(HANDLER + i), kHandler[i]);
	mem.Write(VECTOR, HANDLER & 0xFF);
	mem.Write(VECTOR + 1, HANDLER >> 8);
	for(int i = 0; i < 256; ++i)
		mem.Write(word(DATA + i), byte(i * 29 + 7));
	m->CPU()->pc = PROGRAM;
	return m;
}

eBytes State(const eDazuzo& m)
{
	eBytes s(m.StateSize());
	EXPECT_TRUE(m.SaveState(s.data(), s.size()));
	return s;
}

TEST(StateReload, EverySecondChangesNothing)
{
	enum { FRAMES = 1500, EVERY = 50 };
	std::unique_ptr<eDazuzo> straight = Start();
	for(int f = 0; f < FRAMES; ++f)
		straight->Update();
	// The loop's JR lands where it should and the program got far.
	ASSERT_GT(straight->Memory()->Read(0xC010) | (straight->Memory()->Read(0xC011) << 8), 100);
	ASSERT_GT(straight->Memory()->Read(0xC020), 0);

	std::unique_ptr<eDazuzo> reloaded = Start();
	int loads = 0;
	for(int f = 0; f < FRAMES; ++f)
	{
		reloaded->Update();
		if(f % EVERY == EVERY - 1)
		{
			const eBytes s = State(*reloaded);
			reloaded.reset(new eDazuzo);
			ASSERT_TRUE(reloaded->LoadState(s.data(), s.size()));
			++loads;
		}
	}
	EXPECT_EQ(loads, FRAMES / EVERY);
	EXPECT_EQ(State(*reloaded), State(*straight));
	EXPECT_EQ(0, memcmp(reloaded->Memory()->Get(eMemory::P_RAM0), straight->Memory()->Get(eMemory::P_RAM0),
		eMemory::RAM_PAGES_128K * eMemory::PAGE_SIZE));
}
}
