// The paging port's lock: bit 5 of a value the port takes locks it until
// reset, and the ROM, the RAM and the ULA all ignore a locked write alike.
#include "core/memory.h"
#include "core/ram.h"
#include "core/rom.h"
#include "core/ula.h"
#include "machine/dazuzo.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct eWrite
{
	word port;
	byte value;
};

// A machine with the 128K editor / 48K BASIC pair of ROMs in, as the 128K
// menu leaves it, bank 0 paged, the normal screen and a black border.
struct LockFixture : ::testing::Test
{
	eDazuzo m;
	void SetUp() override
	{
		m.Reset();
		m.Get<eRom>()->SetPage(eMemory::P_ROM_128);
		m.Devices().Out(0x00FE, 0x00, 0);
	}
	int Rom() const { return m.Get<eRom>()->Page(); }
	int Bank() const { return m.Memory()->PageOf(3) - eMemory::P_RAM0; }
	bool Shadow() const { return !m.Get<eUla>()->ScreenNormal(); }
	void Out(const std::vector<eWrite>& writes)
	{
		int tact = 100;
		for(const eWrite& w : writes)
			m.Devices().Out(w.port, w.value, tact += 12);
	}
};

TEST_F(LockFixture, ALockedWriteChangesNeitherRomNorBankNorScreen)
{
	struct Case
	{
		const char* name;
		std::vector<eWrite> writes;
		int rom, bank;
		bool shadow, locked;
		byte border;
	};
	const Case cases[] = {
		{ "the locking write itself acts on all three", { { 0x7FFD, 0x3F } }, eMemory::P_ROM_48, 7, true, true, 0 },
		{ "48K BASIC and bank 0 locked, then bank 7 and the 128K editor", { { 0x7FFD, 0x30 }, { 0x7FFD, 0x07 } },
			eMemory::P_ROM_48, 0, false, true, 0 },
		{ "any port with A15 = 0 and A1 = 0 is the locked port", { { 0x7FFD, 0x20 }, { 0x00FD, 0x1F } },
			eMemory::P_ROM_128, 0, false, true, 0 },
		{ "bank 3 and the shadow screen stay through a lower port", { { 0x7FFD, 0x2B }, { 0x3FFC, 0x10 } },
			eMemory::P_ROM_128, 3, true, true, 0 },
		{ "a locked port that is also the ULA's still sets the border", { { 0x7FFD, 0x30 }, { 0x7FFC, 0x0A } },
			eMemory::P_ROM_48, 0, false, true, 2 },
		{ "a second locking write is ignored too", { { 0x7FFD, 0x21 }, { 0x7FFD, 0x3E } },
			eMemory::P_ROM_128, 1, false, true, 0 },
		{ "without bit 5 every write pages", { { 0x7FFD, 0x1F }, { 0x7FFD, 0x03 } },
			eMemory::P_ROM_128, 3, false, false, 0 },
		{ "bit 5 on a port the paging does not decode locks nothing", { { 0xFFFD, 0x20 }, { 0x7FFF, 0x20 }, { 0x7FFD, 0x15 } },
			eMemory::P_ROM_48, 5, false, false, 0 },
	};
	for(const Case& c : cases)
	{
		SetUp();
		Out(c.writes);
		EXPECT_EQ(c.rom, Rom()) << c.name;
		EXPECT_EQ(c.bank, Bank()) << c.name;
		EXPECT_EQ(c.shadow, Shadow()) << c.name;
		EXPECT_EQ(c.locked, m.PagingLocked()) << c.name;
		EXPECT_EQ(c.locked, m.Get<eRom>()->PagingLocked()) << c.name;
		EXPECT_EQ(c.locked, m.Get<eUla>()->PagingLocked()) << c.name;
		EXPECT_EQ(c.border, m.Get<eUla>()->Border()) << c.name;
	}
}

// While TR-DOS is in, a write only chooses the ROM it hands back to: a
// locked write does not change that choice either.
TEST_F(LockFixture, TrdosHandsBackToTheRomOfTheLockingWrite)
{
	struct Case { byte lock; byte later; int back; };
	const Case cases[] = {
		{ 0x20, 0x10, eMemory::P_ROM_128 },
		{ 0x30, 0x00, eMemory::P_ROM_48 },
		{ 0x00, 0x10, eMemory::P_ROM_48 },
	};
	for(const Case& c : cases)
	{
		SetUp();
		eRom* rom = m.Get<eRom>();
		rom->SetPage(eMemory::P_ROM_48);
		rom->CheckDosSwitch(0x3D00);
		ASSERT_EQ(eMemory::P_ROM_DOS, rom->Page());
		Out({ { 0x7FFD, c.lock }, { 0x7FFD, c.later } });
		EXPECT_EQ(eMemory::P_ROM_DOS, rom->Page()) << int(c.lock);
		rom->CheckDosSwitch(0x8000);
		EXPECT_EQ(c.back, rom->Page()) << int(c.lock) << " then " << int(c.later);
	}
}

// Reset opens the port again, with 128K and with 512K of RAM, where bank
// bits 3 and 4 (value bits 6 and 7) are locked with the rest.
TEST_F(LockFixture, ResetClearsTheLockWithEitherMemorySize)
{
	struct Case { bool memory_512k; byte lock; int locked_bank; byte later; int later_bank; };
	const Case cases[] = {
		{ false, 0x26, 6, 0x01, 1 },
		{ false, 0xE5, 5, 0x43, 3 },
		{ true, 0xE5, 29, 0x43, 11 },
		{ true, 0x7F, 15, 0x80, 16 },
	};
	for(const Case& c : cases)
	{
		m.Memory512k(c.memory_512k);
		SetUp();
		Out({ { 0x7FFD, c.lock }, { 0x7FFD, c.later } });
		EXPECT_EQ(c.locked_bank, Bank()) << int(c.lock);
		EXPECT_TRUE(m.PagingLocked());
		m.Reset();
		EXPECT_FALSE(m.PagingLocked());
		EXPECT_FALSE(m.Get<eRom>()->PagingLocked());
		EXPECT_FALSE(m.Get<eUla>()->PagingLocked());
		EXPECT_EQ(0, Bank());
		Out({ { 0x7FFD, c.later } });
		EXPECT_EQ(c.later_bank, Bank()) << int(c.later);
	}
}

// In 48K mode nothing answers the paging port: a value with bit 5 neither
// pages nor locks, and the port works as before once 128K mode is back.
TEST_F(LockFixture, In48kModeBit5LocksNothing)
{
	m.Mode48k(true);
	Out({ { 0x7FFD, 0x2C } });
	EXPECT_FALSE(m.PagingLocked());
	EXPECT_EQ(0, Bank());
	EXPECT_FALSE(Shadow());
	m.Mode48k(false);
	Out({ { 0x7FFD, 0x0C } });
	EXPECT_EQ(4, Bank());
	EXPECT_TRUE(Shadow());
}

} // namespace
