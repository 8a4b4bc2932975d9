// SNA and Z80 snapshots: what a saved or built file restores, and that damaged files fail cleanly.
#include "core/memory.h"
#include "core/rom.h"
#include "core/ula.h"
#include "machine/dazuzo.h"
#include "machine/snapshot.h"
#include "tests/machine/snapshot_fixtures.h"
#include "tests/platform/test_files.h"
#include "z80/z80.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace xSnapshotFixture;

// Saves machines to temporary SNA files, or builds SNA and Z80 images byte by byte, then loads
// them and compares registers, RAM, paging, ROM and border. RAM is reached by bank number through
// a pointer from here, so the checks do not depend on what is paged in. Source machines get known
// banks and registers first, then port writes for border and paging, and are saved last. Damaged
// images must make the load return false and leave PC at 0.
byte* Bank(eDazuzo& m, int n)
{
	return m.Memory()->Get(eMemory::P_RAM0 + n);
}

// Gives the eight banks of a 128K machine different contents, so a loader that swaps two banks is
// caught: bank 0 starts with 1, bank 1 with 42.
void FillBanks(eDazuzo& m)
{
	for(int n = 0; n < 8; ++n)
		for(int i = 0; i < kBank; ++i)
			Bank(m, n)[i] = Pattern(n, i);
}

void SetRegisters(eZ80& c)
{
	c.af = 0x1234;
	c.bc = 0x2345;
	c.de = 0x3456;
	c.hl = 0x4567;
	c.alt_af = 0x5678;
	c.alt_bc = 0x6789;
	c.alt_de = 0x789A;
	c.alt_hl = 0x89AB;
	c.ix = 0x9ABC;
	c.iy = 0xABCD;
	// SP points into bank 2, which lets the 48K test find the pushed PC at a known place in the
	// file.
	c.sp = 0x8F00;
	c.pc = 0xC123;
	c.i = 0x3F;
	// R is kept in two parts, bit 7 in r_hi and the rest in r_low: 0x80 | 0x55 = 0xD5.
	c.r_low = 0x55;
	c.r_hi = 0x80;
	c.iff1 = c.iff2 = 1;
	c.im = 2;
}

// The registers an SNA file can carry, as one comparable value. MEMPTR, the tact counter and the
// halt state are left out because the format has no field for them.
struct eRegs
{
	word af, bc, de, hl, alt_af, alt_bc, alt_de, alt_hl, ix, iy, sp, pc;
	byte i, r, iff1, iff2;
	int im;
	bool operator==(const eRegs& o) const
	{
		return af == o.af && bc == o.bc && de == o.de && hl == o.hl && alt_af == o.alt_af &&
			alt_bc == o.alt_bc && alt_de == o.alt_de && alt_hl == o.alt_hl && ix == o.ix &&
			iy == o.iy && sp == o.sp && pc == o.pc && i == o.i && r == o.r && iff1 == o.iff1 &&
			iff2 == o.iff2 && im == o.im;
	}
};

eRegs Regs(const eZ80& c)
{
	// R is put together from its two parts and masked, so stray bits in either cannot make equal
	// machines differ.
	return eRegs{ c.af, c.bc, c.de, c.hl, c.alt_af, c.alt_bc, c.alt_de, c.alt_hl, c.ix, c.iy, c.sp,
		c.pc, c.i, byte((c.r_hi & 0x80) | (c.r_low & 0x7F)), c.iff1, c.iff2, c.im };
}

std::string TempPath(const char* name)
{
	// The process number keeps test programs running at the same time off each other's files.
	return std::string(VANTOR_BINARY_DIR) + "/snapshot_test_" + name + "_" + std::to_string(getpid());
}

// ---- SNA ----

