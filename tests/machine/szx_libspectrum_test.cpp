// Checks our SZX against another reader and writer of the format: the file
// we write read there gives the same registers, paging, border, AY and RAM,
// and a file written there loads here with the same.
#include <gtest/gtest.h>

#include <vector>

#include "machine/snapshot.h"
#include "tests/machine/szx_fixture.h"

#ifdef VANTOR_LIBSPECTRUM
#include <libspectrum.h>
#endif

namespace
{
#ifdef VANTOR_LIBSPECTRUM
// Exchanges SZX snapshots with libspectrum in both directions. One test saves the fixture machine
// with BuildSzx and compares what libspectrum reads from it with the machine itself; the other
// fills a libspectrum snapshot through its setters, has the library write it, and loads the bytes
// with LoadSnapshot. The library is initialised before each test, and the snapshot objects belong
// to the test that allocates them. A build without VANTOR_LIBSPECTRUM compiles a single skipped
// test instead.
struct SzxLibspectrum : ::testing::Test
{
	void SetUp() override { ASSERT_EQ(libspectrum_init(), LIBSPECTRUM_ERROR_NONE); }
};

TEST_F(SzxLibspectrum, OurFileReadsThereTheSame)
{
	std::unique_ptr<eDazuzo> a = xSzxFixture::Machine();
	std::vector<byte> file;
	ASSERT_GT(xSnapshot::BuildSzx(*a, file), 0u);
	libspectrum_snap* snap = libspectrum_snap_alloc();
	// The SZX type is passed explicitly, so the library does not have to identify the format from
	// the content or the name.
	ASSERT_EQ(libspectrum_snap_read(snap, file.data(), file.size(), LIBSPECTRUM_ID_SNAPSHOT_SZX, "ours.szx"),
		LIBSPECTRUM_ERROR_NONE);
	const eZ80& c = *a->CPU();
	EXPECT_EQ(libspectrum_snap_machine(snap), LIBSPECTRUM_MACHINE_PENT);
	EXPECT_EQ(libspectrum_snap_a(snap), c.a);
	EXPECT_EQ(libspectrum_snap_f(snap), c.f);
	EXPECT_EQ(libspectrum_snap_bc(snap), c.bc);
	EXPECT_EQ(libspectrum_snap_de(snap), c.de);
	EXPECT_EQ(libspectrum_snap_hl(snap), c.hl);
	// The alternate AF is kept as one 16-bit pair with A in the high byte: 0x5678 from the fixture
	// must read as A' 0x56 and F' 0x78.
	EXPECT_EQ(libspectrum_snap_a_(snap), byte(c.alt_af >> 8));
	EXPECT_EQ(libspectrum_snap_f_(snap), byte(c.alt_af));
	EXPECT_EQ(libspectrum_snap_bc_(snap), c.alt_bc);
	EXPECT_EQ(libspectrum_snap_de_(snap), c.alt_de);
	EXPECT_EQ(libspectrum_snap_hl_(snap), c.alt_hl);
	EXPECT_EQ(libspectrum_snap_ix(snap), c.ix);
	EXPECT_EQ(libspectrum_snap_iy(snap), c.iy);
	EXPECT_EQ(libspectrum_snap_sp(snap), c.sp);
	EXPECT_EQ(libspectrum_snap_pc(snap), c.pc);
	EXPECT_EQ(libspectrum_snap_memptr(snap), c.memptr);
	EXPECT_EQ(libspectrum_snap_i(snap), c.i);
	// The fixture sets R in two fields, r_low and r_hi; R() gives the single byte that can be
	// compared with the file.
	EXPECT_EQ(libspectrum_snap_r(snap), c.R());
	EXPECT_EQ(libspectrum_snap_iff1(snap), 1);
	EXPECT_EQ(libspectrum_snap_iff2(snap), 1);
	EXPECT_EQ(libspectrum_snap_im(snap), 2);
	EXPECT_EQ(libspectrum_snap_tstates(snap), 11u);
	// 0x1B holds bank 3 in bits 0-2, the shadow screen in bit 3 and the 48K BASIC ROM in bit 4, as
	// the fixture wrote to port 0x7FFD.
	EXPECT_EQ(libspectrum_snap_out_128_memoryport(snap), 0x1B);
	// Only the low three bits of the port are the border, so the others are left out of the
	// comparison.
	EXPECT_EQ(libspectrum_snap_out_ula(snap) & 7, 5);
	// The fixture selects register 7 after writing the last one, 15, so this tells the selected
	// register from the last written.
	EXPECT_EQ(libspectrum_snap_out_ay_registerport(snap), 7);
	for(int r = 0; r < eAY::REGISTER_COUNT; ++r)
		EXPECT_EQ(libspectrum_snap_ay_registers(snap, r), a->Get<eAY>()->Register(r)) << r;
	for(int p = 0; p < eMemory::RAM_PAGES_128K; ++p)
	{
		const libspectrum_byte* page = libspectrum_snap_pages(snap, p);
		// An assertion, because the comparison below would read through a null page.
		ASSERT_NE(page, nullptr) << p;
		EXPECT_EQ(0, memcmp(page, a->Memory()->Get(eMemory::P_RAM0 + p), eMemory::PAGE_SIZE)) << p;
	}
	libspectrum_snap_free(snap);
}

TEST_F(SzxLibspectrum, TheirFileLoadsHereTheSame)
{
	libspectrum_snap* snap = libspectrum_snap_alloc();
	libspectrum_snap_set_machine(snap, LIBSPECTRUM_MACHINE_128);
	libspectrum_snap_set_a(snap, 0x11);
	libspectrum_snap_set_f(snap, 0x22);
	libspectrum_snap_set_bc(snap, 0x3344);
	libspectrum_snap_set_de(snap, 0x5566);
	libspectrum_snap_set_hl(snap, 0x7788);
	libspectrum_snap_set_ix(snap, 0x99AA);
	libspectrum_snap_set_iy(snap, 0xBBCC);
	libspectrum_snap_set_sp(snap, 0x8000);
	libspectrum_snap_set_pc(snap, 0x6001);
	libspectrum_snap_set_memptr(snap, 0x1357);
	libspectrum_snap_set_i(snap, 0x40);
	libspectrum_snap_set_r(snap, 0x85);
	libspectrum_snap_set_iff1(snap, 1);
	libspectrum_snap_set_iff2(snap, 1);
	libspectrum_snap_set_im(snap, 1);
	libspectrum_snap_set_tstates(snap, 300);
	libspectrum_snap_set_out_ula(snap, 0x02);
	libspectrum_snap_set_out_128_memoryport(snap, 0x06);
	libspectrum_snap_set_out_ay_registerport(snap, 9);
	// The multiplication comes before the mask, so register 7 gets 21 & 0x0F = 5. The mask keeps
	// each value within four bits.
	for(int r = 0; r < 16; ++r)
		libspectrum_snap_set_ay_registers(snap, r, libspectrum_byte(r * 3 & 0x0F));
	std::vector<std::vector<byte>> pages(8, std::vector<byte>(eMemory::PAGE_SIZE));
	for(int p = 0; p < 8; ++p)
	{
		// The page comes from the library's allocator because the snapshot takes ownership and
		// libspectrum_snap_free releases it. The copy in pages stays for the comparison at the
		// end.
		libspectrum_byte* page = libspectrum_new(libspectrum_byte, eMemory::PAGE_SIZE);
		// The XOR value differs for each page even after the cut to a byte (page 2 starts with 74,
		// page 7 with 259 - 256 = 3), so swapped pages cannot compare equal.
		for(int i = 0; i < eMemory::PAGE_SIZE; ++i)
			page[i] = pages[p][i] = byte(i ^ (p * 37));
		libspectrum_snap_set_pages(snap, p, page);
	}
	// A null buffer of zero length makes the library allocate the output, which is why
	// libspectrum_free releases it.
	libspectrum_byte* buffer = nullptr;
	size_t length = 0;
	int flags = 0;
	ASSERT_EQ(libspectrum_snap_write(&buffer, &length, &flags, snap, LIBSPECTRUM_ID_SNAPSHOT_SZX, nullptr, 0),
		LIBSPECTRUM_ERROR_NONE);
	std::unique_ptr<eDazuzo> m(new eDazuzo);
	ASSERT_TRUE(m->LoadSnapshot("szx", buffer, length));
	libspectrum_free(buffer);
	libspectrum_snap_free(snap);
	const eZ80& c = *m->CPU();
	EXPECT_EQ(c.a, 0x11);
	EXPECT_EQ(c.f, 0x22);
	EXPECT_EQ(c.bc, 0x3344);
	EXPECT_EQ(c.de, 0x5566);
	EXPECT_EQ(c.hl, 0x7788);
	EXPECT_EQ(c.ix, 0x99AA);
	EXPECT_EQ(c.iy, 0xBBCC);
	EXPECT_EQ(c.sp, 0x8000);
	EXPECT_EQ(c.pc, 0x6001);
	EXPECT_EQ(c.memptr, 0x1357);
	EXPECT_EQ(c.i, 0x40);
	EXPECT_EQ(c.R(), 0x85);
	EXPECT_EQ(c.iff1, 1);
	EXPECT_EQ(c.im, 1);
	EXPECT_EQ(c.T(), 300);
	EXPECT_EQ(m->Get<eUla>()->Border(), 2);
	// Port value 0x06 selects bank 6 for the top 16K and has bit 4 clear, which is the 128K ROM
	// checked on the next line.
	EXPECT_EQ(m->Memory()->PageOf(3), eMemory::P_RAM0 + 6);
	EXPECT_EQ(m->Get<eRom>()->Page(), eMemory::P_ROM_128);
	EXPECT_EQ(m->Get<eAY>()->Selected(), 9);
	for(int r = 0; r < 16; ++r)
		EXPECT_EQ(m->Get<eAY>()->Register(r), byte(r * 3 & 0x0F)) << r;
	for(int p = 0; p < 8; ++p)
		EXPECT_EQ(0, memcmp(m->Memory()->Get(eMemory::P_RAM0 + p), pages[p].data(), eMemory::PAGE_SIZE)) << p;
}
#else
TEST(SzxLibspectrum, Skipped)
{
	GTEST_SKIP() << "libspectrum is not installed";
}
#endif
}
