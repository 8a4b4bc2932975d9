// Port dispatch: which devices see an IN or OUT, in which order, with which value.
#include "core/devices.h"
#include "core/keyboard.h"
#include "core/kempston.h"
#include "core/rom.h"
#include "machine/dazuzo.h"
#include "tape/tape.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Answers a range of ports and leaves a trace of every call it receives.
class eProbe : public eDevice
{
public:
	eProbe(std::string* trace_to, char probe_name, int io_flags, word first, word last, byte keep_bits, byte set_bits)
		: trace(trace_to), name(probe_name), flags(io_flags), lo(first), hi(last), keep(keep_bits), set(set_bits)
	{
	}
	bool HandlesRead(word port) const override { ++asked; return port >= lo && port <= hi; }
	bool HandlesWrite(word port) const override { ++asked; return port >= lo && port <= hi; }
	void IoRead(word, byte* value, int) override
	{
		*trace += name;
		*value = byte((*value & keep) | set);
	}
	void IoWrite(word, byte value, int) override
	{
		*trace += name;
		written = value;
	}
	int IoFlags() const override { return flags; }

	std::string* trace;
	char name;
	int flags;
	word lo, hi;
	byte keep, set;
	mutable int asked = 0;
	byte written = 0;
};

struct DispatchFixture : ::testing::Test
{
	std::string trace;
	eDevices devices;
	eProbe* probes[D_COUNT];

	// Device i answers ports [0x100 * i, 0x100 * i + 0x1FF], so neighbours overlap.
	void SetUp() override
	{
		for(int i = 0; i < D_COUNT; ++i)
		{
			int flags = i == 5 ? 0 : eDevice::IO_READ | eDevice::IO_WRITE;
			probes[i] = new eProbe(&trace, char('0' + i), flags, word(0x100 * i), word(0x100 * i + 0x1FF),
								   0xF0, byte(i));
			devices.Register(i, probes[i]);
		}
		devices.BuildIoTables();
	}
};

TEST_F(DispatchFixture, UnansweredPortReadsFFAndOutGoesNowhere)
{
	EXPECT_EQ(0xFF, devices.In(0xF000, 0));
	devices.Out(0xF000, 0x12, 0);
	EXPECT_EQ("", trace);
}

TEST_F(DispatchFixture, EachDeviceSeesTheValueLeftBeforeIt)
{
	// Port 0x0350 is decoded by devices 2 and 3: 0xFF & 0xF0 | 2, then & 0xF0 | 3.
	EXPECT_EQ(0xF3, devices.In(0x0350, 0));
	EXPECT_EQ("23", trace);
	trace.clear();
	devices.Out(0x0350, 0x5A, 0);
	EXPECT_EQ("23", trace);
	EXPECT_EQ(0x5A, probes[2]->written);
	EXPECT_EQ(0x5A, probes[3]->written);
}

TEST_F(DispatchFixture, DeviceWithoutIoFlagsIsNeverAskedNorCalled)
{
	EXPECT_EQ(0, probes[5]->asked);
	devices.In(0x0550, 0);
	devices.Out(0x0550, 0, 0);
	// Port 0x0550 is also in device 4's range: only it answers, once per access.
	EXPECT_EQ("44", trace);
}

TEST_F(DispatchFixture, OnlyEightDevicesFitOneDirection)
{
	// Nine devices have flags: the ninth registered (index 9) is left out of both lists.
	EXPECT_EQ(0xFF, devices.In(0x0A50, 0));
	devices.Out(0x0A50, 0, 0);
	EXPECT_EQ("", trace);
}

struct PortCase
{
	word port;
	// With the disk interface's ROM out (128K mode, then 48K mode) and in.
	std::vector<int> readers, writers, readers_48k, writers_48k, readers_dos, writers_dos;
};

std::vector<int> Indices(eDazuzo& m, eDevice* const* list)
{
	std::vector<int> r;
	for(; *list; ++list)
		for(int i = 0; i < D_COUNT; ++i)
			if(m.Device(i) == *list)
				r.push_back(i);
	return r;
}

const std::vector<int> kSame = {-1};