TEST(SnaSnapshot, Round48kRestoresRegistersRamBorderAndPushesPc)
{
	eDazuzo src;
	src.Mode48k(true);
	src.Reset();
	FillBanks(src);
	// Set after the reset, which would put PC back to 0.
	SetRegisters(*src.CPU());
	src.Devices().Out(0x00FE, 0x05, 0);
	const std::string path = TempPath("48k");
	ASSERT_TRUE(src.SaveSnapshot(path.c_str()));
	const Bytes file = xTestFiles::ReadBytes(path);
	remove(path.c_str());
	// No working copy may stay behind under the .new name after a successful save.
	EXPECT_FALSE(xTestFiles::Exists(path + ".new"));
	ASSERT_EQ(size_t(xSnapshot::SNA_48K_SIZE), file.size());
	// The header's SP points at PC, pushed into bank 2 (0x8EFE-0x8EFF).
	EXPECT_EQ(0x8EFE, file[23] | (file[24] << 8));
	// RAM follows the 27-byte header and starts at address 0x4000, so 0x8EFE is at 27 + 0x4EFE.
	// The low byte of PC 0xC123 comes first.
	EXPECT_EQ(0x23, file[27 + 0x4EFE]);
	EXPECT_EQ(0xC1, file[27 + 0x4EFF]);
	// Byte 19 holds the interrupt state, with IFF2 in bit 2, and byte 20 holds R.
	EXPECT_EQ(0xFF, file[19]);
	EXPECT_EQ(0xD5, file[20]);

	eDazuzo dst;
	dst.Mode48k(true);
	dst.Reset();
	ASSERT_TRUE(dst.LoadSnapshot("sna", file.data(), file.size()));
	// Loading has to pop PC again, so SP is back at 0x8F00 and not at the header's 0x8EFE. The
	// save must also leave src's own SP as it was.
	EXPECT_TRUE(Regs(*src.CPU()) == Regs(*dst.CPU()));
	// Bank 2 is compared whole, including 0x8EFE, where the pattern byte is not 0x23. It can match
	// only if the save has pushed PC into src's RAM as well.
	for(int n : { 5, 2, 0 })
		EXPECT_EQ(0, memcmp(Bank(src, n), Bank(dst, n), kBank)) << "bank " << n;
	EXPECT_EQ(5, dst.Get<eUla>()->Border());
	EXPECT_EQ(eMemory::P_ROM_48, dst.Get<eRom>()->Page());
	EXPECT_EQ(eMemory::P_RAM0 + 0, dst.Memory()->PageOf(3));
}

// One paging state: the bank at 0xC000, the screen, the ROM page, and the file length this state
// has to give.
struct eSna128Case
{
	int top;
	bool shadow;
	int rom;
	size_t size;
};

class SnaSnapshot128 : public ::testing::TestWithParam<eSna128Case> {};

TEST_P(SnaSnapshot128, RoundTripRestoresEverything)
{
	const eSna128Case& c = GetParam();
	eDazuzo src;
	FillBanks(src);
	SetRegisters(*src.CPU());
	src.Devices().Out(0x00FE, 0x02, 0);
	// Bits 0-2 take the bank, bit 3 the shadow screen and bit 4 the 48K ROM: bank 5 with the
	// shadow screen and the 48K ROM gives 0x1D.
	src.Devices().Out(0x7FFD, byte(c.top | (c.shadow ? 0x08 : 0) | (c.rom == eMemory::P_ROM_128 ? 0 : 0x10)), 0);
	// The port can pick only the 128K or 48K ROM, so the DOS page is set directly, and after the
	// write, which chooses a ROM itself.
	src.Get<eRom>()->SetPage(c.rom);
	const std::string path = TempPath("128k");
	ASSERT_TRUE(src.SaveSnapshot(path.c_str()));
	const Bytes file = xTestFiles::ReadBytes(path);
	remove(path.c_str());
	ASSERT_EQ(c.size, file.size());

	eDazuzo dst;
	ASSERT_TRUE(dst.LoadSnapshot("sna", file.data(), file.size()));
	EXPECT_TRUE(Regs(*src.CPU()) == Regs(*dst.CPU()));
	for(int n = 0; n < 8; ++n)
		EXPECT_EQ(0, memcmp(Bank(src, n), Bank(dst, n), kBank)) << "bank " << n;
	EXPECT_EQ(eMemory::P_RAM0 + c.top, dst.Memory()->PageOf(3));
	EXPECT_EQ(!c.shadow, dst.Get<eUla>()->ScreenNormal());
	EXPECT_EQ(2, dst.Get<eUla>()->Border());
	EXPECT_EQ(c.rom, dst.Get<eRom>()->Page());
	// The ROM device and the memory map each know the current page, and a load has to bring both
	// into line.
	EXPECT_EQ(dst.Get<eRom>()->Page(), dst.Memory()->PageOf(0));
}

