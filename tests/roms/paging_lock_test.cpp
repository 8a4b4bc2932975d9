// A program that locks itself into 48K BASIC and bank 0, as demos made for
// the 48K machine do, keeps running through stray OUTs to the paging port:
// bank, screen and ROM stay, interrupts go on (probe assembled at build time).
#include "tests/platform/test_files.h"
#include "tests/roms/machine_rig.h"

#include <gtest/gtest.h>

#include <string>

using namespace xRomTest;

namespace
{

const std::string kProbe = VANTOR_BINARY_DIR "/tests/roms/paging_lock_probe";

int Symbol(const char* name)
{
	return SymbolAddress((kProbe + ".sym").c_str(), name);
}

word Sum(const byte* page)
{
	word sum = 0;
	for(int i = 0; i < eMemory::PAGE_SIZE; ++i)
		sum = word(sum + page[i]);
	return sum;
}

TEST(PagingLock, ALockedProgramRunsOnThroughStrayPagingWrites)
{
	const std::vector<unsigned char> probe = xTestFiles::ReadBytes(kProbe + ".bin");
	ASSERT_FALSE(probe.empty());
	const int done = Symbol("done"), calls = Symbol("calls"), ticks = Symbol("ticks"), rom_sum = Symbol("rom_sum");
	const int finish = Symbol("finish");
	ASSERT_TRUE(done > 0 && calls > 0 && ticks > 0 && rom_sum > 0 && finish > 0);

	for(bool memory_512k : { false, true })
	{
		eDazuzo m;
		m.Memory512k(memory_512k);
		m.Reset();
		// The ROM pair the 128K menu leaves in: the 128K editor and 48K BASIC.
		m.Get<eRom>()->SetPage(eMemory::P_ROM_128);
		eMemory& memory = *m.Memory();
		memcpy(memory.Get(eMemory::P_RAM0 + 2), probe.data(), probe.size());
		memset(memory.Get(eMemory::P_RAM0 + 7), 0xC7, eMemory::PAGE_SIZE);   // RST 0
		m.CPU()->pc = 0x8000;
		int frames = 0;
		while(frames < 100 && memory.Read(word(done)) != 0x5A)
		{
			m.Update();
			++frames;
		}
		const char* size = memory_512k ? "512K" : "128K";
		ASSERT_EQ(0x5A, memory.Read(word(done))) << size << ": the probe went astray, now at "
			<< std::hex << m.CPU()->pc;
		EXPECT_EQ(3, memory.Read(word(calls))) << size;
		EXPECT_TRUE(m.PagingLocked()) << size;
		EXPECT_EQ(eMemory::P_RAM0, memory.PageOf(3)) << size;
		EXPECT_TRUE(m.Get<eUla>()->ScreenNormal()) << size;
		EXPECT_EQ(eMemory::P_ROM_48, m.Get<eRom>()->Page()) << size;
		// The program read 48K BASIC throughout: the sums of the two ROMs differ.
		const word basic = Sum(memory.Get(eMemory::P_ROM_48));
		ASSERT_NE(basic, Sum(memory.Get(eMemory::P_ROM_128)));
		EXPECT_EQ(basic, memory.Read(word(rom_sum)) | memory.Read(word(rom_sum + 1)) << 8) << size;
		// One interrupt per frame, the fifty it waits for and the three halts before the sum.
		const int taken = memory.Read(word(ticks)) | memory.Read(word(ticks + 1)) << 8;
		EXPECT_GE(taken, 53) << size;
		EXPECT_LE(taken, frames + 1) << size;
		m.Update();
		EXPECT_EQ(finish, m.CPU()->pc) << size;
	}
}

}//namespace
