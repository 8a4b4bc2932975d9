// Protects the frame loop from heap allocation: frames of a machine with every part busy (CPU, screen, beeper, AY, fast tape loading, a disk in a drive), and frames with the menu drawn over it, make no call to operator new.
#include "core/memory.h"
#include "disk/floppy_drive.h"
#include "disk/wd1793.h"
#include "machine/dazuzo.h"
#include "platform/dazuzo_handler.h"
#include "sound/ay.h"
#include "tape/tape.h"
#include "ui/desktop_link.h"
#include "z80/z80.h"

#include "tests/machine/counting_new.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

// Every operator new of the program is counted. Memory that C libraries take
// with malloc does not pass here; none of it is on the frame path.

namespace
{
using namespace xPlatform;

enum
{
	ORIGIN = 0x8000,
	WARM_FRAMES = 20,
	COUNTED_FRAMES = 500,
	TAPE_BYTES = 4000,
	TRD_SIZE = 2560 * 256,
};

// Interrupts off, for ever: write AY register E & 15 with E, put E's speaker
// and MIC bits on the beeper port, read the tape, store E on the screen and
// push and pop a word, E counting up.
const byte kBusyLoop[] = {
	0xF3,             // DI
	0x31, 0x00, 0xBE, // LD SP,0BE00h
	0x1E, 0x00,       // LD E,0
	0x7B,             // loop: LD A,E
	0xE6, 0x0F,       // AND 0Fh
	0x01, 0xFD, 0xFF, // LD BC,0FFFDh
	0xED, 0x79,       // OUT (C),A
	0x06, 0xBF,       // LD B,0BFh
	0xED, 0x59,       // OUT (C),E
	0x7B,             // LD A,E
	0xE6, 0x18,       // AND 18h
	0xD3, 0xFE,       // OUT (0FEh),A
	0xDB, 0xFE,       // IN A,(0FEh): the tape plays on as it is read
	0x26, 0x40,       // LD H,40h
	0x6B,             // LD L,E
	0x73,             // LD (HL),E
	0xE5,             // PUSH HL
	0xE1,             // POP HL
	0x1C,             // INC E
	0x18, 0xE4,       // JR loop
};

// A TAP of one data block: flag, bytes, XOR checksum.
std::vector<byte> TapeImage()
{
	std::vector<byte> block = { 0xFF };
	for(int i = 0; i < TAPE_BYTES; ++i)
		block.push_back(byte(i * 7));
	byte check = 0;
	for(byte b : block)
		check ^= b;
	block.push_back(check);
	std::vector<byte> tap = { byte(block.size()), byte(block.size() >> 8) };
	tap.insert(tap.end(), block.begin(), block.end());
	return tap;
}

class FrameAllocation : public ::testing::Test
{
protected:
	void SetUp() override
	{
		eDazuzoHandler::eSession session;
		session.settings_file = false;
		session.hand_over = false;
		session.desktop = &xUi::CreateDesktop;
		h->Session(session);
		h->OnInit();
		ASSERT_NE(h->Machine(), nullptr);
	}
	void TearDown() override
	{
		if(h->Machine())
			h->OnDone();
	}
	void Frame()
	{
		h->OnLoop();
		for(int i = 0; i < h->AudioSourceCount(); ++i)
			h->AudioConsume(i, h->AudioReadyCount(i));
	}
	long CountedFrames(int frames)
	{
		const uint64_t before = xCountingNew::Calls();
		for(int f = 0; f < frames; ++f)
			Frame();
		return long(xCountingNew::Calls() - before);
	}
	void StartBusyMachine()
	{
		eDazuzo* m = h->Machine();
		for(size_t i = 0; i < sizeof(kBusyLoop); ++i)
			m->Memory()->Write(word(ORIGIN + i), kBusyLoop[i]);
		m->CPU()->pc = ORIGIN;
		m->CPU()->halted = 0;
		const std::vector<byte> tap = TapeImage();
		ASSERT_TRUE(m->Get<eTape>()->OpenImage("tap", tap.data(), tap.size()));
		ASSERT_NE(h->OnAction(A_TAPE_TOGGLE), AR_TAPE_NOT_INSERTED);
		if(!h->IsFullSpeed())
			h->OnAction(A_TAPE_FAST_TOGGLE);
		ASSERT_TRUE(h->IsFullSpeed());
		const std::vector<byte> trd(TRD_SIZE, 0xE5);
		ASSERT_TRUE(m->Get<eWD1793>()->Open(0, "trd", trd.data(), trd.size()));
	}

	eDazuzoHandler* h = DazuzoHandler();
};

TEST_F(FrameAllocation, TheCounterSeesOperatorNew)
{
	// Through a volatile pointer, so the pair cannot be optimised away.
	static int* volatile kept;
	const uint64_t before = xCountingNew::Calls();
	kept = new int(1);
	const uint64_t after = xCountingNew::Calls();
	delete kept;
	EXPECT_EQ(1u, after - before);
}

TEST_F(FrameAllocation, BusyFramesAllocateNothing)
{
	StartBusyMachine();
	for(int f = 0; f < WARM_FRAMES; ++f)
		Frame();
	eDazuzo* m = h->Machine();
	const dword tape_before = m->Get<eTape>()->PlayPosition();
	EXPECT_EQ(0, CountedFrames(COUNTED_FRAMES));
	// The frames did what the test claims: the program ran, the AY took its
	// writes and the tape moved on.
	EXPECT_GE(m->CPU()->pc, ORIGIN);
	EXPECT_LT(m->CPU()->pc, ORIGIN + sizeof(kBusyLoop));
	EXPECT_NE(0, m->Get<eAY>()->Register(eAY::R_MIXER) | m->Get<eAY>()->Register(eAY::R_VOLUME_A));
	EXPECT_NE(tape_before, m->Get<eTape>()->PlayPosition());
}

TEST_F(FrameAllocation, FramesWithTheMenuOpenAllocateNothing)
{
	StartBusyMachine();
	h->OnKey('m', KF_KEMPSTON | KF_PRESSED);
	Frame();
	h->OnKey('m', KF_KEMPSTON);
	Frame();
	if(h->OverlayData() == nullptr)
		GTEST_SKIP() << "this build has no on-screen interface";
	EXPECT_EQ(0, CountedFrames(COUNTED_FRAMES));
	EXPECT_NE(h->OverlayData(), nullptr);
}

}//namespace