// The file always holds banks 5 and 2 and the one at 0xC000, then the banks not yet written. With
// bank 0, 3 or 7 on top five remain: 49183 + 5 * 16384 = 131103 bytes. With 5 or 2 on top that
// bank is stored twice and six remain, which gives 147487.
INSTANTIATE_TEST_SUITE_P(Banks, SnaSnapshot128, ::testing::Values(
	eSna128Case{ 0, false, eMemory::P_ROM_48, size_t(xSnapshot::SNA_128K_SIZE) },
	eSna128Case{ 5, true, eMemory::P_ROM_48, size_t(xSnapshot::SNA_128K_LONG_SIZE) },
	eSna128Case{ 2, false, eMemory::P_ROM_DOS, size_t(xSnapshot::SNA_128K_LONG_SIZE) },
	eSna128Case{ 7, true, eMemory::P_ROM_DOS, size_t(xSnapshot::SNA_128K_SIZE) },
	eSna128Case{ 3, false, eMemory::P_ROM_128, size_t(xSnapshot::SNA_128K_SIZE) }));

// Covers all the RAM pages of the 512K machine. The pattern's factor 41 is odd, so the first bytes
// of the 32 banks still differ.
void FillAllBanks(eDazuzo& m)
{
	for(int n = 0; n < eMemory::RAM_PAGES; ++n)
		for(int i = 0; i < kBank; ++i)
			Bank(m, n)[i] = Pattern(n, i);
}

// The paging port value for a bank with 512K: bank bits 3 and 4 in bits 6 and 7.
byte Paging512k(int bank)
{
	// The shift binds tighter than the or. Bank 26 has low bits 2 and high bits 0x18, so it
	// becomes 0x02 | 0xC0 = 0xC2.
	return byte((bank & 7) | (bank & 0x18) << 3);
}

class SnaSnapshot512 : public ::testing::TestWithParam<int> {};

TEST_P(SnaSnapshot512, RoundTripKeepsAll32Banks)
{
	const int top = GetParam();
	eDazuzo src;
	src.Memory512k(true);
	FillAllBanks(src);
	SetRegisters(*src.CPU());
	// 0x18 adds the shadow screen and the 48K ROM; bank 26 is written as 0xDA.
	src.Devices().Out(0x7FFD, byte(Paging512k(top) | 0x18), 0);
	// Checks the port decoding by itself first, so a paging fault is not mistaken for a snapshot
	// fault.
	ASSERT_EQ(eMemory::P_RAM0 + top, src.Memory()->PageOf(3));
	const std::string path = TempPath("512k");
	ASSERT_TRUE(src.SaveSnapshot(path.c_str()));
	const Bytes file = xTestFiles::ReadBytes(path);
	remove(path.c_str());
	// Only the low three bits decide the length of the standard part: banks 13, 18 and 26 count as
	// 5, 2 and 2 and need the long form.
	const bool twice = (top & 7) == 2 || (top & 7) == 5;
	const size_t standard = twice ? xSnapshot::SNA_128K_LONG_SIZE : xSnapshot::SNA_128K_SIZE;
	ASSERT_EQ(standard + xSnapshot::SNA_512K_EXTRA, file.size());
	// The paging byte is kept with its top two bits, from which the 512K load below finds the bank
	// again.
	EXPECT_EQ(byte(Paging512k(top) | 0x18), file[49181]);

	eDazuzo dst;
	dst.Memory512k(true);
	ASSERT_TRUE(dst.LoadSnapshot("sna", file.data(), file.size()));
	EXPECT_TRUE(Regs(*src.CPU()) == Regs(*dst.CPU()));
	for(int n = 0; n < eMemory::RAM_PAGES; ++n)
		EXPECT_EQ(0, memcmp(Bank(src, n), Bank(dst, n), kBank)) << "bank " << n;
	EXPECT_EQ(eMemory::P_RAM0 + top, dst.Memory()->PageOf(3));
	EXPECT_FALSE(dst.Get<eUla>()->ScreenNormal());

	// The file's first part is the 128K image of banks 0-7 with the low bank
	// bits at 0xC000: what a 128K reader would take of it.
	eDazuzo plain;
	ASSERT_TRUE(plain.LoadSnapshot("sna", file.data(), standard));
	for(int n = 0; n < 8; ++n)
		EXPECT_EQ(0, memcmp(Bank(src, n), Bank(plain, n), kBank)) << "bank " << n;
	EXPECT_EQ(eMemory::P_RAM0 + (top & 7), plain.Memory()->PageOf(3));
}

