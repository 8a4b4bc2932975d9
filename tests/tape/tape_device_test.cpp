// The tape deck: the EAR bit against machine time, starting, stopping, rewinding and the tape's sound.
#include "tape/tape.h"

#include "core/memory.h"
#include "machine/dazuzo.h"
#include "tests/tape/fixtures.h"
#include "z80/z80.h"

#include <gtest/gtest.h>

namespace {

using namespace xTapeFixture;

// A machine whose CPU stops for good (DI; HALT), so that only the test reads the port.
struct eStillMachine
{
	eDazuzo m;
	eTape* tape;
	eStillMachine()
	{
		m.Memory()->Get(eMemory::P_RAM0 + 2)[0] = 0xF3;
		m.Memory()->Get(eMemory::P_RAM0 + 2)[1] = 0x76;
		m.CPU()->pc = 0x8000;
		tape = m.Get<eTape>();
	}
	bool Ear(int tact) { return m.Devices().In(0x7FFE, tact) & 0x40; }
	bool Open(const Bytes& tzx) { return tape->OpenImage("tzx", tzx.data(), tzx.size()); }
};

void DummyHook(eZ80*, void*) {}

TEST(TapeDeck, WithoutATapeOrStoppedTheEarBitIsHigh)
{
	eStillMachine s;
	EXPECT_EQ(0xFF, s.m.Devices().In(0x00FE, 100));
	EXPECT_FALSE(s.tape->IsInserted());
	s.tape->StartTape();
	EXPECT_FALSE(s.tape->IsStarted());
	ASSERT_TRUE(s.Open(TzxFile({ TzxNamed(0x30, "x"), TzxTone(1000, 10) })));
	EXPECT_TRUE(s.tape->IsInserted());
	EXPECT_TRUE(s.Ear(5000));
	EXPECT_EQ(0u, s.tape->LevelLeft());
	// Odd ports are not the tape's.
	EXPECT_EQ(0xFF, s.m.Devices().In(0x00FF, 100) | 0xBF);
}

TEST(TapeDeck, EdgesFallAtTheSumsOfThePulses)
{
	eStillMachine s;
	ASSERT_TRUE(s.Open(TzxFile({ TzxNamed(0x30, "x"), TzxPulses({ 1000, 2000, 3000 }) })));
	s.m.CPU()->StepHook(eTape::FastTapeHook, s.tape);
	s.tape->StartTape();
	ASSERT_TRUE(s.tape->IsStarted());
	EXPECT_EQ(&eTape::FastTapeHook, s.m.CPU()->StepHook());
	// The first edge is due at the start; each pulse then ends one edge later.
	struct { int tact; bool high; } reads[] = {
		{ 1, false }, { 1000, false }, { 1001, true }, { 3000, true }, { 3001, false },
		{ 6000, false }, { 6001, true }, { 100000, true }, { 356000, true },
		// The closing pulse ends the stream: the deck stops with the signal high.
		{ 356001, true },
	};
	for(const auto& r : reads)
		EXPECT_EQ(r.high, s.Ear(r.tact)) << r.tact;
	// The closing pulse was the last: the tape stopped, rewound and dropped the hook.
	EXPECT_FALSE(s.tape->IsStarted());
	EXPECT_EQ(0u, s.tape->CurrentBlock());
	EXPECT_EQ(nullptr, s.m.CPU()->StepHook());
}

TEST(TapeDeck, StartingAndReadingAtOnceMakesTheFirstEdgeHeard)
{
	eStillMachine s;
	ASSERT_TRUE(s.Open(TzxFile({ TzxNamed(0x30, "x"), TzxTone(5000, 4) })));
	s.m.Update();
	s.tape->StartTape();
	EXPECT_EQ(s.m.T(), s.tape->NextEdge());
	EXPECT_FALSE(s.Ear(10));
	EXPECT_EQ(dword(eTape::SIGNAL_LEVEL), s.tape->LevelLeft());
	EXPECT_TRUE(s.Ear(5011));
	EXPECT_EQ(0u, s.tape->LevelLeft());
}

TEST(TapeDeck, EdgesOfEarlierFramesMakeNoSound)
{
	eStillMachine s;
	ASSERT_TRUE(s.Open(TzxFile({ TzxNamed(0x30, "x"), TzxTone(60000, 10) })));
	s.tape->StartTape();
	s.m.Update();
	// Edges at 0 and 60000 passed unread; the one at 120000 is in this frame.
	EXPECT_TRUE(s.Ear(10));
	EXPECT_EQ(0u, s.tape->LevelLeft());
	EXPECT_FALSE(s.Ear(120000 - 71680 + 1));
	EXPECT_EQ(dword(eTape::SIGNAL_LEVEL), s.tape->LevelLeft());
}

TEST(TapeDeck, AStopMarkerStopsAndTheNextStartResumesAfterIt)
{
	eStillMachine s;
	ASSERT_TRUE(s.Open(TzxFile({ TzxNamed(0x30, "one"), TzxTone(100, 2), TzxPause(0), TzxNamed(0x30, "two"),
		TzxTone(300, 2) })));
	ASSERT_EQ(3u, s.tape->Image().BlockCount());
	s.m.CPU()->StepHook(eTape::FastTapeHook, s.tape);
	s.tape->StartTape();
	s.Ear(50000);
	EXPECT_FALSE(s.tape->IsStarted());
	EXPECT_TRUE(s.Ear(50001));
	EXPECT_EQ(2u, s.tape->CurrentBlock());
	EXPECT_EQ(nullptr, s.m.CPU()->StepHook());
	s.m.Update();
	s.tape->StartTape();
	EXPECT_EQ(s.tape->Image().Block(2).start, s.tape->PlayPosition());
	EXPECT_FALSE(s.Ear(1));
	EXPECT_FALSE(s.Ear(300));
	EXPECT_TRUE(s.Ear(301));
}

TEST(TapeDeck, StopTapeRemembersTheBlockAndResetRewinds)
{
	eStillMachine s;
	const Bytes data = RomBlock(0xFF, Bytes{ 1, 2 });
	ASSERT_TRUE(s.Open(TzxFile({ TzxStandard(0, data), TzxStandard(0, data), TzxStandard(0, data) })));
	s.tape->StartTape();
	// Into the second block's pilot: the first block is 3220 + 2 + 64 pulses.
	s.Ear(3286 * 2168);
	s.tape->StopTape();
	EXPECT_FALSE(s.tape->IsStarted());
	EXPECT_EQ(1u, s.tape->CurrentBlock());
	EXPECT_TRUE(s.Ear(4000000));
	s.tape->StartTape();
	EXPECT_EQ(s.tape->Image().Block(1).start, s.tape->PlayPosition());
	s.m.CPU()->StepHook(eTape::FastTapeHook, s.tape);
	s.m.Reset();
	EXPECT_FALSE(s.tape->IsStarted());
	EXPECT_EQ(0u, s.tape->CurrentBlock());
	EXPECT_EQ(nullptr, s.m.CPU()->StepHook());
	EXPECT_EQ(eTape::NEVER, s.tape->NextEdge());
	// A hook that is not the tape's stays when the tape stops.
	s.m.CPU()->StepHook(DummyHook, nullptr);
	s.tape->StopTape();
	EXPECT_EQ(&DummyHook, s.m.CPU()->StepHook());
}

TEST(TapeDeck, RunningOffTheEndIsToldApartFromAStopAndAChosenBlockPlaysNext)
{
	eStillMachine s;
	ASSERT_TRUE(s.Open(TzxFile({ TzxNamed(0x30, "one"), TzxTone(100, 2), TzxPause(0), TzxNamed(0x30, "two"),
		TzxTone(300, 2) })));
	// Plays what is left, reading at the end of every frame.
	auto play_on = [&s]() {
		s.tape->StartTape();
		for(int frame = 0; frame < 20 && s.tape->IsStarted(); ++frame)
		{
			s.Ear(70000);
			s.m.Update();
		}
	};
	// A stop marker is a stop, not the end.
	play_on();
	ASSERT_FALSE(s.tape->IsStarted());
	EXPECT_FALSE(s.tape->AtEnd());
	play_on();
	ASSERT_FALSE(s.tape->IsStarted());
	EXPECT_TRUE(s.tape->AtEnd());
	EXPECT_EQ(0u, s.tape->CurrentBlock());
	// Choosing a block clears the end; past the last means the last.
	s.tape->SelectBlock(7);
	EXPECT_FALSE(s.tape->AtEnd());
	EXPECT_EQ(2u, s.tape->CurrentBlock());
	s.tape->SelectBlock(1);
	s.m.Update();
	s.tape->StartTape();
	EXPECT_EQ(s.tape->Image().Block(1).start, s.tape->PlayPosition());
	// While playing the choice is refused: stop first.
	s.tape->SelectBlock(0);
	EXPECT_EQ(1u, s.tape->CurrentBlock());
	s.tape->StopTape();
	s.tape->SelectBlock(0);
	EXPECT_EQ(0u, s.tape->CurrentBlock());
	// A new image is not at its end.
	play_on();
	play_on();
	ASSERT_TRUE(s.tape->AtEnd());
	ASSERT_TRUE(s.Open(TzxFile({ TzxNamed(0x30, "x"), TzxTone(1000, 10) })));
	EXPECT_FALSE(s.tape->AtEnd());
}

TEST(TapeDeck, OpeningReplacesTheTapeOnlyForKnownTypes)
{
	eStillMachine s;
	ASSERT_TRUE(s.Open(TzxFile({ TzxNamed(0x30, "x"), TzxTone(1000, 10) })));
	s.tape->StartTape();
	s.m.CPU()->StepHook(eTape::FastTapeHook, s.tape);
	const Bytes other = TapBlock(RomBlock(0xFF, Bytes{ 1 }));
	EXPECT_FALSE(s.tape->OpenImage("wav", other.data(), other.size()));
	EXPECT_TRUE(s.tape->IsStarted());
	EXPECT_EQ(11u, s.tape->Image().Size());
	EXPECT_TRUE(s.tape->OpenImage("tap", other.data(), other.size()));
	EXPECT_FALSE(s.tape->IsStarted());
	EXPECT_EQ(nullptr, s.m.CPU()->StepHook());
	EXPECT_EQ(3220u + 2 + 48 + 1, s.tape->Image().Size());
	// A damaged image still replaces the old one with what it holds.
	const Bytes bad = TzxFile({ TzxTone(10, 3), Bytes{ 0x77 } });
	EXPECT_FALSE(s.Open(bad));
	EXPECT_EQ(4u, s.tape->Image().Size());
	// An empty image is a clean, empty tape.
	EXPECT_TRUE(s.tape->OpenImage("tzx", nullptr, 0));
	EXPECT_FALSE(s.tape->IsInserted());
}

TEST(TapeDeck, ATapeWithoutEntriesPlaysFromItsFirstPulse)
{
	eStillMachine s;
	ASSERT_TRUE(s.Open(TzxFile({ TzxTone(700, 3) })));
	ASSERT_EQ(0u, s.tape->Image().BlockCount());
	s.tape->StartTape();
	EXPECT_TRUE(s.tape->IsStarted());
	EXPECT_EQ(0u, s.tape->PlayPosition());
	EXPECT_FALSE(s.Ear(1));
	EXPECT_TRUE(s.Ear(701));
	s.tape->StopTape();
	EXPECT_EQ(0u, s.tape->CurrentBlock());
}

// The fast-tape hook keeps what it read and uses it again only while no
// read, edge or frame end can have changed it.
TEST(TapeDeck, AReadTheHookKeepsHoldsUntilAnythingItReadsCanChange)
{
	eStillMachine s;
	// The level flips at 0, then every 1000 T-states.
	ASSERT_TRUE(s.Open(TzxFile({ TzxNamed(0x30, "x"), TzxTone(1000, 10) })));
	s.tape->StartTape();
	const word port = 0x7FFE;
	const byte first = s.m.Devices().In(port, 100);
	s.tape->HookRead(port, first);
	struct { word port; int tact; bool holds; } reads[] = {
		{ port, 100, true },
		{ port, 999, true },
		{ port, 1000, true },             // the edge at 1000 is heard by reads after it
		{ port, 1001, false },
		{ 0xFEFE, 500, false },           // another half row of keys
		{ port, 99, false },              // before the read kept
	};
	for(const auto& r : reads)
	{
		byte v = 0;
		EXPECT_EQ(r.holds, s.tape->HookReadStill(r.port, r.tact, &v)) << std::hex << r.port << " " << std::dec << r.tact;
		if(r.holds)
		{
			EXPECT_EQ(first, v);
			EXPECT_EQ(first, s.m.Devices().In(port, r.tact));
			s.tape->HookRead(port, first);        // that read was made, keep it again
		}
	}
	// A read made since, not kept by the hook.
	byte v = 0;
	s.m.Devices().In(port, 1200);
	EXPECT_FALSE(s.tape->HookReadStill(port, 1300, &v));
	// Nor after the tape stops.
	s.tape->HookRead(port, s.m.Devices().In(port, 1300));
	EXPECT_TRUE(s.tape->HookReadStill(port, 1400, &v));
	s.tape->StopTape();
	EXPECT_FALSE(s.tape->HookReadStill(port, 1500, &v));
}

TEST(TapeDeck, AReadTheHookKeepsHoldsNoLongerThanItsFrame)
{
	eStillMachine s;
	// Edges at 0, 60000 and 120000: none near the frame's end (71680).
	ASSERT_TRUE(s.Open(TzxFile({ TzxNamed(0x30, "x"), TzxPulses({ 60000, 60000, 60000 }) })));
	s.tape->StartTape();
	const word port = 0x7FFE;
	s.tape->HookRead(port, s.m.Devices().In(port, 70000));
	byte v = 0;
	EXPECT_TRUE(s.tape->HookReadStill(port, 71000, &v));
	// The keys may change between frames.
	s.m.Update();
	EXPECT_FALSE(s.tape->HookReadStill(port, 100, &v));
}

}//namespace
