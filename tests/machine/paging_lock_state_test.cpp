// Protects the paging port's lock across everything that moves a machine:
// snapshot loads take it from the stored paging value, snapshot saves keep
// it in bit 5, the machine's own state and rewind carry it exactly, and a
// state from before the lock loads unlocked.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/memory.h"
#include "core/ram.h"
#include "core/rom.h"
#include "core/ula.h"
#include "machine/dazuzo.h"
#include "machine/rewind.h"
#include "machine/snapshot.h"
#include "tests/machine/snapshot_fixtures.h"
#include "tests/machine/state_sections.h"
#include "z80/z80.h"

namespace
{
typedef std::vector<byte> eBytes;
using namespace xSnapshotFixture;
using xStateSections::Section;
using xStateSections::Without;

const byte kLock = 0x20;
const size_t kSnaPaging = xSnapshot::SNA_48K_SIZE + 2;   // after PC

int Bank(const eDazuzo& m)
{
	return m.Memory()->PageOf(3) - eMemory::P_RAM0;
}

// A 128K machine in the 128K editor with the given paging value written.
std::unique_ptr<eDazuzo> Paged(byte value, bool memory_512k = false)
{
	std::unique_ptr<eDazuzo> m(new eDazuzo);
	m->Memory512k(memory_512k);
	m->Get<eRom>()->SetPage(eMemory::P_ROM_128);
	m->Devices().Out(0x7FFD, value, 0);
	return m;
}

eBytes Sna(eDazuzo& m)
{
	eBytes out(xSnapshot::SNA_BUFFER_SIZE);
	out.resize(xSnapshot::BuildSna(m, out.data()));
	return out;
}

eBytes Szx(eDazuzo& m)
{
	eBytes out;
	EXPECT_GT(xSnapshot::BuildSzx(m, out), 0u);
	return out;
}

// The offset of the first byte of an SZX block's data, or 0.
size_t SzxBlock(const eBytes& f, const char* id)
{
	for(size_t at = 8; at + 8 <= f.size();)
	{
		const size_t length = size_t(f[at + 4] | (f[at + 5] << 8) | (f[at + 6] << 16) | (f[at + 7] << 24));
		if(!memcmp(&f[at], id, 4))
			return at + 8;
		at += 8 + length;
	}
	return 0;
}

// A 128K Z80 file (version 3) of eight recognisable banks and the paging value.
eBytes Z80File(byte paging)
{
	eBytes f = Z80Header(0, 0);
	Append(f, Extension(54, 0x6000, 4, paging));
	for(int n = 0; n < 8; ++n)
	{
		const eBytes bank = BankImage(n);
		AppendBlock(f, 3 + n, bank.data(), false);
	}
	return f;
}

TEST(PagingLockSnapshot, AStoredBit5LocksTheLoadedMachine)
{
	struct Case { const char* type; byte paging; };
	const Case cases[] = {
		{ "sna", 0x03 }, { "sna", 0x23 }, { "sna", 0x3E },
		{ "z80", 0x04 }, { "z80", 0x24 }, { "z80", 0x39 },
		{ "szx", 0x06 }, { "szx", 0x26 }, { "szx", 0x2D },
	};
	for(const Case& c : cases)
	{
		const std::string type = c.type;
		eBytes file;
		if(type == "z80")
			file = Z80File(c.paging);
		else
		{
			// Saved from an open machine with the value's bank, screen and
			// ROM, then bit 5 set in the file as a locked machine has it.
			std::unique_ptr<eDazuzo> a = Paged(byte(c.paging & ~kLock));
			file = type == "sna" ? Sna(*a) : Szx(*a);
			const size_t at = type == "sna" ? kSnaPaging : SzxBlock(file, "SPCR") + 1;
			ASSERT_GT(at, 1u);
			ASSERT_EQ(c.paging & ~kLock, file[at]) << type;
			file[at] = c.paging;
		}
		eDazuzo m;
		ASSERT_TRUE(m.LoadSnapshot(c.type, file.data(), file.size())) << type;
		const bool locked = c.paging & kLock;
		EXPECT_EQ(locked, m.PagingLocked()) << type << " " << int(c.paging);
		EXPECT_EQ(c.paging & 7, Bank(m)) << type << " " << int(c.paging);
		EXPECT_EQ(!(c.paging & 8), m.Get<eUla>()->ScreenNormal()) << type << " " << int(c.paging);
		const int rom = (c.paging & 0x10) ? eMemory::P_ROM_48 : eMemory::P_ROM_128;
		EXPECT_EQ(rom, m.Get<eRom>()->Page()) << type << " " << int(c.paging);
		// The program goes on with bank 7 and the other screen and ROM asked for.
		m.Devices().Out(0x7FFD, byte((c.paging ^ 0x18) & ~kLock) | 7, 0);
		EXPECT_EQ(locked ? c.paging & 7 : 7, Bank(m)) << type << " " << int(c.paging);
		EXPECT_EQ(locked == !(c.paging & 8), m.Get<eUla>()->ScreenNormal()) << type << " " << int(c.paging);
		EXPECT_EQ(locked ? rom : (rom ^ 1), m.Get<eRom>()->Page()) << type << " " << int(c.paging);
	}
}

// A locked machine saves bit 5 in the paging value; an open one does not.
TEST(PagingLockSnapshot, SavingALockedMachineKeepsBit5)
{
	struct Case { byte value; bool memory_512k; };
	const Case cases[] = { { 0x35, false }, { 0x15, false }, { 0x2A, false }, { 0xE2, true }, { 0x62, true } };
	for(const Case& c : cases)
	{
		std::unique_ptr<eDazuzo> a = Paged(c.value, c.memory_512k);
		const eBytes sna = Sna(*a);
		const eBytes szx = Szx(*a);
		const size_t spcr = SzxBlock(szx, "SPCR");
		ASSERT_GT(spcr, 0u);
		EXPECT_EQ(c.value, sna[kSnaPaging]) << int(c.value);
		EXPECT_EQ(c.value, szx[spcr + 1]) << int(c.value);
		for(const char* type : { "sna", "szx" })
		{
			const eBytes& file = std::string(type) == "sna" ? sna : szx;
			eDazuzo b;
			b.Memory512k(c.memory_512k);
			ASSERT_TRUE(b.LoadSnapshot(type, file.data(), file.size())) << type;
			EXPECT_EQ(a->PagingLocked(), b.PagingLocked()) << type << " " << int(c.value);
			EXPECT_EQ(Bank(*a), Bank(b)) << type << " " << int(c.value);
		}
	}
}

eBytes State(const eDazuzo& m)
{
	eBytes s(m.StateSize());
	EXPECT_TRUE(m.SaveState(s.data(), s.size()));
	return s;
}

TEST(PagingLockState, TheLockTravelsBothWays)
{
	struct Case { bool from_locked; bool to_locked; };
	const Case cases[] = { { true, false }, { false, true }, { true, true }, { false, false } };
	for(const Case& c : cases)
	{
		std::unique_ptr<eDazuzo> a = Paged(c.from_locked ? 0x33 : 0x13);
		std::unique_ptr<eDazuzo> b = Paged(c.to_locked ? 0x26 : 0x06);
		const eBytes state = State(*a);
		ASSERT_TRUE(b->LoadState(state.data(), state.size()));
		EXPECT_EQ(c.from_locked, b->PagingLocked());
		EXPECT_EQ(c.from_locked, b->Get<eRom>()->PagingLocked());
		EXPECT_EQ(c.from_locked, b->Get<eUla>()->PagingLocked());
		b->Devices().Out(0x7FFD, 0x0F, 0);
		EXPECT_EQ(c.from_locked ? 3 : 7, Bank(*b));
		EXPECT_EQ(c.from_locked, b->Get<eUla>()->ScreenNormal());
		EXPECT_EQ(c.from_locked ? eMemory::P_ROM_48 : eMemory::P_ROM_128, b->Get<eRom>()->Page());
	}
}

// A state from before the lock was kept: the machine that wrote it had
// none, so it goes on unlocked whatever the machine loading it had.
TEST(PagingLockState, AStateWithoutTheLockLoadsUnlocked)
{
	std::unique_ptr<eDazuzo> a = Paged(0x13);
	const eBytes full = State(*a);
	const eBytes old = Without(full, { "LOCK" });
	ASSERT_LT(old.size(), full.size());
	std::unique_ptr<eDazuzo> b = Paged(0x21);
	ASSERT_TRUE(b->LoadState(old.data(), old.size()));
	EXPECT_FALSE(b->PagingLocked());
	EXPECT_EQ(3, Bank(*b));
	b->Devices().Out(0x7FFD, 0x17, 0);
	EXPECT_EQ(7, Bank(*b));
	EXPECT_EQ(State(*Paged(0x17)), State(*b));
}

TEST(PagingLockState, ALockValueOtherThanZeroOrOneIsRefused)
{
	std::unique_ptr<eDazuzo> a = Paged(0x33);
	eBytes state = State(*a);
	const size_t at = Section(state, "LOCK");
	ASSERT_GT(at, 0u);
	ASSERT_EQ(1, state[at]);
	state[at] = 2;
	std::unique_ptr<eDazuzo> b = Paged(0x05);
	const eBytes before = State(*b);
	EXPECT_FALSE(b->LoadState(state.data(), state.size()));
	EXPECT_EQ(before, State(*b));
}

// Rewind puts the lock back with the rest: a machine stepped back to before
// a reset is locked again, and one stepped back to before the lock is open.
TEST(PagingLockState, RewindPutsTheLockBack)
{
	std::unique_ptr<eDazuzo> m = Paged(0x04);
	// Interrupts off and a loop on itself in bank 2: nothing pages but the test.
	m->Memory()->Write(0x8000, 0x18);
	m->Memory()->Write(0x8001, 0xFE);
	m->CPU()->pc = 0x8000;
	m->CPU()->iff1 = m->CPU()->iff2 = 0;
	eRewind rewind(eRewind::DEFAULT_BUDGET, 1);
	for(int f = 0; f < 5; ++f)
	{
		m->Update();
		rewind.Frame(*m);
	}
	m->Devices().Out(0x7FFD, 0x31, 0);
	ASSERT_TRUE(m->PagingLocked());
	for(int f = 0; f < 5; ++f)
	{
		m->Update();
		rewind.Frame(*m);
	}
	m->Reset();
	ASSERT_FALSE(m->PagingLocked());
	ASSERT_TRUE(rewind.StepBack(*m, 1));
	EXPECT_TRUE(m->PagingLocked());
	EXPECT_EQ(1, Bank(*m));
	ASSERT_TRUE(rewind.StepBack(*m, 6));
	EXPECT_FALSE(m->PagingLocked());
	EXPECT_EQ(4, Bank(*m));
}

}//namespace