// All four values of the upper bank bits occur: 0, 5 and 7, then 8 and 13, then 18, then 26 and
// 31.
INSTANTIATE_TEST_SUITE_P(Banks, SnaSnapshot512, ::testing::Values(0, 5, 7, 8, 13, 18, 26, 31));

TEST(SnaSnapshot, A128kFileIn512kModePagesOnlyBanks0To7)
{
	// The top bits of a 128K file's paging byte name banks the file does not hold.
	eDazuzo src;
	FillBanks(src);
	src.Devices().Out(0x7FFD, 0x03, 0);
	const std::string path = TempPath("128k_in_512k");
	ASSERT_TRUE(src.SaveSnapshot(path.c_str()));
	Bytes file = xTestFiles::ReadBytes(path);
	remove(path.c_str());
	ASSERT_EQ(size_t(xSnapshot::SNA_128K_SIZE), file.size());
	// In 512K mode this byte would name bank 24 + 3 = 27. The file's length shows that it holds
	// eight banks only, so bank 3 has to be paged.
	file[49181] |= 0xC0;
	eDazuzo dst;
	dst.Memory512k(true);
	ASSERT_TRUE(dst.LoadSnapshot("sna", file.data(), file.size()));
	EXPECT_EQ(eMemory::P_RAM0 + 3, dst.Memory()->PageOf(3));
	// A 128K machine saves no further banks.
	EXPECT_EQ(0, memcmp(Bank(src, 3), Bank(dst, 3), kBank));
}

TEST(SnaSnapshot, The128kPagingByteChoosesTheRom)
{
	// A 128K file as other programs write it: bank 1 at 0xC000, bit 4 of the
	// paging byte clear for the 128K editor, set for 48K BASIC.
	struct Case { byte paging; byte trdos; bool mode_48k; int rom; };
	// The third row shows that the TR-DOS byte wins over bit 4, and the last that 48K mode wins
	// over the paging byte.
	const Case cases[] = {
		{ 0x01, 0, false, eMemory::P_ROM_128 },
		{ 0x11, 0, false, eMemory::P_ROM_48 },
		{ 0x01, 1, false, eMemory::P_ROM_DOS },
		{ 0x01, 0, true, eMemory::P_ROM_48 },
	};
	for(const Case& c : cases)
	{
		Bytes f(xSnapshot::SNA_128K_SIZE, 0);
		f[23] = 0x00;
		f[24] = 0x80;
		// The 128K form has PC at 49179 and 49180, then the paging byte, then the TR-DOS byte. PC
		// is not taken from the stack here.
		f[49181] = c.paging;
		f[49182] = c.trdos;
		eDazuzo m;
		m.Mode48k(c.mode_48k);
		ASSERT_TRUE(m.LoadSnapshot("sna", f.data(), f.size()));
		EXPECT_EQ(c.rom, m.Get<eRom>()->Page()) << int(c.paging) << " " << int(c.trdos) << " " << c.mode_48k;
		EXPECT_EQ(c.rom, m.Memory()->PageOf(0));
	}
}

Bytes Sna48k()
{
	Bytes f(xSnapshot::SNA_48K_SIZE, 0);
	f[23] = 0x00;   // SP = 0x8000, PC 0x1234 on the stack
	f[24] = 0x80;
	// Address 0x8000 is 0x4000 bytes into the RAM image.
	f[27 + 0x4000] = 0x34;
	f[27 + 0x4001] = 0x12;
	return f;
}

TEST(SnaSnapshot, A48kFileIn128kModeResumesIn48kBasicAndStillPages)
{
	eDazuzo m;
	const Bytes f = Sna48k();
	ASSERT_TRUE(m.LoadSnapshot("sna", f.data(), f.size()));
	EXPECT_EQ(0x1234, m.CPU()->pc);
	// Popping PC moved SP up by two from the 0x8000 in the header.
	EXPECT_EQ(0x8002, m.CPU()->sp);
	EXPECT_EQ(eMemory::P_ROM_48, m.Get<eRom>()->Page());
	// A machine left locked by the load would ignore this write; the change of ROM shows that
	// paging still works.
	m.Devices().Out(0x7FFD, 0x00, 0);
	EXPECT_EQ(eMemory::P_ROM_128, m.Memory()->PageOf(0));
}

