// The fast-tape hook: which loops it recognises, the time and counters it skips, and where it stops.
#include "tape/tape.h"

#include "core/keyboard.h"
#include "core/memory.h"
#include "machine/dazuzo.h"
#include "tests/tape/fixtures.h"
#include "tests/tape/machine_state.h"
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
	int passes;          // passes skipped before the last one; -1: the loop is not taken for one
	int pass_tacts, last_tacts, fetches, length;
};

TEST(FastTape, DelayLoopsRunToTheirEnd)
{
	const Bytes dec_jr{ 0x3D, 0x20, 0xFD, 0xA7 };
	const Bytes djnz{ 0x10, 0xFE };
	const Bytes dec_jp{ 0x3D, 0xC2, 0x00, 0x80 };
	const eDelayCase cases[] = {
		{ dec_jr, 10, 7, 9, 16, 11, 2, 3 },
		{ dec_jr, 1, 7, 0, 16, 11, 2, 3 },
		{ dec_jr, 0, 7, 255, 16, 11, 2, 3 },
		{ djnz, 9, 5, 4, 13, 8, 1, 2 },
		{ djnz, 9, 1, 0, 13, 8, 1, 2 },
		{ djnz, 9, 0, 255, 13, 8, 1, 2 },
		{ dec_jp, 3, 3, 2, 14, 14, 2, 4 },
		{ dec_jp, 1, 3, 0, 14, 14, 2, 4 },
		// Not a loop onto itself, or a different ending: left alone.
		{ { 0x3D, 0xC2, 0x01, 0x80 }, 3, 3, -1, 14, 14, 2, 4 },
		{ { 0x3D, 0x20, 0xFD, 0xA6 }, 3, 3, -1, 16, 11, 2, 3 },
		{ { 0x10, 0xFD }, 3, 3, -1, 13, 8, 1, 2 },
		{ { 0x00 }, 3, 3, -1, 13, 8, 1, 2 },
	};
	for(const eDelayCase& c : cases)
	{
		eHookMachine h(c.code);
		h.cpu->a = c.a;
		h.cpu->b = c.b;
		h.Hook();
		const bool taken = c.passes >= 0;
		const bool on_a = c.code[0] == 0x3D;
		EXPECT_EQ(taken ? 1000 + c.passes * c.pass_tacts + c.last_tacts : 1000, h.cpu->t)
			<< int(c.code[0]) << " a " << int(c.a) << " b " << int(c.b);
		EXPECT_EQ(taken && on_a ? 0 : c.a, h.cpu->a);
		EXPECT_EQ(taken && !on_a ? 0 : c.b, h.cpu->b);
		EXPECT_EQ(taken ? kCode + c.length : kCode, h.cpu->pc);
		if(!taken)
			continue;
		// Every pass fetched its opcodes; the jumps back set MEMPTR to the loop's start.
		EXPECT_EQ(byte((c.passes + 1) * c.fetches), h.cpu->r_low);
		EXPECT_EQ(c.passes || c.code == dec_jp ? kCode : 0, h.cpu->memptr);
		if(on_a)
		{
			EXPECT_EQ(eZ80::ZF | eZ80::NF | (0x5A & eZ80::CF), h.cpu->f);
		}
	}
}

struct eEdgeCase
{
	const char* what;
	Bytes code;
	byte mask;
	int tacts;
	bool down;
	int sample;      // T-states from the pass start to the port read
	int exit_tacts;  // the pass that sees the edge: it leaves to the byte after the loop
};