// 0 ROM, 1 RAM, 2 ULA, 3 keyboard, 4 joystick, 5 mouse, 6 beeper, 7 AY, 8 disk, 9 tape,
// 10 TurboSound's second AY, 11 Covox. The disk interface's ports are its
// own while its ROM is in, and nobody's else.
const PortCase kPorts[] = {
	{0x00FE, {3, 9}, {2, 6}, kSame, kSame, kSame, kSame},
	{0x7FFD, {}, {0, 1, 2}, {}, {}, kSame, kSame},
	{0x7FFC, {3, 9}, {0, 1, 2, 6}, {3, 9}, {2, 6}, kSame, kSame},
	{0x00FD, {}, {0, 1, 2}, {}, {}, kSame, kSame},
	{0x001F, {4}, {}, kSame, kSame, {8}, {8}},
	{0xFEDF, {4}, {}, kSame, kSame, {8}, {8}},
	{0xFADF, {5}, {}, kSame, kSame, {8}, {8}},
	{0xFBDF, {5}, {}, kSame, kSame, {8}, {8}},
	{0xFFDF, {5}, {}, kSame, kSame, {8}, {8}},
	{0xFFFD, {7, 10}, {7, 10}, kSame, kSame, kSame, kSame},
	{0xBFFD, {}, {7, 10}, kSame, kSame, kSame, kSame},
	{0x00FB, {}, {11}, kSame, kSame, kSame, kSame},
	{0x7FFB, {}, {11}, kSame, kSame, kSame, kSame},
	{0xFFFB, {}, {11}, kSame, kSame, kSame, kSame},
	{0x00FA, {3, 9}, {2, 6}, kSame, kSame, kSame, kSame},
	{0x40FF, {2}, {}, kSame, kSame, {8}, {8}},
	{0x00FF, {2}, {}, kSame, kSame, {8}, {8}},
};

TEST(MachineDispatch, DevicesAnswerTheirPortsInIndexOrder)
{
	eDazuzo m;
	eRom& rom = *m.Get<eRom>();
	// 128K, 48K, 128K again, each with TR-DOS out and in; the 48K mode is
	// switched with TR-DOS in on the second round.
	for(int pass = 0; pass < 6; ++pass)
	{
		const bool m48 = pass / 2 == 1;
		const bool dos = pass & 1;
		if(!dos)
			rom.SetPage(eMemory::P_ROM_48);
		m.Mode48k(m48);
		if(dos)
			rom.SetPage(eMemory::P_ROM_DOS);
		for(const PortCase& c : kPorts)
		{
			const std::vector<int>* r = m48 && c.readers_48k != kSame ? &c.readers_48k : &c.readers;
			const std::vector<int>* w = m48 && c.writers_48k != kSame ? &c.writers_48k : &c.writers;
			if(dos && c.readers_dos != kSame)
				r = &c.readers_dos;
			if(dos && c.writers_dos != kSame)
				w = &c.writers_dos;
			EXPECT_EQ(*r, Indices(m, m.Devices().Readers(c.port))) << std::hex << c.port << " pass " << pass;
			EXPECT_EQ(*w, Indices(m, m.Devices().Writers(c.port))) << std::hex << c.port << " pass " << pass;
		}
	}
}

// With TR-DOS in, the disk interface's request port answers alone (the
// floating bus and the joystick are not asked); with it out, they answer.
TEST(MachineDispatch, DiskPortsFollowTheTrdosRom)
{
	eDazuzo m;
	eRom& rom = *m.Get<eRom>();
	m.Get<eKempstonJoy>()->OnKey('f', true);
	rom.SetPage(eMemory::P_ROM_48);
	EXPECT_EQ(0x10, m.Devices().In(0x001F, 0));
	EXPECT_EQ(0xFF, m.Devices().In(0x00FF, 0));   // border time: the idle bus
	rom.SetPage(eMemory::P_ROM_DOS);
	EXPECT_EQ(0xBF, m.Devices().In(0x00FF, 10));   // INTRQ, the unused bits set
	EXPECT_EQ(0x84, m.Devices().In(0x001F, 10));   // the status: no disk, head on track 0
	rom.SetPage(eMemory::P_ROM_128);
	EXPECT_EQ(0x10, m.Devices().In(0x001F, 20));
}

TEST(MachineDispatch, KeyboardThenTapeOnPortFE)
{
	eDazuzo m;
	// The keyboard forms 0xBF (bit 6 low); the tape, at rest with its signal
	// high, then sets bit 6.
	EXPECT_EQ(0xFF, m.Devices().In(0x00FE, 0));
	m.Get<eKeyboard>()->OnKey('Q', true, false, false);
	EXPECT_EQ(0xFE, m.Devices().In(0xFBFE, 0));
	EXPECT_EQ(0xFF, m.Devices().In(0xFDFE, 0));
	// Playing a tape: the signal drops at the start and the first pilot pulse
	// (2168 T-states) is low: the keyboard's 0xBF comes through unchanged.
	const byte tap[] = {0x02, 0x00, 0xFF, 0x00};
	m.Get<eKeyboard>()->Reset();
	ASSERT_TRUE(m.Get<eTape>()->OpenImage("tap", tap, sizeof(tap)));
	m.Get<eTape>()->StartTape();
	EXPECT_EQ(0xBF, m.Devices().In(0x00FE, 100));
	EXPECT_EQ(0xFF, m.Devices().In(0x00FE, 3000));
	// Nobody decodes 0x00FD for reading.
	EXPECT_EQ(0xFF, m.Devices().In(0x00FD, 0));
}

} // namespace