TEST(SnaSnapshot, In48kModeThePagingByteOfA128kFileIsNotDispatched)
{
	eDazuzo m;
	m.Mode48k(true);
	Bytes f(xSnapshot::SNA_128K_SIZE, 0);
	f[49181] = 0x03;
	// 32795 is 27 + 0x8000, the third 16K of the image. The paging byte says it belongs to bank 3,
	// so the data must land there even though bank 0 stays at 0xC000.
	for(int i = 0; i < kBank; ++i)
		f[32795 + i] = 0xA5;
	ASSERT_TRUE(m.LoadSnapshot("sna", f.data(), f.size()));
	EXPECT_EQ(eMemory::P_RAM0 + 0, m.Memory()->PageOf(3));
	EXPECT_EQ(0xA5, Bank(m, 3)[100]);
}

TEST(SnaSnapshot, WrongSizesAndTypesFail)
{
	// A length has to match exactly, so most rows sit one byte beside a valid size such as 49179,
	// 131103 or 147487. The last two have a valid size and a wrong type.
	struct { const char* type; size_t size; int paging; } cases[] = {
		{ "sna", 0, 0 },
		{ "sna", 27, 0 },
		{ "sna", 49178, 0 },
		{ "sna", 49180, 0 },
		{ "sna", 131102, 0 },
		{ "sna", 147488, 0 },
		// 131103 bytes hold five further banks; bank 5 or 2 at 0xC000 needs six.
		{ "sna", 131103, 5 },
		{ "sna", 131103, 2 },
		// The same with 512K's 24 further banks after them.
		{ "sna", 131103 + 393216, 5 },
		{ "sna", 131103 + 393216 - 1, 0 },
		{ "sna", 147487 + 393216 + 1, 0 },
		{ "tap", 49179, 0 },
		{ "", 49179, 0 },
	};
	for(const auto& c : cases)
	{
		eDazuzo m;
		// One spare byte keeps the buffer from being empty in the zero-length case; the load is
		// told the real size.
		Bytes f(c.size + 1, 0x77);
		if(c.size > 49181)
			f[49181] = byte(c.paging);
		// Gives PC a value other than 0, so that the 0 found below proves the reset.
		SetRegisters(*m.CPU());
		EXPECT_FALSE(m.LoadSnapshot(c.type, f.data(), c.size)) << c.type << " " << c.size;
		// The machine was reset and no bank took the file's bytes.
		EXPECT_EQ(0, m.CPU()->pc);
		// The RAM image starts with bank 5, so a load that copied before checking the size would
		// show its filler here.
		EXPECT_NE(0x77, Bank(m, 5)[0]);
	}
}

TEST(SnaSnapshot, AFailedSaveKeepsTheOldFile)
{
	const std::string path = TempPath("keep");
	ASSERT_TRUE(xTestFiles::WriteFile(path, "good"));
	eDazuzo m;
	// The disk fills up after a few kilobytes of the new file.
	{
		// The limit belongs to an object in its own block and ends with it.
		xTestFiles::eFileSizeLimit full(4096);
		EXPECT_FALSE(m.SaveSnapshot(path.c_str()));
	}
	// The old contents survive only if the target is left alone until the new file is complete.
	EXPECT_EQ(Bytes({ 'g', 'o', 'o', 'd' }), xTestFiles::ReadBytes(path));
	remove(path.c_str());
	EXPECT_FALSE(m.SaveSnapshot((TempPath("missing") + "/dir/x.sna").c_str()));
}

TEST(SnaSnapshot, SavingReplacesAnExistingFile)
{
	const std::string path = TempPath("replace");
	ASSERT_TRUE(xTestFiles::WriteFile(path, "old"));
	eDazuzo m;
	ASSERT_TRUE(m.SaveSnapshot(path.c_str()));
	EXPECT_EQ(size_t(xSnapshot::SNA_128K_SIZE), xTestFiles::ReadBytes(path).size());
	remove(path.c_str());
}

