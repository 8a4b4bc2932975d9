// Memory paging: the ROM and RAM windows, the paging port and the TR-DOS switch.
#include "core/memory.h"
#include "core/ram.h"
#include "core/rom.h"

#include <gtest/gtest.h>

namespace {

struct PagingFixture : ::testing::Test
{
	eMemory memory;
	eRom rom{&memory};
	eRam ram{&memory};
	void SetUp() override
	{
		rom.Init();
		ram.Init();
		rom.Reset();
		ram.Reset();
	}
};

TEST_F(PagingFixture, ResetMapIn128kAnd48kMode)
{
	EXPECT_EQ(eMemory::P_ROM_SYS, memory.PageOf(0));
	EXPECT_EQ(eMemory::P_RAM0 + 5, memory.PageOf(1));
	EXPECT_EQ(eMemory::P_RAM0 + 2, memory.PageOf(2));
	EXPECT_EQ(eMemory::P_RAM0 + 0, memory.PageOf(3));
	rom.Mode48k(true);
	rom.Reset();
	EXPECT_EQ(eMemory::P_ROM_48, memory.PageOf(0));
	EXPECT_EQ(eMemory::P_ROM_48, rom.Page());
}

TEST_F(PagingFixture, RomBit4ChoosesWithinThePair)
{
	// TR-DOS (3) stays in whatever the value; bit 4 then only chooses the
	// ROM it hands back to when code runs in RAM.
	struct Case { int from; byte value; int to; int dos_return; };
	const Case cases[] = {
		{2, 0x10, 3, 1}, {2, 0x00, 2, 1}, {3, 0x00, 3, 0}, {3, 0x10, 3, 1},
		{1, 0x00, 0, 1}, {0, 0x10, 1, 1}, {1, 0x10, 1, 1}, {0, 0xEF, 0, 1},
	};
	for(const Case& c : cases)
	{
		rom.SetPage(c.from);
		rom.IoWrite(0x7FFD, c.value, 0);
		EXPECT_EQ(c.to, rom.Page()) << c.from << " " << int(c.value);
		EXPECT_EQ(c.to, memory.PageOf(0));
		EXPECT_EQ(c.dos_return, rom.DosReturn()) << c.from << " " << int(c.value);
	}
}

TEST_F(PagingFixture, RamBankFromBits0To2AndBit5Locks)
{
	const byte values[] = {0x27, 0x00, 0x05, 0x3B, 0xFE};
	for(byte v : values)
	{
		// From another page, so that each value has something to change.
		ram.Reset();
		ram.IoWrite(0x7FFD, byte(~v & 7), 0);
		ram.IoWrite(0x7FFD, v, 0);
		EXPECT_EQ(eMemory::P_RAM0 + (v & 7), memory.PageOf(3)) << int(v);
		// The value that sets bit 5 pages, then locks the port until reset.
		const bool locked = v & 0x20;
		EXPECT_EQ(locked, ram.PagingLocked()) << int(v);
		ram.IoWrite(0x7FFD, byte(~v & 7), 0);
		EXPECT_EQ(eMemory::P_RAM0 + (locked ? v & 7 : ~v & 7), memory.PageOf(3)) << int(v);
	}
	// The screen window and the middle window never move.
	EXPECT_EQ(eMemory::P_RAM0 + 5, memory.PageOf(1));
	EXPECT_EQ(eMemory::P_RAM0 + 2, memory.PageOf(2));
}

// The paging port value that selects RAM page n with 512K: bits 0-2 and 6-7.
byte Value512k(int n)
{
	return byte((n & 7) | (n & 0x18) << 3);
}

TEST_F(PagingFixture, With512kEveryOneOf32PagesHoldsItsOwnData)
{
	ram.Memory512k(true);
	// Write a different byte pattern into each page through window 3, then
	// page each one in again and read it back: no two pages may alias.
	for(int n = 0; n < eMemory::RAM_PAGES; ++n)
	{
		ram.IoWrite(0x7FFD, Value512k(n), 0);
		ASSERT_EQ(eMemory::P_RAM0 + n, memory.PageOf(3)) << n;
		for(int a = 0; a < eMemory::PAGE_SIZE; a += 0x3FF)
			memory.Write(word(0xC000 + a), byte(n * 7 + a));
	}
	for(int n = eMemory::RAM_PAGES - 1; n >= 0; --n)
	{
		ram.IoWrite(0x7FFD, Value512k(n), 0);
		for(int a = 0; a < eMemory::PAGE_SIZE; a += 0x3FF)
			ASSERT_EQ(byte(n * 7 + a), memory.Read(word(0xC000 + a))) << "page " << n << " offset " << a;
	}
	// Bit 5 locks, as with 128K: the value that sets it pages all five bank
	// bits, a following OUT pages nothing until reset.
	ram.IoWrite(0x7FFD, 0x20 | Value512k(30), 0);
	EXPECT_EQ(eMemory::P_RAM0 + 30, memory.PageOf(3));
	ram.IoWrite(0x7FFD, Value512k(9), 0);
	EXPECT_EQ(eMemory::P_RAM0 + 30, memory.PageOf(3));
	ram.Reset();
	ram.IoWrite(0x7FFD, Value512k(9), 0);
	EXPECT_EQ(eMemory::P_RAM0 + 9, memory.PageOf(3));
	// The screen window and the middle window never move.
	EXPECT_EQ(eMemory::P_RAM0 + 5, memory.PageOf(1));
	EXPECT_EQ(eMemory::P_RAM0 + 2, memory.PageOf(2));
}

TEST_F(PagingFixture, With128kBits6And7AreIgnoredAndLeaving512kFoldsThePage)
{
	struct Case { byte value; int page128; int page512; };
	const Case cases[] = { {0x40, 0, 8}, {0x80, 0, 16}, {0xC7, 7, 31}, {0x5D, 5, 13}, {0x3A, 2, 2} };
	for(const Case& c : cases)
	{
		ram.Memory512k(false);
		ram.IoWrite(0x7FFD, c.value, 0);
		EXPECT_EQ(eMemory::P_RAM0 + c.page128, memory.PageOf(3)) << int(c.value);
		ram.Memory512k(true);
		ram.IoWrite(0x7FFD, c.value, 0);
		EXPECT_EQ(eMemory::P_RAM0 + c.page512, memory.PageOf(3)) << int(c.value);
		// Back to 128K with a page past 7 in: the low three bits name the page.
		ram.Memory512k(false);
		EXPECT_EQ(eMemory::P_RAM0 + c.page128, memory.PageOf(3)) << int(c.value);
	}
}

TEST_F(PagingFixture, WritesBelow4000AreDroppedWhateverRomIsIn)
{
	for(int page = 0; page < 4; ++page)
	{
		rom.SetPage(page);
		const byte before = memory.Read(0x1234);
		memory.Write(0x1234, byte(before ^ 0xFF));
		EXPECT_EQ(before, memory.Read(0x1234)) << page;
		EXPECT_EQ(nullptr, memory.write[0]);
	}
	memory.Write(0xC000, 0x42);
	EXPECT_EQ(0x42, memory.Get(eMemory::P_RAM0)[0]);
}

TEST_F(PagingFixture, PortDecodeA15AndA1LowUnlessIn48kMode)
{
	struct Case { word port; bool answers; };
	const Case cases[] = {{0x7FFD, true}, {0x7FFC, true}, {0x00FD, true}, {0xFFFD, false}, {0x7FFF, false}, {0xBFFD, false}};
	for(const Case& c : cases)
	{
		EXPECT_EQ(c.answers, rom.HandlesWrite(c.port)) << std::hex << c.port;
		EXPECT_EQ(c.answers, ram.HandlesWrite(c.port)) << std::hex << c.port;
	}
	rom.Mode48k(true);
	ram.Mode48k(true);
	EXPECT_FALSE(rom.HandlesWrite(0x7FFD));
	EXPECT_FALSE(ram.HandlesWrite(0x7FFD));
}

TEST_F(PagingFixture, DosSwitchBeforeOpcodeFetch)
{
	struct Case { int page; word pc; int to; };
	const Case cases[] = {
		{1, 0x3D00, 3}, {1, 0x3D2F, 3}, {1, 0x3DFF, 3}, {1, 0x3E00, 1}, {1, 0x3CFF, 1},
		{0, 0x3D00, 0}, {2, 0x3D00, 2},
		{3, 0x3FFF, 3}, {3, 0x4000, 1}, {3, 0x8000, 1}, {2, 0x8000, 2},
	};
	for(const Case& c : cases)
	{
		rom.SetPage(c.page);
		rom.CheckDosSwitch(c.pc);
		EXPECT_EQ(c.to, rom.Page()) << c.page << " " << std::hex << c.pc;
		EXPECT_EQ(c.to, memory.PageOf(0));
	}
}

// The opcode fetch's view traps exactly where the ROM switch acts, and
// everywhere else shows what the windows hold, through any paging.
TEST_F(PagingFixture, FetchViewTrapsWhereTheRomSwitches)
{
	// Each ROM page in turn, then RAM banks paged in with it.
	const byte banks[] = {0x00, 0x03, 0x07};
	eMemory probe_memory;
	eRom probe{&probe_memory};
	for(int page = 0; page < 4; ++page)
	{
		for(byte bank : banks)
		{
			rom.SetPage(page);
			ram.IoWrite(0x7FFD, bank, 0);
			memory.Get(eMemory::P_RAM0 + bank)[0x1234] = byte(0x40 + bank);
			for(int b = 0; b < eMemory::BLOCKS; ++b)
			{
				const word addr = word(b * eMemory::BLOCK_SIZE);
				probe.SetPage(page);
				probe.CheckDosSwitch(addr);
				const bool switches = probe.Page() != page;
				ASSERT_EQ(switches, memory.code[b] == nullptr) << page << " " << std::hex << addr;
				if(!switches)
				{
					for(int i : {0, 0x34, 0xFF})
						ASSERT_EQ(memory.Read(word(addr + i)), memory.code[b][addr + i]) << page << " " << std::hex << addr + i;
				}
			}
			EXPECT_EQ(byte(0x40 + bank), page == 3 ? memory.Read(0xD234) : memory.code[0xD2][0xD234]);
		}
	}
	// A state may put a ROM page into a RAM window: a page that lies less
	// far into memory than the window's start gets no view (the CPU then
	// fetches through read[]); one that lies far enough gets one.
	rom.SetPage(eMemory::P_ROM_128);
	memory.Select(3, eMemory::P_ROM_SYS);
	EXPECT_EQ(nullptr, memory.code[0xC0]);
	EXPECT_EQ(nullptr, memory.code[0xFF]);
	memory.Select(2, eMemory::P_ROM_SYS);
	ASSERT_NE(nullptr, memory.code[0x80]);
	EXPECT_EQ(memory.Get(eMemory::P_ROM_SYS)[0x123], memory.code[0x81][0x8123]);
	EXPECT_EQ(memory.Read(0x8123), memory.code[0x81][0x8123]);
}

TEST_F(PagingFixture, PageOfUnknownPointerIsMinusOne)
{
	memory.read[2] = memory.Get(3) + 1;
	EXPECT_EQ(-1, memory.PageOf(2));
}

} // namespace
