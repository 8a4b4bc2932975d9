// The fast-tape hook: which loops it recognises, the time and counters it skips, and where it stops.
#include "tape/tape.h"

#include "core/memory.h"
#include "machine/dazuzo.h"
#include "tests/tape/fixtures.h"
#include "z80/z80.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace xTapeFixture;

const word kCode = 0x8000;

struct eHookMachine
{
	eDazuzo m;
	eTape* tape;
	eZ80* cpu;
	explicit eHookMachine(const Bytes& code)
	{
		tape = m.Get<eTape>();
		cpu = m.CPU();
		memcpy(m.Memory()->Get(eMemory::P_RAM0 + 2), code.data(), code.size());
		cpu->pc = kCode;
		cpu->t = 1000;
		cpu->f = 0x5A;
	}
	void Hook() { eTape::FastTapeHook(cpu, tape); }
};

struct eDelayCase
{
	Bytes code;
	byte a, b;
	int tacts;
	byte a_after, b_after;
};

TEST(FastTape, DelayLoopsSkipToTheirLastPass)
{
	const Bytes dec_jr{ 0x3D, 0x20, 0xFD, 0xA7 };
	const Bytes djnz{ 0x10, 0xFE };
	const Bytes dec_jp{ 0x3D, 0xC2, 0x00, 0x80 };
	const eDelayCase cases[] = {
		{ dec_jr, 10, 7, 16 * 9, 1, 7 },
		{ dec_jr, 1, 7, 0, 1, 7 },
		{ dec_jr, 0, 7, 16 * 255, 1, 7 },
		{ djnz, 9, 5, 13 * 4, 9, 1 },
		{ djnz, 9, 1, 0, 9, 1 },
		{ djnz, 9, 0, 13 * 255, 9, 1 },
		{ dec_jp, 3, 3, 14 * 2, 1, 3 },
		// Not a loop onto itself, or a different ending: left alone.
		{ { 0x3D, 0xC2, 0x01, 0x80 }, 3, 3, 0, 3, 3 },
		{ { 0x3D, 0x20, 0xFD, 0xA6 }, 3, 3, 0, 3, 3 },
		{ { 0x10, 0xFD }, 3, 3, 0, 3, 3 },
		{ { 0x00 }, 3, 3, 0, 3, 3 },
	};
	for(const eDelayCase& c : cases)
	{
		eHookMachine h(c.code);
		h.cpu->a = c.a;
		h.cpu->b = c.b;
		h.Hook();
		EXPECT_EQ(1000 + c.tacts, h.cpu->t) << int(c.code[0]) << " a " << int(c.a) << " b " << int(c.b);
		EXPECT_EQ(c.a_after, h.cpu->a);
		EXPECT_EQ(c.b_after, h.cpu->b);
		EXPECT_EQ(0x5A, h.cpu->f);
		EXPECT_EQ(kCode, h.cpu->pc);
	}
}

struct eEdgeCase
{
	const char* what;
	Bytes code;
	byte mask;
	int tacts;
	bool down;
};

const eEdgeCase kEdgeLoops[] = {
	{ "rra, ret nc", { 0x04, 0xC8, 0x3E, 0x7F, 0xDB, 0xFE, 0x1F, 0xD0, 0xA9, 0xE6, 0x20, 0x28, 0xF3 }, 0x20, 59, false },
	{ "rr a", { 0x04, 0xC8, 0x3E, 0x00, 0xDB, 0xFE, 0xCB, 0x1F, 0xA9, 0xE6, 0x20, 0x28, 0xF3 }, 0x20, 58, false },
	{ "rra, nop", { 0x04, 0xC8, 0x3E, 0x12, 0xDB, 0xFE, 0x1F, 0x00, 0xA9, 0xE6, 0x20, 0x28, 0xF3 }, 0x20, 58, false },
	{ "bit 6, ret c", { 0x04, 0xC8, 0x3E, 0x7F, 0xDB, 0xFE, 0xA9, 0xE6, 0x40, 0xD8, 0x00, 0x28, 0xF3 }, 0x40, 59, false },
	{ "rra only", { 0x04, 0xC8, 0x3E, 0x7F, 0xDB, 0xFE, 0x1F, 0xA9, 0xE6, 0x20, 0x28, 0xF4 }, 0x20, 54, false },
	{ "jr nz over", { 0x04, 0x20, 0x03, 0xC3, 0x00, 0x00, 0xDB, 0x1F, 0x1F, 0xC8, 0xA9, 0xE6, 0x20, 0x28, 0xF1 }, 0x20, 59, false },
	{ "counting down", { 0x3E, 0x7F, 0xDB, 0xFE, 0xA9, 0xE6, 0x40, 0x20, 0x05, 0x05, 0x20, 0xF4 }, 0x40, 52, true },
};

TEST(FastTape, EdgeLoopsCountWhileTheLevelStays)
{
	// No tape plays: the EAR level is high for good.
	for(const eEdgeCase& c : kEdgeLoops)
	{
		struct { byte b, c; int passes; byte b_after; } runs[] = {
			{ byte(c.down ? 0x20 : 0xF0), c.mask, c.down ? 0x1F : 0x0F, byte(c.down ? 1 : 0xFF) },
			// At the loop's limit already: nothing to skip.
			{ byte(c.down ? 1 : 0xFF), c.mask, 0, byte(c.down ? 1 : 0xFF) },
			// The level differs from C at once: the CPU takes the exit pass.
			{ 0x40, 0x00, 0, 0x40 },
		};
		for(const auto& r : runs)
		{
			eHookMachine h(c.code);
			h.cpu->b = r.b;
			h.cpu->c = r.c;
			h.cpu->a = 0x33;
			h.Hook();
			EXPECT_EQ(1000 + c.tacts * r.passes, h.cpu->t) << c.what << " b " << int(r.b);
			EXPECT_EQ(r.b_after, h.cpu->b) << c.what;
			EXPECT_EQ(0x33, h.cpu->a) << c.what;
			EXPECT_EQ(0x5A, h.cpu->f) << c.what;
		}
	}
}

TEST(FastTape, EdgeWaitStopsAtThePassThatSeesTheEdge)
{
	for(const eEdgeCase& c : kEdgeLoops)
	{
		eHookMachine h(c.code);
		const Bytes tzx = TzxFile({ TzxNamed(0x30, "x"), TzxTone(1000, 4) });
		ASSERT_TRUE(h.tape->OpenImage("tzx", tzx.data(), tzx.size()));
		h.tape->StartTape();
		ASSERT_EQ(0, h.tape->TapeBit(1));   // the first edge, at 0: the level is low
		h.cpu->t = 100;
		h.cpu->b = c.down ? 0xF0 : 0x00;
		h.cpu->c = 0x00;                    // C holds the low level
		h.Hook();
		// Passes sample at 100, 100 + n ... ; the first one after 1000 sees the edge.
		const int passes = (1000 - 100) / c.tacts + 1;
		EXPECT_EQ(100 + passes * c.tacts, h.cpu->t) << c.what;
		EXPECT_EQ(byte(c.down ? 0xF0 - passes : passes), h.cpu->b) << c.what;
	}
}

TEST(FastTape, TheHookLeavesMemoryAlone)
{
	eHookMachine h(kEdgeLoops[0].code);
	std::vector<byte> before(h.m.Memory()->Get(0), h.m.Memory()->Get(0) + 12 * 16384);
	h.cpu->b = 0;
	h.cpu->c = 0x20;
	h.Hook();
	EXPECT_EQ(0, memcmp(before.data(), h.m.Memory()->Get(0), before.size()));
}

}//namespace