// ---- Z80 ----

void ExpectHeaderRegisters(const eZ80& c)
{
	// A and F are stored singly with A first. The other pairs are low byte first, so 0x01, 0x23 in
	// the header reads as BC 0x2301.
	EXPECT_EQ(0x12, c.a);
	EXPECT_EQ(0x34, c.f);
	EXPECT_EQ(0x2301, c.bc);
	EXPECT_EQ(0x6745, c.hl);
	EXPECT_EQ(0xAB89, c.de);
	EXPECT_EQ(0x2211, c.alt_bc);
	EXPECT_EQ(0x4433, c.alt_de);
	EXPECT_EQ(0x6655, c.alt_hl);
	// The second AF also has A first: 0x77, 0x88 is 0x7788 without a swap.
	EXPECT_EQ(0x7788, c.alt_af);
	EXPECT_EQ(0xAA99, c.iy);
	EXPECT_EQ(0xCCBB, c.ix);
	EXPECT_EQ(0xFFF0, c.sp);
	EXPECT_EQ(0x3E, c.i);
	// The two flip-flops differ in the header, so a loader that copies one into the other is
	// caught.
	EXPECT_EQ(1, c.iff1);
	EXPECT_EQ(0, c.iff2);
	// The header byte is 0xFE; only its low two bits are the interrupt mode.
	EXPECT_EQ(2, c.im);
}

TEST(Z80Snapshot, Version1PlainAndCompressed)
{
	Bytes memory(xSnapshot::Z80_V1_MEMORY);
	for(int w = 0; w < 3; ++w)
	{
		const Bytes b = BankImage(w);
		std::copy(b.begin(), b.end(), memory.begin() + w * kBank);
	}
	for(bool compressed : { false, true })
	{
		// Flags: R bit 7, border 6, compression bit 5.
		Bytes f = Z80Header(0x8123, byte(0x01 | (6 << 1) | (compressed ? 0x20 : 0)));
		Append(f, compressed ? Pack(memory.data(), memory.size()) : memory);
		// The compressed image of version 1 has no length field and is closed by this marker; the
		// plain one is known by its size.
		if(compressed)
			Append(f, { 0x00, 0xED, 0xED, 0x00 });
		eDazuzo m;
		ASSERT_TRUE(m.LoadSnapshot("z80", f.data(), f.size())) << compressed;
		ExpectHeaderRegisters(*m.CPU());
		// A PC other than 0 in the first header is what marks version 1.
		EXPECT_EQ(0x8123, m.CPU()->pc);
		// Bit 7 of R comes from flag bit 0 and the rest from the header's 0x7A.
		EXPECT_EQ(0xFA, (m.CPU()->r_hi & 0x80) | (m.CPU()->r_low & 0x7F));
		EXPECT_EQ(6, m.Get<eUla>()->Border());
		// The image is in address order, so its three parts belong to banks 5, 2 and 0.
		EXPECT_EQ(0, memcmp(memory.data(), Bank(m, 5), kBank));
		EXPECT_EQ(0, memcmp(memory.data() + kBank, Bank(m, 2), kBank));
		EXPECT_EQ(0, memcmp(memory.data() + 2 * kBank, Bank(m, 0), kBank));
		EXPECT_EQ(eMemory::P_ROM_48, m.Memory()->PageOf(0));
		EXPECT_EQ(eMemory::P_RAM0, m.Memory()->PageOf(3));
	}
}

TEST(Z80Snapshot, FlagByte0xFFReadsAsOneUncompressed)
{
	Bytes f = Z80Header(0x4000, 0xFF);
	Bytes memory(xSnapshot::Z80_V1_MEMORY, 0xED);
	Append(f, memory);
	eDazuzo m;
	// Border 7 is also what 0xFF would give if its bits were taken as they are, so the 0 below
	// must come from the special reading.
	m.Devices().Out(0x00FE, 0x07, 0);
	ASSERT_TRUE(m.LoadSnapshot("z80", f.data(), f.size()));
	EXPECT_EQ(0, m.Get<eUla>()->Border());
	EXPECT_EQ(0x80, m.CPU()->r_hi & 0x80);
	EXPECT_EQ(0xED, Bank(m, 0)[kBank - 1]);
}

