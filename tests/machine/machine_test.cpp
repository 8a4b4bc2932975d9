// The frame cycle of the whole machine and its 64-bit time.
#include "core/memory.h"
#include "core/rom.h"
#include "machine/dazuzo.h"
#include "z80/z80.h"

#include <gtest/gtest.h>

namespace {

TEST(Machine, EachFrameAddsExactlyOneFrameOfTime)
{
	eDazuzo m;
	EXPECT_EQ(0u, m.T());
	for(int i = 1; i <= 5; ++i)
	{
		m.Update();
		// Checked after every frame, so an error in one cannot be cancelled by a later one.
		EXPECT_EQ(qword(i) * eDazuzo::FRAME_TACTS, m.T());
	}
	// Reset leaves the clock running: T() stays at five frames, not 0.
	m.Reset();
	EXPECT_EQ(qword(5) * eDazuzo::FRAME_TACTS, m.T());
}

TEST(Machine, ResetMapsTheStartUpRomOfTheMode)
{
	eDazuzo m;
	EXPECT_EQ(eMemory::P_ROM_SYS, m.Memory()->PageOf(0));
	EXPECT_EQ(eMemory::P_RAM0, m.Memory()->PageOf(3));
	m.Mode48k(true);
	EXPECT_TRUE(m.Mode48k());
	// The mode's ROM is checked only after a Reset, in both directions.
	m.Reset();
	EXPECT_EQ(eMemory::P_ROM_48, m.Memory()->PageOf(0));
	m.Mode48k(false);
	m.Reset();
	EXPECT_EQ(eMemory::P_ROM_SYS, m.Memory()->PageOf(0));
}

TEST(Machine, Mode48kStopsPagingWithoutAReset)
{
	eDazuzo m;
	m.Devices().Out(0x7FFD, 0x07, 0);
	EXPECT_EQ(eMemory::P_RAM0 + 7, m.Memory()->PageOf(3));
	m.Mode48k(true);
	// Were the port still open, this would put bank 1 in window 3; bank 7 stays.
	m.Devices().Out(0x7FFD, 0x01, 0);
	EXPECT_EQ(eMemory::P_RAM0 + 7, m.Memory()->PageOf(3));
	m.Mode48k(false);
	// The same write now takes effect, without a Reset.
	m.Devices().Out(0x7FFD, 0x01, 0);
	EXPECT_EQ(eMemory::P_RAM0 + 1, m.Memory()->PageOf(3));
}

} // namespace
