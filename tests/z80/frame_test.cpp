// The frame loop: interrupt window and acceptance, EI and HALT timing, the step hook, reset and the refresh counter.
#include <gtest/gtest.h>

#include "tests/z80/flat_bus.h"

namespace
{

const int kFrame = eFlatBus::FRAME_TACTS;
const int kIntLen = 32;

// Where the hook saw the processor: the first instruction boundaries of the frame's main part.
struct eHookLog
{
	struct eCall
	{
		int t;
		word pc;
		byte r;
	};
	std::vector<eCall> calls;
	bool clear_itself = false;
	int set_pc = -1;
};

void LogHook(eZ80* cpu, void* context)
{
	eHookLog* log = static_cast<eHookLog*>(context);
	if(log->calls.size() < 8)
		log->calls.push_back({ cpu->t, cpu->pc, cpu->R() });
	if(log->set_pc >= 0)
	{
		cpu->pc = word(log->set_pc);
		log->set_pc = -1;
	}
	if(log->clear_itself)
		cpu->StepHook(nullptr, nullptr);
}

struct eFrameBus : eFlatBus
{
	eFrameBus()
	{
		cpu->pc = 0x8000;
		cpu->sp = 0x9000;
		cpu->StepHook(LogHook, &log);
		cpu->ei_tact = -1; // as after any frame: no EI pending
	}
	word Stacked() { return word(At(cpu->sp) | (At(word(cpu->sp + 1)) << 8)); }
	void Frame()
	{
		log.calls.clear();
		cpu->ExecuteFrame(kIntLen);
	}
	eHookLog log;
};

TEST(Z80Frame, EiLetsOneInstructionRunBeforeTheInterrupt)
{
	eFrameBus bus;
	bus.cpu->im = 1;
	bus.Load(0x8000, { 0xFB, 0x00, 0x00 }); // EI; NOP; NOP
	bus.Frame();
	ASSERT_FALSE(bus.log.calls.empty());
	EXPECT_EQ(21, bus.log.calls[0].t);      // accepted at 8, 13 T-states
	EXPECT_EQ(0x0038, bus.log.calls[0].pc);
	EXPECT_EQ(0x8002, bus.Stacked());       // the second NOP
	EXPECT_EQ(0x8FFE, bus.cpu->sp);
	EXPECT_EQ(0, bus.cpu->iff1);
	EXPECT_EQ(0, bus.cpu->iff2);
	EXPECT_EQ(0x0038, bus.cpu->memptr); // the vector is latched
}

TEST(Z80Frame, EiThenDiLeavesNoInterruptToAccept)
{
	eFrameBus bus;
	bus.cpu->im = 1;
	bus.Load(0x8000, { 0xFB, 0xF3 }); // EI; DI; then NOPs through the window
	bus.Frame();
	ASSERT_FALSE(bus.log.calls.empty());
	EXPECT_EQ(kIntLen, bus.log.calls[0].t);
	EXPECT_EQ(0x8008, bus.log.calls[0].pc); // EI, DI and six NOPs ran in the window
	EXPECT_EQ(0x9000, bus.cpu->sp);         // nothing pushed
	EXPECT_EQ(0, bus.cpu->iff1);
}

TEST(Z80Frame, EiEndingTheFrameDefersTheNextFramesInterrupt)
{
	eFrameBus bus;
	bus.cpu->im = 1;
	bus.cpu->t = kFrame - 4;
	bus.Load(0x8000, { 0xFB, 0x00, 0x00 });
	bus.Frame();
	EXPECT_EQ(0, bus.cpu->T());
	EXPECT_EQ(0x8001, bus.cpu->pc);
	bus.Frame();
	ASSERT_FALSE(bus.log.calls.empty());
	EXPECT_EQ(4 + 13, bus.log.calls[0].t);
	EXPECT_EQ(0x0038, bus.log.calls[0].pc);
	EXPECT_EQ(0x8002, bus.Stacked());
}

TEST(Z80Frame, EiThenHaltIdlesToTheFrameEndAndReturnsAfterHalt)
{
	eFrameBus bus;
	bus.cpu->im = 1;
	bus.Load(0x8000, { 0xFB, 0x76, 0x3C }); // EI; HALT; INC A
	bus.Frame();
	EXPECT_TRUE(bus.log.calls.empty());     // the halted processor ran nothing more
	EXPECT_EQ(1, bus.cpu->halted);
	EXPECT_EQ(0x8002, bus.cpu->pc);
	EXPECT_EQ(0, bus.cpu->T());             // 8 + 4 n reaches 71680 exactly
	bus.Frame();
	ASSERT_FALSE(bus.log.calls.empty());
	EXPECT_EQ(13, bus.log.calls[0].t);
	EXPECT_EQ(0x0038, bus.log.calls[0].pc);
	EXPECT_EQ(0x8002, bus.Stacked());
	EXPECT_EQ(0, bus.cpu->halted);
	// EI, HALT and its 17918 refresh cycles, then the acknowledge's own.
	EXPECT_EQ(byte((2 + (kFrame - 8) / 4 + 1) & 0x7F), bus.log.calls[0].r);
}

TEST(Z80Frame, HaltCountsRefreshCyclesUpToTheFrameEnd)
{
	struct eCase
	{
		int start;    // T-state at which HALT is fetched
		int end;      // T-state after it
		int cycles;   // refresh cycles idled after its own fetch
	};
	const eCase cases[] = {
		{ 0, kFrame, (kFrame - 4) / 4 },
		{ 1, kFrame + 1, (kFrame - 4) / 4 },
		{ kFrame - 5, kFrame + 3, 1 },
		{ kFrame - 4, kFrame + 4, 1 }, // ends exactly at the frame end: one more cycle
		{ kFrame - 2, kFrame + 6, 1 },
		{ kFrame - 1, kFrame + 3, 0 },
	};
	for(const eCase& c : cases)
	{
		eFlatBus bus;
		bus.cpu->pc = 0x8000;
		bus.At(0x8000) = 0x76;
		bus.cpu->t = c.start;
		bus.cpu->r_low = 0;
		bus.cpu->Step();
		EXPECT_EQ(c.end, bus.cpu->t) << c.start;
		EXPECT_EQ(byte(1 + c.cycles), bus.cpu->r_low) << c.start;
		EXPECT_EQ(1, bus.cpu->halted);
		EXPECT_EQ(0x8001, bus.cpu->pc);
	}
}

TEST(Z80Frame, HaltReachedPastTheFrameEndNeverTurnsTimeBack)
{
	eFlatBus bus;
	bus.cpu->pc = 0x8000;
	bus.Load(0x8000, { 0xDD, 0xDD, 0x76 });
	bus.cpu->t = kFrame - 1;
	bus.cpu->r_low = 0;
	bus.cpu->Step();
	EXPECT_EQ(kFrame + 11, bus.cpu->t);
	EXPECT_EQ(3, bus.cpu->r_low);
	EXPECT_EQ(1, bus.cpu->halted);
}

TEST(Z80Frame, DiHaltStopsTheProcessorForGood)
{
	eFrameBus bus;
	bus.cpu->iff1 = bus.cpu->iff2 = 1;
	bus.cpu->t = kIntLen; // past the window: DI runs before any interrupt
	bus.Load(0x8000, { 0xF3, 0x76, 0x3C }); // DI; HALT; INC A
	bus.Frame();
	ASSERT_EQ(1, bus.cpu->halted);
	const int overshoot = bus.cpu->T();
	const byte r = bus.cpu->r_low;
	for(int f = 0; f < 3; ++f)
	{
		bus.Frame();
		EXPECT_EQ(overshoot, bus.cpu->T());
		EXPECT_EQ(r, bus.cpu->r_low);
		EXPECT_EQ(0x8002, bus.cpu->pc);
		EXPECT_EQ(0, bus.cpu->a);
		EXPECT_TRUE(bus.log.calls.empty());
	}
}

TEST(Z80Frame, InterruptModesVectorsAndCosts)
{
	struct eCase
	{
		int im;
		byte i;
		int t;
		word pc;
	};
	const eCase cases[] = {
		{ 0, 0x3F, 13, 0x0038 },
		{ 1, 0x3F, 13, 0x0038 },
		{ 2, 0x3F, 19, 0x1234 }, // low byte at 0x3FFF, high byte at 0x4000
		{ 2, 0xFF, 19, 0x5678 }, // high byte wraps to 0x0000
	};
	for(const eCase& c : cases)
	{
		eFrameBus bus;
		bus.Load(0x3FFF, { 0x34, 0x12 });
		bus.Load(0xFFFF, { 0x78 });
		bus.Load(0x0000, { 0x56 });
		bus.cpu->im = c.im;
		bus.cpu->i = c.i;
		bus.cpu->iff1 = bus.cpu->iff2 = 1;
		bus.cpu->r_low = 5;
		bus.Frame();
		ASSERT_FALSE(bus.log.calls.empty());
		EXPECT_EQ(c.t, bus.log.calls[0].t) << "IM " << c.im;
		EXPECT_EQ(c.pc, bus.log.calls[0].pc) << "IM " << c.im;
		EXPECT_EQ(0x8000, bus.Stacked());
		// The acknowledge is an M1 cycle: one refresh, bit 7 kept.
		EXPECT_EQ(6, bus.log.calls[0].r) << "IM " << c.im;
	}
}

TEST(Z80Frame, InterruptIsAcceptedOnlyBelowTheWindowEnd)
{
	struct eCase
	{
		int start;
		bool accepted;
	};
	const eCase cases[] = { { 0, true }, { 31, true }, { 32, false }, { 40, false } };
	for(const eCase& c : cases)
	{
		eFrameBus bus;
		bus.cpu->im = 1;
		bus.cpu->iff1 = bus.cpu->iff2 = 1;
		bus.cpu->t = c.start;
		bus.Frame();
		ASSERT_FALSE(bus.log.calls.empty());
		EXPECT_EQ(c.accepted ? 0x0038 : 0x8000, bus.log.calls[0].pc) << c.start;
		EXPECT_EQ(c.accepted ? c.start + 13 : c.start, bus.log.calls[0].t) << c.start;
	}
}

TEST(Z80Frame, HaltedProcessorThatMissedTheWindowKeepsIdling)
{
	eFrameBus bus;
	bus.Load(0x8000, { 0x3C }); // INC A, the instruction after a HALT
	bus.cpu->halted = 1;
	bus.cpu->iff1 = bus.cpu->iff2 = 1;
	bus.cpu->im = 1;
	bus.cpu->t = 40; // a hook ran the previous frame long
	bus.Frame();
	EXPECT_EQ(0, bus.cpu->a);
	EXPECT_EQ(0x8000, bus.cpu->pc);
	EXPECT_EQ(1, bus.cpu->halted);
	EXPECT_TRUE(bus.log.calls.empty());
	EXPECT_EQ(0, bus.cpu->T());
	bus.Frame();
	EXPECT_EQ(0, bus.cpu->halted);
	EXPECT_EQ(0x8000, bus.Stacked());
}

TEST(Z80Frame, OvershootOfTheLastInstructionStartsTheNextFrame)
{
	eFrameBus bus;
	bus.cpu->StepHook(nullptr, nullptr);
	bus.Load(0x8000, { 0xDD, 0x34, 0x00 }); // 23 T-states
	bus.cpu->t = kFrame - 2;
	bus.Frame();
	EXPECT_EQ(21, bus.cpu->T());
	EXPECT_EQ(kFrame, bus.cpu->FrameTacts());
}

TEST(Z80Frame, EndlessPrefixRunIsCutAfterAFrameOfPrefixes)
{
	// All of memory is DD prefixes, as in a damaged snapshot: the run is cut
	// after a frame's worth of fetches instead of never returning, and the
	// frames go on.
	eFrameBus bus;
	bus.cpu->StepHook(nullptr, nullptr);
	for(int a = 0; a < 0x10000; ++a)
		bus.Load(word(a), { 0xDD });
	bus.cpu->pc = 0;
	bus.cpu->t = 100;
	bus.cpu->Step();
	EXPECT_EQ(100 + kFrame, bus.cpu->t);
	EXPECT_EQ(word(kFrame / 4), bus.cpu->pc); // one 4-T-state fetch per prefix
	bus.cpu->t = 0;
	for(int frame = 0; frame < 3; ++frame)
		bus.Frame();
	EXPECT_LT(bus.cpu->T(), 4);
}

TEST(Z80Hook, CalledOnlyInTheMainPartWithItsContext)
{
	eFrameBus bus;
	bus.Frame(); // NOPs from t = 0, interrupts off
	ASSERT_EQ(8u, bus.log.calls.size());
	EXPECT_EQ(kIntLen, bus.log.calls[0].t);
	EXPECT_EQ(kIntLen + 4, bus.log.calls[1].t);
	EXPECT_EQ(bus.cpu->StepHookContext(), &bus.log);
}

TEST(Z80Hook, ClearedDuringAFrameIsNotCalledAgain)
{
	eFrameBus bus;
	bus.log.clear_itself = true;
	bus.Frame();
	EXPECT_EQ(1u, bus.log.calls.size());
	EXPECT_EQ(nullptr, bus.cpu->StepHook());
}

TEST(Z80Hook, FetchUsesThePcTheHookLeft)
{
	eFrameBus bus;
	bus.Load(0x9100, { 0x3E, 0x42, 0xF3, 0x76 }); // LD A,0x42; DI; HALT
	bus.log.set_pc = 0x9100;
	bus.Frame();
	EXPECT_EQ(0x42, bus.cpu->a);
	EXPECT_EQ(1, bus.cpu->halted);
	EXPECT_EQ(0x9104, bus.cpu->pc);
}

TEST(Z80Cpu, ResetClearsOnlyPcIrAndInterruptState)
{
	eFlatBus bus;
	eZ80& c = *bus.cpu;
	c.pc = 0x1234; c.sp = 0x2345; c.af = 0x3456; c.bc = 0x4567; c.de = 0x5678; c.hl = 0x6789;
	c.ix = 0x789A; c.iy = 0x89AB; c.alt_af = 0x9ABC; c.alt_bc = 0xABCD; c.alt_de = 0xBCDE; c.alt_hl = 0xCDEF;
	c.memptr = 0xDEF0; c.i = 0x12; c.r_low = 0x34; c.r_hi = 0x80; c.iff1 = c.iff2 = 1; c.halted = 1; c.im = 2;
	c.t = 123; c.ei_tact = 45;
	eHookLog log;
	c.StepHook(LogHook, &log);
	c.Reset();
	EXPECT_EQ(0, c.pc);
	EXPECT_EQ(0, c.i);
	EXPECT_EQ(0, c.R());
	EXPECT_EQ(0, c.iff1);
	EXPECT_EQ(0, c.iff2);
	EXPECT_EQ(0, c.halted);
	EXPECT_EQ(0, c.im);
	const word kept[] = { c.sp, c.af, c.bc, c.de, c.hl, c.ix, c.iy, c.alt_af, c.alt_bc, c.alt_de, c.alt_hl, c.memptr };
	const word want[] = { 0x2345, 0x3456, 0x4567, 0x5678, 0x6789, 0x789A, 0x89AB, 0x9ABC, 0xABCD, 0xBCDE, 0xCDEF, 0xDEF0 };
	for(size_t k = 0; k < sizeof(kept) / sizeof(kept[0]); ++k)
		EXPECT_EQ(want[k], kept[k]) << k;
	EXPECT_EQ(123, c.T());
	EXPECT_EQ(45, c.ei_tact);
	EXPECT_EQ(&LogHook, c.StepHook());
}

TEST(Z80Cpu, RefreshCounterKeepsBit7AndWrapsItsLowSevenBits)
{
	eFlatBus bus;
	bus.cpu->pc = 0x8000;
	bus.Load(0x8000, { 0x3E, 0x80, 0xED, 0x4F }); // LD A,0x80; LD R,A; then NOPs
	bus.cpu->Step();
	bus.cpu->Step();
	EXPECT_EQ(0x80, bus.cpu->R());
	const struct
	{
		int nops;
		byte r;
	} cases[] = { { 1, 0x81 }, { 127, 0xFF }, { 128, 0x80 }, { 129, 0x81 } };
	int done = 0;
	for(const auto& c : cases)
	{
		for(; done < c.nops; ++done)
			bus.cpu->Step();
		EXPECT_EQ(c.r, bus.cpu->R()) << c.nops;
	}
}

} // namespace