TEST(Z80Snapshot, Version2And3In48kLayout)
{
	// Hardware modes 0 to 2 are the 48K machines.
	struct { word ext; byte hardware; } cases[] = { { 23, 1 }, { 54, 1 }, { 55, 1 }, { 23, 0 }, { 54, 2 } };
	for(const auto& c : cases)
	{
		const word ext = c.ext;
		// PC 0 announces an extension, which carries the real PC. Its length is 23 in version 2
		// and 54 or 55 in version 3.
		Bytes f = Z80Header(0, 0x02 << 1);
		// The paging byte names bank 7, but a 48K layout must not use it: bank 0 is expected at
		// 0xC000.
		Append(f, Extension(ext, 0x9ABC, c.hardware, 0x07));
		const Bytes b5 = BankImage(5), b2 = BankImage(2), b0 = BankImage(0);
		// In the 48K layout page 4 is bank 2, page 5 is bank 0 and page 8 is bank 5. The blocks
		// are out of address order on purpose, and one is stored raw.
		AppendBlock(f, 4, b2.data(), false);
		AppendBlock(f, 8, b5.data(), true);
		AppendBlock(f, 5, b0.data(), false);
		eDazuzo m;
		m.Devices().Out(0x7FFD, 0x1F, 0);   // leave bank 7, shadow screen: the load must page back
		ASSERT_TRUE(m.LoadSnapshot("z80", f.data(), f.size())) << ext;
		ExpectHeaderRegisters(*m.CPU());
		EXPECT_EQ(0x9ABC, m.CPU()->pc);
		EXPECT_EQ(2, m.Get<eUla>()->Border());
		EXPECT_EQ(0, memcmp(b5.data(), Bank(m, 5), kBank));
		EXPECT_EQ(0, memcmp(b2.data(), Bank(m, 2), kBank));
		EXPECT_EQ(0, memcmp(b0.data(), Bank(m, 0), kBank));
		EXPECT_EQ(eMemory::P_RAM0, m.Memory()->PageOf(3));
		EXPECT_TRUE(m.Get<eUla>()->ScreenNormal());
		EXPECT_EQ(eMemory::P_ROM_48, m.Memory()->PageOf(0));
	}
}

TEST(Z80Snapshot, Version3In128kLayoutPagesAndPicksTheRom)
{
	// Every hardware mode from 3 up reads as the 128K layout.
	struct { byte paging; int rom; byte hardware; } cases[] = {
		{ 0x1B, eMemory::P_ROM_48, 4 },
		{ 0x06, eMemory::P_ROM_128, 4 },
		{ 0x03, eMemory::P_ROM_128, 3 },
		{ 0x11, eMemory::P_ROM_48, 255 },
	};
	for(const auto& c : cases)
	{
		Bytes f = Z80Header(0, 0);
		Append(f, Extension(54, 0x6000, c.hardware, c.paging));
		std::vector<Bytes> banks;
		for(int n = 0; n < 8; ++n)
		{
			banks.push_back(BankImage(n));
			// In the 128K layout the page number is the bank plus 3. Bank 6 is raw, so one file
			// mixes both kinds of block.
			AppendBlock(f, 3 + n, banks[n].data(), n == 6);
		}
		eDazuzo m;
		ASSERT_TRUE(m.LoadSnapshot("z80", f.data(), f.size()));
		for(int n = 0; n < 8; ++n)
			EXPECT_EQ(0, memcmp(banks[n].data(), Bank(m, n), kBank)) << "bank " << n;
		// For 0x1B this means bank 3, the shadow screen and the 48K ROM.
		EXPECT_EQ(eMemory::P_RAM0 + (c.paging & 7), m.Memory()->PageOf(3));
		EXPECT_EQ(!(c.paging & 0x08), m.Get<eUla>()->ScreenNormal());
		EXPECT_EQ(c.rom, m.Memory()->PageOf(0));
		EXPECT_EQ(0x6000, m.CPU()->pc);
	}
}

