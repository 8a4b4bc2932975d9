// Protects the SZX snapshot: what we write reads back with the same
// registers, memory, paging, border and AY; what no SZX can hold is started
// afresh; foreign machines and damaged files are refused.
#include <gtest/gtest.h>

#include <vector>

#include "machine/snapshot.h"
#include "tests/machine/szx_fixture.h"

namespace
{
// Takes a prepared machine from the SZX fixture, turns it into file bytes and loads those bytes
// into a second, newly built machine, so that a match must have come through the file. The refusal
// cases start from the same good bytes and change one place at a time or cut the length.
typedef std::vector<byte> eBytes;

eBytes Szx(eDazuzo& m)
{
	eBytes out;
	// EXPECT, because ASSERT returns without a value and cannot be used in a function that returns
	// bytes.
	EXPECT_GT(xSnapshot::BuildSzx(m, out), 0u);
	return out;
}

TEST(SzxSnapshot, WhatWeWriteReadsBack)
{
	std::unique_ptr<eDazuzo> a = xSzxFixture::Machine();
	const eBytes file = Szx(*a);
	ASSERT_EQ(0, memcmp(file.data(), "ZXST\x01\x04\x07", 7)) << "1.4, Pentagon 128";
	std::unique_ptr<eDazuzo> b(new eDazuzo);
	ASSERT_TRUE(b->LoadSnapshot("szx", file.data(), file.size()));
	const eZ80& x = *a->CPU();
	const eZ80& y = *b->CPU();
	const word xs[] = { x.af, x.bc, x.de, x.hl, x.alt_af, x.alt_bc, x.alt_de, x.alt_hl, x.ix, x.iy, x.sp, x.pc, x.memptr };
	const word ys[] = { y.af, y.bc, y.de, y.hl, y.alt_af, y.alt_bc, y.alt_de, y.alt_hl, y.ix, y.iy, y.sp, y.pc, y.memptr };
	for(int i = 0; i < 13; ++i)
		EXPECT_EQ(xs[i], ys[i]) << "register pair " << i;
	EXPECT_EQ(y.i, x.i);
	EXPECT_EQ(y.R(), x.R());
	// Literal values instead of x's, so a fixture that lost these settings fails too.
	EXPECT_EQ(y.iff1, 1);
	EXPECT_EQ(y.iff2, 1);
	EXPECT_EQ(y.im, 2);
	EXPECT_EQ(y.T(), 11);
	EXPECT_EQ(y.halted, 0);
	EXPECT_EQ(0, memcmp(a->Memory()->Get(eMemory::P_RAM0), b->Memory()->Get(eMemory::P_RAM0),
		eMemory::RAM_PAGES_128K * eMemory::PAGE_SIZE));
	EXPECT_EQ(b->Memory()->PageOf(3), eMemory::P_RAM0 + 3);
	EXPECT_FALSE(b->Get<eUla>()->ScreenNormal());
	EXPECT_EQ(b->Get<eRom>()->Page(), eMemory::P_ROM_48);
	EXPECT_EQ(b->Get<eUla>()->Border(), 5);
	for(int r = 0; r < eAY::REGISTER_COUNT; ++r)
		EXPECT_EQ(b->Get<eAY>()->Register(r), a->Get<eAY>()->Register(r)) << "AY register " << r;
	EXPECT_EQ(b->Get<eAY>()->Selected(), 7);
}

TEST(SzxSnapshot, HaltEiAndTheDiskRomTravel)
{
	std::unique_ptr<eDazuzo> a = xSzxFixture::Machine();
	a->CPU()->halted = 1;
	a->CPU()->ei_tact = a->CPU()->t;
	a->Get<eRom>()->SetPage(eMemory::P_ROM_DOS);
	const eBytes file = Szx(*a);
	std::unique_ptr<eDazuzo> b(new eDazuzo);
	ASSERT_TRUE(b->LoadSnapshot("szx", file.data(), file.size()));
	EXPECT_EQ(b->CPU()->halted, 1);
	// Compared with b's own counter: the relation between the two has to survive, whatever the
	// absolute tact.
	EXPECT_EQ(b->CPU()->ei_tact, b->CPU()->t);
	EXPECT_EQ(b->Get<eRom>()->Page(), eMemory::P_ROM_DOS);
}

TEST(SzxSnapshot, FortyEightKHoldsThreeBanks)
{
	std::unique_ptr<eDazuzo> a = xSzxFixture::Machine();
	a->Mode48k(true);
	const eBytes file = Szx(*a);
	EXPECT_EQ(file[6], 1) << "48K";
	std::unique_ptr<eDazuzo> b(new eDazuzo);
	ASSERT_TRUE(b->LoadSnapshot("szx", file.data(), file.size()));
	// The banks a 48K machine sees, in address order from 0x4000.
	for(int bank : { 5, 2, 0 })
		EXPECT_EQ(0, memcmp(a->Memory()->Get(eMemory::P_RAM0 + bank), b->Memory()->Get(eMemory::P_RAM0 + bank), eMemory::PAGE_SIZE)) << bank;
	EXPECT_EQ(b->Memory()->PageOf(3), eMemory::P_RAM0 + 0);
	EXPECT_EQ(b->Get<eRom>()->Page(), eMemory::P_ROM_48);
}

TEST(SzxSnapshot, ForeignAndDamagedFilesAreRefused)
{
	std::unique_ptr<eDazuzo> a = xSzxFixture::Machine();
	const eBytes good = Szx(*a);
	std::unique_ptr<eDazuzo> b(new eDazuzo);
	struct eCase
	{
		const char* what;
		size_t at;
		byte value;
	};
	// Offsets 0, 4 and 6 lie in the 8-byte file header; 12 is the low byte of the first block's
	// length, after its four-letter tag.
	const eCase cases[] = {
		{ "magic", 0, 'Y' },
		{ "major version", 4, 2 },
		{ "a +3", 6, 5 },
		{ "a 16K machine", 6, 0 },
		{ "a block length past the end", 12, 0xFF },
	};
	for(const eCase& c : cases)
	{
		eBytes bad = good;
		bad[c.at] = c.value;
		EXPECT_FALSE(b->LoadSnapshot("szx", bad.data(), bad.size())) << c.what;
	}
	// 7 is one byte short of the file header, and the last length cuts the final block by one
	// byte.
	for(size_t n : { size_t(0), size_t(7), size_t(20), good.size() - 1 })
		EXPECT_FALSE(b->LoadSnapshot("szx", good.data(), n)) << n;
	// A page number the machine does not have, and a page that expands wrong.
	size_t ramp = 8;
	// Each block is a four-letter tag, a little-endian length and the data, so the step is 8 plus
	// the length.
	while(ramp + 8 <= good.size() && memcmp(&good[ramp], "RAMP", 4))
		ramp += 8 + (good[ramp + 4] | (good[ramp + 5] << 8) | (good[ramp + 6] << 16));
	// A walk that found no RAMP ends with ramp + 8 past the size, so this stops the test before
	// the indexing below.
	ASSERT_LT(ramp + 10, good.size());
	eBytes bad = good;
	// The block's data starts at 8 with two flag bytes, then the page number; 0 to 7 exist.
	bad[ramp + 10] = 8;
	EXPECT_FALSE(b->LoadSnapshot("szx", bad.data(), bad.size())) << "page 8 of a 128K machine";
	bad = good;
	// The stored page begins at 11, so this is its fourth byte.
	bad[ramp + 14] ^= 0xFF;
	EXPECT_FALSE(b->LoadSnapshot("szx", bad.data(), bad.size())) << "a damaged page";
	// A block we do not know is passed over.
	eBytes extra = good;
	const byte block[] = { 'X', 'Y', 'Z', 'W', 2, 0, 0, 0, 1, 2 };
	extra.insert(extra.end(), block, block + sizeof(block));
	EXPECT_TRUE(b->LoadSnapshot("szx", extra.data(), extra.size()));
}
}