const eEdgeCase kEdgeLoops[] = {
	{ "rra, ret nc", { 0x04, 0xC8, 0x3E, 0x7F, 0xDB, 0xFE, 0x1F, 0xD0, 0xA9, 0xE6, 0x20, 0x28, 0xF3 }, 0x20, 59, false, 27, 54 },
	{ "rr a", { 0x04, 0xC8, 0x3E, 0x00, 0xDB, 0xFE, 0xCB, 0x1F, 0xA9, 0xE6, 0x20, 0x28, 0xF3 }, 0x20, 58, false, 27, 53 },
	{ "rra, nop", { 0x04, 0xC8, 0x3E, 0x12, 0xDB, 0xFE, 0x1F, 0x00, 0xA9, 0xE6, 0x20, 0x28, 0xF3 }, 0x20, 58, false, 27, 53 },
	{ "bit 6, ret c", { 0x04, 0xC8, 0x3E, 0x7F, 0xDB, 0xFE, 0xA9, 0xE6, 0x40, 0xD8, 0x00, 0x28, 0xF3 }, 0x40, 59, false, 27, 54 },
	{ "rra only", { 0x04, 0xC8, 0x3E, 0x7F, 0xDB, 0xFE, 0x1F, 0xA9, 0xE6, 0x20, 0x28, 0xF4 }, 0x20, 54, false, 27, 49 },
	// The exit jump's target is patched in where the loop is placed.
	{ "jr nz over", { 0x04, 0x20, 0x03, 0xC3, 0x00, 0x00, 0xDB, 0xFE, 0x1F, 0xC8, 0xA9, 0xE6, 0x20, 0x28, 0xF1 }, 0x20, 59, false, 27, 54 },
	{ "counting down", { 0x3E, 0x7F, 0xDB, 0xFE, 0xA9, 0xE6, 0x40, 0x20, 0x03, 0x05, 0x20, 0xF4 }, 0x40, 52, true, 18, 41 },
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
			// The level differs from C at once: only the exit pass.
			{ 0x40, 0x00, 0, byte(c.down ? 0x40 : 0x41) },
		};
		for(const auto& r : runs)
		{
			eHookMachine h(c.code);
			h.cpu->b = r.b;
			h.cpu->c = r.c;
			h.cpu->a = 0x33;
			h.Hook();
			const bool exits = r.c != c.mask;
			EXPECT_EQ(1000 + c.tacts * r.passes + (exits ? c.exit_tacts : 0), h.cpu->t) << c.what << " b " << int(r.b);
			EXPECT_EQ(r.b_after, h.cpu->b) << c.what;
			EXPECT_EQ(exits ? kCode + c.code.size() : kCode, h.cpu->pc) << c.what;
			// A skipped pass ends with AND giving 0 (and for the down count DEC B after it),
			// the exit pass with AND giving the bit that differs.
			EXPECT_EQ(exits ? c.mask : r.passes ? 0x00 : 0x33, h.cpu->a) << c.what;
			if(exits)
			{
				EXPECT_EQ(eZ80::HF | (c.mask & eZ80::F5), h.cpu->f) << c.what;
			}
			else if(!c.down)
			{
				EXPECT_EQ(r.passes ? 0x54 : 0x5A, h.cpu->f) << c.what;
			}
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
		// Passes read the port at 100 + sample, then n T-states apart; the first one after 1000 sees the edge.
		const int passes = (1000 - 100 - c.sample) / c.tacts + 1;
		EXPECT_EQ(100 + passes * c.tacts + c.exit_tacts, h.cpu->t) << c.what;
		EXPECT_EQ(byte(c.down ? 0xF0 - passes : passes + 1), h.cpu->b) << c.what;
		EXPECT_EQ(kCode + c.code.size(), h.cpu->pc) << c.what;
		// IN set MEMPTR to the port + 1; the down count's exit jump then to its target.
		EXPECT_EQ(c.down ? kCode + c.code.size() : word(((c.code[2] == 0x3E ? c.code[3] : 0) << 8) + 0xFF),
			h.cpu->memptr) << c.what;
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

TEST(FastTape, ASkipNeverReachesTheFrameEnd)
{
	// The CPU runs an instruction after the hook: it must still start in the frame.
	eHookMachine h({ 0x10, 0xFE });
	const int end = h.m.FrameTacts();
	for(int before : { end - 1, end - 13, end - 14, end - 200 })
	{
		h.cpu->t = before;
		h.cpu->b = 0;
		h.Hook();
		EXPECT_LT(h.cpu->t, end) << before;
		EXPECT_GE(h.cpu->t + 13, end) << before;
		EXPECT_EQ(0, (h.cpu->t - before) % 13) << before;
	}
	// An edge wait whose exit pass would end past the frame: the CPU takes it.
	eHookMachine e(kEdgeLoops[0].code);
	e.cpu->t = end - 54;
	e.cpu->b = 0x40;
	e.cpu->c = 0x00;
	e.Hook();
	EXPECT_EQ(end - 54, e.cpu->t);
	EXPECT_EQ(kCode, e.cpu->pc);
	e.cpu->t = end - 55;
	e.Hook();
	EXPECT_EQ(end - 1, e.cpu->t);
	EXPECT_EQ(kCode + kEdgeLoops[0].code.size(), e.cpu->pc);
}

// A program that runs one loop of the table over and over and stores what
// each run leaves (B, A, F) into a ring at 0C000h; edge loops flip C between
// runs. Run on two machines, with the hook and without, it must not differ.
const word kRing = 0xC000;
const word kLoop = 0x9000;
const word kHandler = 0xA200;

Bytes Caller(bool delay, byte mask)
{
	return {
		0x21, byte(kRing), byte(kRing >> 8),           // LD HL,ring
		0x0E, 0x00,                                    // LD C,0
		// next:
		byte(delay ? 0xED : 0x06), byte(delay ? 0x5F : 0x00), // LD A,R or LD B,0
		0xCD, byte(kLoop), byte(kLoop >> 8),           // CALL loop
		0x70, 0x23, 0x77, 0x23,                        // LD (HL),B; INC HL; LD (HL),A; INC HL
		0xF5, 0xD1, 0x73, 0x23,                        // PUSH AF; POP DE; LD (HL),E; INC HL
		0x7C, 0xF6, 0xC0, 0x67,                        // LD A,H; OR 0C0h; LD H,A
		0x79, 0xEE, mask, 0x4F,                        // LD A,C; XOR mask; LD C,A
		0x18, 0xE9,                                    // JR next
	};
}

struct eTwinRun
{
	eDazuzo machine[2];    // 0 at normal speed, 1 with the hook
	eTwinRun(const Bytes& loop, bool delay, byte mask, bool interrupts, const Bytes& tape)
	{
		for(int k = 0; k < 2; ++k)
		{
			eDazuzo& m = machine[k];
			const Bytes caller = Caller(delay, mask);
			byte* page2 = m.Memory()->Get(eMemory::P_RAM0 + 2);   // 8000h-0BFFFh
			memcpy(page2, caller.data(), caller.size());
			memcpy(page2 + (kLoop - 0x8000), loop.data(), loop.size());
			page2[0xA0FF - 0x8000] = byte(kHandler);
			page2[0xA100 - 0x8000] = byte(kHandler >> 8);
			const byte handler[] = { 0xFB, 0xED, 0x4D };     // EI; RETI
			memcpy(page2 + (kHandler - 0x8000), handler, sizeof(handler));
			eZ80* cpu = m.CPU();
			cpu->pc = 0x8000;
			cpu->sp = 0x8F00;
			cpu->i = 0xA0;
			cpu->im = 2;
			cpu->iff1 = cpu->iff2 = interrupts;
			eTape* t = m.Get<eTape>();
			t->OpenImage("tzx", tape.data(), tape.size());
			t->StartTape();
			if(k)
				cpu->StepHook(eTape::FastTapeHook, t);
		}
	}
	// Runs both frame by frame; the first difference, or an empty string.
	std::string Run(int frames)
	{
		for(int f = 0; f < frames; ++f)
		{
			// BREAK held for a few frames: the ROM's loop leaves at once.
			const bool space = f >= 6 && f < 9;
			for(eDazuzo& m : machine)
			{
				m.Get<eKeyboard>()->OnKey(' ', space, false, false);
				m.Update();
			}
			const std::string d = StateDifference(machine[0], machine[1]);
			if(!d.empty())
				return "frame " + std::to_string(f) + ": " + d;
		}
		return std::string();
	}
};

Bytes VariedTape()
{
	Bytes data;
	for(int i = 0; i < 40; ++i)
		data.push_back(byte(i * 37 + 5));
	return TzxFile({ TzxTone(2168, 300), TzxPulses({ 667, 735 }), TzxPureData(855, 1710, 8, 20, data),
		TzxTone(400, 200), TzxPulses({ 9000, 60, 20000, 3000 }), TzxPureData(300, 600, 8, 30, data),
		TzxTone(2168, 1000) });
}

TEST(FastTape, EdgeLoopsRunAsOnTheCpu)
{
	const Bytes tape = VariedTape();
	for(const eEdgeCase& c : kEdgeLoops)
		for(bool interrupts : { false, true })
		{
			Bytes loop = c.code;
			loop.push_back(0xC9);                          // RET: the edge found
			if(!strcmp(c.what, "jr nz over"))
			{
				const word exit = word(kLoop + loop.size() - 1);
				loop[4] = byte(exit);
				loop[5] = byte(exit >> 8);
			}
			eTwinRun run(loop, false, c.mask == 0x40 ? 0x40 : 0x20, interrupts, tape);
			EXPECT_EQ("", run.Run(14)) << c.what << (interrupts ? " with interrupts" : "");
		}
}

TEST(FastTape, DelayLoopsRunAsOnTheCpu)
{
	const Bytes tape = VariedTape();
	const word self = kLoop + 1;                           // the loop starts after LD B,A
	const Bytes loops[] = {
		{ 0x00, 0x3D, 0x20, 0xFD, 0xA7, 0xC9 },              // NOP; DEC A; JR NZ; AND A; RET
		{ 0x47, 0x10, 0xFE, 0xC9 },                          // LD B,A; DJNZ $; RET
		{ 0x00, 0x3D, 0xC2, byte(self), byte(self >> 8), 0xC9 },
	};
	for(const Bytes& loop : loops)
		for(bool interrupts : { false, true })
		{
			eTwinRun run(loop, true, 0, interrupts, tape);
			EXPECT_EQ("", run.Run(6)) << int(loop[1]) << (interrupts ? " with interrupts" : "");
		}
}

// A machine for a run from a routine's entry to its return: the tape
// playing from its start, the clock at t, a return address to `back` on
// the stack.
bool PrepareCall(eHookMachine& h, const Bytes& tzx, int t, word back)
{
	if(!h.tape->OpenImage("tzx", tzx.data(), tzx.size()))
		return false;
	h.tape->StartTape();
	h.cpu->t = t;
	h.cpu->sp = 0x8F00;
	h.m.Memory()->Write(0x8F00, byte(back));
	h.m.Memory()->Write(0x8F01, byte(back >> 8));
	return true;
}

// The rest of the run on the processor, for both machines, up to `back`:
// then the one the hook ran must not differ from the other.
void ExpectSameAtReturn(eHookMachine& fast, eHookMachine& normal, word back, int steps, const std::string& what)
{
	for(int n = 0; n < steps && fast.cpu->pc != back; ++n)
		fast.cpu->Step();
	for(int n = 0; n < steps && normal.cpu->pc != back; ++n)
		normal.cpu->Step();
	ASSERT_EQ(back, normal.cpu->pc) << what;
	EXPECT_EQ("", StateDifference(normal.m, fast.m)) << what;
}

// Edge routines from their entry, in the ROM's shape: LD A,5 and the delay
// loop, the ROM's edge wait, then an exit up to RET. The hook runs the ones
// whose exit it knows in one go; the others it leaves to the processor
// after the wait.
struct eRoutineCase
{
	const char* what;
	Bytes exit;
	bool whole;
};

const eRoutineCase kRoutines[] = {
	// LD A,C; CPL; LD C,A; AND 7; OR 8; OUT (FEh),A; SCF; RET
	{ "border stripes", { 0x79, 0x2F, 0x4F, 0xE6, 0x07, 0xF6, 0x08, 0xD3, 0xFE, 0x37, 0xC9 }, true },
	// LD A,C; XOR 20h; LD C,A; SCF; RET
	{ "level flip", { 0x79, 0xEE, 0x20, 0x4F, 0x37, 0xC9 }, true },
	// ... with OUT (FFh),A: not the ULA's port
	{ "another port", { 0x79, 0xEE, 0x20, 0x4F, 0xD3, 0xFF, 0x37, 0xC9 }, false },
	// ... with EX AF,AF'
	{ "exchange", { 0x79, 0xEE, 0x20, 0x4F, 0x08, 0x37, 0xC9 }, false },
};

Bytes EdgeRoutine(const Bytes& exit)
{
	Bytes r;
	for(byte b : { 0x3E, 0x05, 0x3D, 0x20, 0xFD, 0xA7 })
		r.push_back(b);
	for(const Bytes* part : { &kEdgeLoops[0].code, &exit })
		for(byte b : *part)
			r.push_back(b);
	return r;
}

// CALL next; RET NC; next: the routine, placed at `at`.
Bytes EdgePair(const Bytes& exit, word at)
{
	const word next = word(at + 4);
	Bytes r = { 0xCD, byte(next), byte(next >> 8), 0xD0 };
	for(byte b : EdgeRoutine(exit))
		r.push_back(b);
	return r;
}

TEST(FastTape, EdgeRoutinesEndAsOnTheCpu)
{
	const word back = 0x7000;                          // the return address on the stack
	const Bytes tzx = TzxFile({ TzxTone(400, 6), TzxTone(1000, 4) });
	for(const eRoutineCase& c : kRoutines)
		for(bool pair : { false, true })
			for(int start : { 100, 500, 1300, -2000, -700, -300, -120, -60, -20 })
				for(byte c_reg : { 0x00, 0x20 })
				{
					const Bytes code = pair ? EdgePair(c.exit, kCode) : EdgeRoutine(c.exit);
					eHookMachine fast(code), normal(code);
					for(eHookMachine* h : { &fast, &normal })
					{
						ASSERT_TRUE(PrepareCall(*h, tzx, start >= 0 ? start : h->m.FrameTacts() + start, back));
						h->cpu->b = 0xC0;
						h->cpu->c = c_reg;
					}
					const std::string what = std::string(c.what) + (pair ? " pair" : "") + " from " +
						std::to_string(start) + " c " + std::to_string(c_reg);
					fast.Hook();
					// Never to the frame's end or past it: the processor runs the next instruction in this frame.
					EXPECT_LT(fast.cpu->t, fast.m.FrameTacts()) << what;
					// Whole, up to RET, when it ends well before the frame does.
					if(start >= 0 && c_reg == 0x20 && !pair)
					{
						EXPECT_EQ(c.whole, fast.cpu->pc == back) << what;
					}
					ExpectSameAtReturn(fast, normal, back, 20000, what);
				}
}

TEST(FastTape, EdgeRoutinesRunAsOnTheCpu)
{
	const Bytes tape = VariedTape();
	for(const eRoutineCase& c : kRoutines)
		for(bool pair : { false, true })
			for(bool interrupts : { false, true })
			{
				// The routine flips C itself: the caller leaves it.
				eTwinRun run(pair ? EdgePair(c.exit, kLoop) : EdgeRoutine(c.exit), false, 0, interrupts, tape);
				EXPECT_EQ("", run.Run(14)) << c.what << (pair ? " pair" : "") << (interrupts ? " with interrupts" : "");
			}
}

// Loops reading a byte into L a bit a pass by calling an edge pair, placed
// at `at`: LD L,1; the loop; RET. The pair and its routine follow the RET.
// The hook runs the loops it knows bit after bit, and of the others only
// the pair.
struct eBitLoopCase
{
	const char* what;
	Bytes start;         // from the loop's start to the CALL
	Bytes tail;          // after RET NC, up to the jump back (its displacement or target patched in)
	bool whole;
};

const eBitLoopCase kBitLoops[] = {
	// CALL pair; RET NC; LD A,40; CP B; RL L; LD B,0; JP NC,start: the ROM's shape
	{ "compare with B", {}, { 0x3E, 40, 0xB8, 0xCB, 0x15, 0x06, 0x00, 0xD2, 0x00, 0x00 }, true },
	// LD B,0; CALL pair; RET NC; LD A,B; CP 40; CCF; RL L; JR NC,start
	{ "compare with n", { 0x06, 0x00 }, { 0x78, 0xFE, 40, 0x3F, 0xCB, 0x15, 0x30, 0x00 }, true },
	// CALL pair; RET NC; LD A,B; CP 40; CCF; RL L; LD B,0; JP NC,start
	{ "compare with n, jp", {}, { 0x78, 0xFE, 40, 0x3F, 0xCB, 0x15, 0x06, 0x00, 0xD2, 0x00, 0x00 }, true },
	// LD B,0; SCF; CALL pair; RET NC; LD A,40; CP B; RL L; JR NC,start
	{ "compare with B, jr", { 0x06, 0x00, 0x37 }, { 0x3E, 40, 0xB8, 0xCB, 0x15, 0x30, 0x00 }, true },
	// ... with RL C for RL L
	{ "another register", { 0x06, 0x00 }, { 0x78, 0xFE, 40, 0x3F, 0xCB, 0x11, 0x30, 0x00 }, false },
};

Bytes BitLoop(const eBitLoopCase& c, word at)
{
	Bytes code = { 0x2E, 0x01 };                       // LD L,1: the marker bit
	const word start = word(at + code.size());
	const word call = word(start + c.start.size());
	const word pair = word(call + 4 + c.tail.size() + 1);
	for(byte b : c.start)
		code.push_back(b);
	for(byte b : { 0xCD, int(byte(pair)), int(pair >> 8), 0xD0 })
		code.push_back(byte(b));
	for(byte b : c.tail)
		code.push_back(b);
	const size_t jump = code.size() - (c.tail[c.tail.size() - 2] == 0x30 ? 2 : 3);
	if(code[jump] == 0x30)
		code[jump + 1] = byte(start - (at + jump + 2));
	else
	{
		code[jump + 1] = byte(start);
		code[jump + 2] = byte(start >> 8);
	}
	code.push_back(0xC9);                              // RET
	for(byte b : EdgePair(kRoutines[0].exit, pair))
		code.push_back(b);
	return code;
}

TEST(FastTape, BitLoopsEndAsOnTheCpu)
{
	const word back = 0x7000;
	Bytes data;
	for(int i = 0; i < 8; ++i)
		data.push_back(byte(0x5A + i * 29));
	const Bytes tzx = TzxFile({ TzxPureData(855, 1710, 8, 0, data) });
	for(const eBitLoopCase& c : kBitLoops)
		for(int start : { 100, 3000, -9000, -2000, -300, -40 })
		{
			const Bytes code = BitLoop(c, kCode);
			const word call = word(kCode + 2 + c.start.size());
			eHookMachine fast(code), normal(code);
			for(eHookMachine* h : { &fast, &normal })
			{
				ASSERT_TRUE(PrepareCall(*h, tzx, start >= 0 ? start : h->m.FrameTacts() + start, back));
				h->cpu->c = 0x22;
				// To the loop's CALL on the processor.
				while(h->cpu->pc != call)
					h->cpu->Step();
			}
			const std::string what = std::string(c.what) + " from " + std::to_string(start);
			fast.Hook();
			EXPECT_LT(fast.cpu->t, fast.m.FrameTacts()) << what;
			// A byte at the ROM's speed takes well under a frame: in one go from the frame's start.
			if(start == 100)
			{
				const word end = word(call + 4 + c.tail.size());   // the RET after the loop
				EXPECT_EQ(c.whole, fast.cpu->pc == end || fast.cpu->pc == back) << what;
				if(!c.whole)
				{
					EXPECT_EQ(call + 3, fast.cpu->pc) << what << ": the pair was not run";
				}
			}
			ExpectSameAtReturn(fast, normal, back, 100000, what);
		}
}

// A bit loop whose pair sits in the last bytes of a 16K page, where the
// hook reads the code byte by byte: every byte of the pair counts there as
// it does elsewhere. With JP in place of the pair's CALL the loop finds one
// edge a bit, and the hook must not run it as a pair.
TEST(FastTape, BitLoopsNearAPageEndAsOnTheCpu)
{
	const word back = 0x7000;
	Bytes data;
	for(int i = 0; i < 4; ++i)
		data.push_back(byte(0xA5 + i * 41));
	const Bytes tzx = TzxFile({ TzxPureData(855, 1710, 8, 0, data) });
	const eBitLoopCase& c = kBitLoops[0];
	const int pair_offset = 2 + 4 + int(c.tail.size()) + 1;   // see BitLoop
	for(word pair : { word(0xBFF2), word(0xBFFB), word(0xBF00) })
		for(byte first : { 0xCD, 0xC3 })                      // CALL next or JP next
		{
			const word at = word(pair - pair_offset);
			Bytes code = BitLoop(c, at);
			code[pair_offset] = first;
			eHookMachine fast({ 0x00 }), normal({ 0x00 });
			for(eHookMachine* h : { &fast, &normal })
			{
				for(size_t i = 0; i < code.size(); ++i)
					h->m.Memory()->Write(word(at + i), code[i]);
				ASSERT_TRUE(PrepareCall(*h, tzx, 100, back));
				h->cpu->pc = at;
				h->cpu->c = 0x22;
				while(h->cpu->pc != word(at + 2))
					h->cpu->Step();
			}
			const std::string what = "pair at " + std::to_string(pair) + " first " + std::to_string(first);
			fast.Hook();
			ExpectSameAtReturn(fast, normal, back, 100000, what);
		}
}

TEST(FastTape, BitLoopsRunAsOnTheCpu)
{
	const Bytes tape = VariedTape();
	for(const eBitLoopCase& c : kBitLoops)
		for(bool interrupts : { false, true })
		{
			eTwinRun run(BitLoop(c, kLoop), false, 0, interrupts, tape);
			EXPECT_EQ("", run.Run(14)) << c.what << (interrupts ? " with interrupts" : "");
		}
}

// Frames, of `frames`, that run with the hook in, for a program at 8000h
// reading a long tape with fast loading wanted.
int FramesWithTheHook(const Bytes& program, const Bytes& loop, int frames)
{
	eDazuzo m;
	byte* page2 = m.Memory()->Get(eMemory::P_RAM0 + 2);
	memcpy(page2, program.data(), program.size());
	if(!loop.empty())
		memcpy(page2 + (kLoop - 0x8000), loop.data(), loop.size());
	m.CPU()->pc = 0x8000;
	m.CPU()->sp = 0x8F00;
	eTape* t = m.Get<eTape>();
	const Bytes tape = TzxFile({ TzxTone(2168, 30000) });
	t->OpenImage("tzx", tape.data(), tape.size());
	t->StartTape();
	t->Fast(true);
	int in = 0;
	for(int f = 0; f < frames; ++f)
	{
		m.Update();
		in += m.CPU()->StepHook() == &eTape::FastTapeHook;
	}
	return in;
}

TEST(FastTape, TheHookStaysOutOfLoadersItDoesNotKnow)
{
	// A loop the table does not have: IN A,(C); INC B; AND 40h; JR back. It
	// reads the port with B counting, as a loader does.
	const Bytes unknown = { 0xF3, 0x0E, 0xFE, 0xED, 0x78, 0x04, 0xE6, 0x40, 0x18, 0xF9 };
	const int unknown_in = FramesWithTheHook(unknown, {}, 300);
	// Out after a few dozen reads of its own, back for tries that grow
	// further apart.
	EXPECT_GT(unknown_in, 0);
	EXPECT_LT(unknown_in, 30);
	// Out within the first frame already, not after frames of costing time.
	EXPECT_EQ(0, FramesWithTheHook(unknown, {}, 1));
	// The ROM's edge loop, called over and over: the hook stays in.
	Bytes known = kEdgeLoops[0].code;
	known.push_back(0xC9);
	EXPECT_EQ(300, FramesWithTheHook(Caller(false, 0x20), known, 300));
	EXPECT_EQ(1, FramesWithTheHook(Caller(false, 0x20), known, 1));
}

}//namespace