TEST(Z80Snapshot, DamagedFilesFail)
{
	const Bytes bank = BankImage(1);
	// Builds a file with one packed block, so a case can vary the page or the layout alone.
	auto v3 = [&](int page, byte hardware) {
		Bytes f = Z80Header(0, 0);
		Append(f, Extension(54, 0x6000, hardware, 0));
		AppendBlock(f, page, bank.data(), false);
		return f;
	};
	Bytes short_v1 = Z80Header(0x8000, 0);
	Append(short_v1, Bytes(xSnapshot::Z80_V1_MEMORY - 1, 0x11));
	// The block's length now reaches one byte past the end.
	Bytes cut_block = v3(3, 4);
	cut_block.pop_back();
	Bytes cut_raw = Z80Header(0, 0);
	Append(cut_raw, Extension(23, 0x6000, 4, 0));
	// Length 0xFFFF stands for 16384 raw bytes, of which one is missing here.
	Append(cut_raw, { 0xFF, 0xFF, 3 });
	Append(cut_raw, Bytes(kBank - 1, 0x11));
	Bytes cut_header = v3(3, 4);
	// Keeps the header, the extension and two of the three bytes that start a block.
	cut_header.resize(30 + 2 + 54 + 2);
	Bytes cut_extension = Z80Header(0, 0);
	Append(cut_extension, Extension(54, 0x6000, 4, 0));
	// Ends inside the extension, which needs 30 + 2 + 54 = 86 bytes.
	cut_extension.resize(60);
	Bytes tiny_extension = Z80Header(0, 0);
	// Two bytes have room for PC only.
	Append(tiny_extension, Extension(2, 0x6000, 4, 0));
	// Pages 3 to 10 are valid in the 128K layout, so 2 and 11 are the nearest wrong ones. Page 3
	// has no place in the 48K layout.
	struct { const char* what; Bytes file; } cases[] = {
		{ "rom page 0", v3(0, 4) },
		{ "rom page 2", v3(2, 4) },
		{ "page 11", v3(11, 4) },
		{ "page 200", v3(200, 4) },
		{ "128K page in 48K layout", v3(3, 0) },
		{ "uncompressed version 1 cut short", short_v1 },
		{ "block past the end", cut_block },
		{ "raw block past the end", cut_raw },
		{ "block header cut short", cut_header },
		{ "extension past the end", cut_extension },
		{ "extension without the paging byte", tiny_extension },
		{ "header cut short", Bytes(29, 0) },
		{ "nothing", Bytes() },
	};
	for(const auto& c : cases)
	{
		eDazuzo m;
		// data() of an empty vector may be null, so the size has to be looked at before any byte.
		EXPECT_FALSE(m.LoadSnapshot("z80", c.file.data(), c.file.size())) << c.what;
		EXPECT_EQ(0, m.CPU()->pc) << c.what;
	}
}

TEST(Z80Snapshot, RunLengthDecoding)
{
	// A run with count 0 gives nothing and is skipped whole, so 1 and 2 come out next to each
	// other. A single 0xED is copied together with the byte after it, so the 5 in the third row
	// stays literal.
	struct { Bytes in; size_t capacity; Bytes out; } cases[] = {
		{ { 0xED, 0xED, 3, 0xAA }, 8, { 0xAA, 0xAA, 0xAA } },
		{ { 1, 0xED, 0xED, 0, 0xAA, 2 }, 8, { 1, 2 } },
		{ { 0xED, 5, 0xED, 0xED, 2, 0xED }, 8, { 0xED, 5, 0xED, 0xED } },
		// The last three bytes are literal even when they start a sequence.
		{ { 1, 0xED, 0xED, 5 }, 8, { 1, 0xED, 0xED, 5 } },
		// A run is cut at the end of the output; decoding stops there.
		{ { 0xED, 0xED, 200, 0x33, 9, 9 }, 4, { 0x33, 0x33, 0x33, 0x33 } },
		{ { 7, 8, 9 }, 2, { 7, 8 } },
	};
	for(const auto& c : cases)
	{
		// Filled with a value other than 0, so the clearing of the tail can be seen.
		Bytes out(c.capacity, 0x5A);
		const size_t n = xSnapshot::UnpackZ80(c.in.data(), c.in.size(), out.data(), c.capacity);
		EXPECT_EQ(c.out, Bytes(out.begin(), out.begin() + n));
		// The rest of the output area is cleared.
		for(size_t i = n; i < c.capacity; ++i)
			EXPECT_EQ(0, out[i]);
	}
}

}//namespace
