// The processor inside the machine: the TR-DOS ROM switch before opcode fetches, writes into the ROM
// window, and which stores bring the picture up to date first.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/memory.h"
#include "core/rom.h"
#include "core/ula.h"
#include "machine/dazuzo.h"
#include "z80/z80.h"

namespace
{

const word kRam = 0x8000; // RAM page 2 after a reset

// Each ROM page gets "LD A,page" at the addresses a case jumps to, so the
// byte fetched tells which page was in.
void MarkRomPages(eDazuzo& m, word addr)
{
	for(int page = 0; page < 4; ++page)
	{
		byte* rom = m.Memory()->Get(page);
		rom[addr] = 0x3E;
		rom[addr + 1] = byte(page);
	}
}

void Poke(eDazuzo& m, word a, std::initializer_list<byte> bytes)
{
	for(byte b : bytes)
	{
		m.Memory()->read[a >> 14][a & (eMemory::PAGE_SIZE - 1)] = b;
		++a;
	}
}

TEST(Z80Machine, DosRomSwitchBeforeTheOpcodeFetch)
{
	struct eCase
	{
		const char* what;
		int page;     // ROM page before the instruction
		word pc;
		int fetched;  // marker loaded from the page the opcode came from, -1: RAM
		int after;
	};
	const eCase cases[] = {
		{ "48K BASIC entering 0x3D2F pages TR-DOS in", eMemory::P_ROM_48, 0x3D2F, 3, eMemory::P_ROM_DOS },
		{ "48K BASIC entering 0x3D00 pages TR-DOS in", eMemory::P_ROM_48, 0x3D00, 3, eMemory::P_ROM_DOS },
		{ "48K BASIC below the entry area stays", eMemory::P_ROM_48, 0x3CFE, 1, eMemory::P_ROM_48 },
		{ "48K BASIC above the entry area stays", eMemory::P_ROM_48, 0x3E00, 1, eMemory::P_ROM_48 },
		{ "128K editor never switches", eMemory::P_ROM_128, 0x3D2F, 0, eMemory::P_ROM_128 },
		{ "service ROM never switches", eMemory::P_ROM_SYS, 0x3D2F, 2, eMemory::P_ROM_SYS },
		{ "TR-DOS stays while code runs in ROM", eMemory::P_ROM_DOS, 0x3FFE, 3, eMemory::P_ROM_DOS },
		{ "TR-DOS leaves to 48K BASIC at 0x4000", eMemory::P_ROM_DOS, 0x4000, -1, eMemory::P_ROM_48 },
		{ "TR-DOS leaves to 48K BASIC from RAM", eMemory::P_ROM_DOS, kRam, -1, eMemory::P_ROM_48 },
	};
	for(const eCase& c : cases)
	{
		SCOPED_TRACE(c.what);
		eDazuzo m;
		eRom* rom = m.Get<eRom>();
		eZ80* cpu = m.CPU();
		if(c.pc < 0x4000)
			MarkRomPages(m, c.pc);
		else
			Poke(m, c.pc, { 0x3E, 0xAA });
		rom->SetPage(c.page);
		cpu->pc = c.pc;
		cpu->Step();
		EXPECT_EQ(c.after, rom->Page());
		EXPECT_EQ(c.after, m.Memory()->PageOf(0));
		EXPECT_EQ(c.fetched < 0 ? 0xAA : c.fetched, cpu->a);
	}
}

// Code in RAM calls an OUT (C),A inside TR-DOS through 0x3D2F to write the
// paging port (0x7FFD). TR-DOS stays in for the RET after the OUT; the
// value's ROM bit decides which ROM comes back once code runs in RAM.
TEST(Z80Machine, APagingWriteWhileTrDosIsInChoosesTheRomItHandsBackTo)
{
	struct eCase { byte value; int back; } cases[] = {
		{ 0x10, eMemory::P_ROM_48 },
		{ 0x00, eMemory::P_ROM_128 },
	};
	const word kGadget = 0x2A53;
	for(const eCase& c : cases)
	{
		eDazuzo m;
		eRom* rom = m.Get<eRom>();
		eZ80* cpu = m.CPU();
		byte* dos = m.Memory()->Get(eMemory::P_ROM_DOS);
		dos[0x3D2F] = 0xC9;                 // RET
		dos[kGadget] = 0xED;                // OUT (C),A
		dos[kGadget + 1] = 0x79;
		dos[kGadget + 2] = 0xC9;            // RET
		// LD HL,back; PUSH HL; LD HL,gadget; PUSH HL; LD BC,7FFDh; LD A,v; JP 3D2Fh; back: NOP
		Poke(m, kRam, { 0x21, byte(kRam + 16), byte((kRam + 16) >> 8), 0xE5, 0x21, byte(kGadget), byte(kGadget >> 8),
			0xE5, 0x01, 0xFD, 0x7F, 0x3E, c.value, 0xC3, 0x2F, 0x3D, 0x00, 0x00 });
		rom->SetPage(eMemory::P_ROM_48);
		cpu->pc = kRam;
		cpu->sp = 0x9000;
		for(int i = 0; i < 7; ++i)
			cpu->Step();                    // up to JP 3D2Fh
		cpu->Step();                        // RET at 0x3D2F, fetched from TR-DOS
		ASSERT_EQ(eMemory::P_ROM_DOS, rom->Page());
		cpu->Step();                        // OUT (C),A
		EXPECT_EQ(eMemory::P_ROM_DOS, rom->Page()) << "TR-DOS stays in after the write";
		cpu->Step();                        // its RET, still from TR-DOS
		EXPECT_EQ(kRam + 16, cpu->pc);
		cpu->Step();                        // NOP in RAM: TR-DOS leaves
		EXPECT_EQ(c.back, rom->Page());
		EXPECT_EQ(c.back, m.Memory()->PageOf(0));
	}
}

TEST(Z80Machine, DosRomSwitchIsNotMadeInsideAnInstruction)
{
	eDazuzo m;
	eRom* rom = m.Get<eRom>();
	eZ80* cpu = m.CPU();
	// DD 00 across the entry boundary: the 00 at 0x3D00 comes from 48K BASIC.
	byte* basic = m.Memory()->Get(eMemory::P_ROM_48);
	basic[0x3CFF] = 0xDD;
	basic[0x3D00] = 0x00;
	MarkRomPages(m, 0x3D01);
	rom->SetPage(eMemory::P_ROM_48);
	cpu->pc = 0x3CFF;
	cpu->Step();
	EXPECT_EQ(eMemory::P_ROM_48, rom->Page());
	EXPECT_EQ(8, cpu->T());
	cpu->Step();
	EXPECT_EQ(eMemory::P_ROM_DOS, rom->Page());
	EXPECT_EQ(3, cpu->a);
}

TEST(Z80Machine, WriteIntoTheRomWindowIsDropped)
{
	eDazuzo m;
	eZ80* cpu = m.CPU();
	const byte before = m.Memory()->Get(eMemory::P_ROM_SYS)[0x1000];
	Poke(m, kRam, { 0x3E, byte(~before), 0x32, 0x00, 0x10 }); // LD A,~old; LD (0x1000),A
	cpu->pc = kRam;
	cpu->Step();
	cpu->Step();
	EXPECT_EQ(before, m.Memory()->Get(eMemory::P_ROM_SYS)[0x1000]);
	EXPECT_EQ(before, m.Memory()->Read(0x1000));
}

// The ULA draws what the screen showed up to a store that changes it, and
// only then: a store into the shown page's pixels or attributes, wherever
// that page is paged in, brings the ray up to the store's moment; a store
// anywhere else (other RAM, the other screen page, past the attributes, the
// ROM) leaves the ray where it was.
TEST(Z80Machine, OnlyStoresIntoTheShownScreenBringTheRayUpToDate)
{
	struct Case { const char* what; byte paging; word addr; bool catches_up; };
	static const Case cases[] =
	{
		{ "first pixel byte", 0x00, 0x4000, true },
		{ "last attribute", 0x00, 0x5AFF, true },
		{ "the byte after the attributes", 0x00, 0x5B00, false },
		{ "RAM page 2", 0x00, 0x9000, false },
		{ "the ROM window", 0x00, 0x1000, false },
		{ "page 5 paged in at C000 too", 0x05, 0xC123, true },
		{ "page 7 while page 5 is shown", 0x07, 0xC000, false },
		{ "page 7 while it is shown", 0x0F, 0xC000, true },
		{ "page 7's attributes while it is shown", 0x0F, 0xDAFF, true },
		{ "past them", 0x0F, 0xDB00, false },
		{ "page 5 while page 7 is shown", 0x0F, 0x4000, false },
	};
	for(const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		eDazuzo m;
		eZ80* cpu = m.CPU();
		eUla* ula = m.Get<eUla>();
		cpu->Out(0x7FFD, c.paging);
		const int t0 = eUla::FIRST_ROW_TACT + 8; // in the top border: drawn exactly to each store
		Poke(m, kRam, { 0x3E, 0x5A, 0x32, byte(c.addr), byte(c.addr >> 8) }); // LD A,5Ah; LD (addr),A
		cpu->pc = kRam;
		cpu->t = t0;
		ula->UpdateRay(t0);
		cpu->Step();
		cpu->Step();
		EXPECT_EQ(c.catches_up ? t0 + 7 + 13 : t0, ula->RenderedTact());
		if(c.addr >= 0x4000)
		{
			EXPECT_EQ(0x5A, m.Memory()->Read(c.addr)) << "the store itself is made";
		}
	}
}

TEST(Z80Machine, ExSpHlAtTheTopOfMemoryDropsTheByteForTheRom)
{
	eDazuzo m;
	eZ80* cpu = m.CPU();
	const byte rom0 = m.Memory()->Read(0x0000);
	Poke(m, kRam, { 0xE3 });
	Poke(m, 0xFFFF, { 0x12 });
	cpu->pc = kRam;
	cpu->sp = 0xFFFF;
	cpu->hl = 0x5678;
	cpu->Step();
	EXPECT_EQ(word((rom0 << 8) | 0x12), cpu->hl);
	EXPECT_EQ(0x78, m.Memory()->Read(0xFFFF));
	EXPECT_EQ(rom0, m.Memory()->Read(0x0000));
}

TEST(Z80Machine, FramesRunTheCpuThroughThePortDispatch)
{
	eDazuzo m;
	eZ80* cpu = m.CPU();
	// DI; LD A,0x07; OUT (0xFE),A; LD A,0x17; LD BC,0x7FFD; OUT (C),A; HALT
	Poke(m, kRam, { 0xF3, 0x3E, 0x07, 0xD3, 0xFE, 0x3E, 0x17, 0x01, 0xFD, 0x7F, 0xED, 0x79, 0x76 });
	cpu->pc = kRam;
	cpu->t = 40;
	m.Update();
	EXPECT_EQ(7, m.Get<eUla>()->Border());
	EXPECT_EQ(eMemory::P_RAM0 + 7, m.Memory()->PageOf(3));
	// Bit 4 moved the service ROM to TR-DOS, which the next fetch from RAM left for 48K BASIC.
	EXPECT_EQ(eMemory::P_ROM_48, m.Get<eRom>()->Page());
	EXPECT_EQ(1, cpu->halted);
	EXPECT_EQ(kRam + 13, cpu->pc);
}

// The raster shows when a write landed: the ULA draws a paper byte with the
// memory it finds when it is brought up to the write's moment. Column k of
// screen line 0 starts drawing at PAPER_TACT + 4k; an instruction whose
// first write is at offset w, started w T-states before that, still shows
// the new byte in column k, and started one T-state later shows the old one.
TEST(Z80Machine, FirstWriteMomentSeenByTheRaster)
{
	struct eCase
	{
		const char* what;
		std::vector<byte> code; // sets bit 7 of column kColumn first
		int first_write;
	};
	const int kColumn = 4;
	const word target = word(0x4000 + kColumn);
	const byte lo = byte(target), hi = byte(target >> 8);
	const eCase cases[] = {
		{ "LD (nn),HL", { 0x22, lo, hi }, 13 },
		{ "ED LD (nn),HL", { 0xED, 0x63, lo, hi }, 17 },
		{ "LD (nn),BC", { 0xED, 0x43, lo, hi }, 8 },
		{ "LD (nn),A", { 0x32, lo, hi }, 13 },
		{ "LD (HL),n", { 0x21, lo, hi, 0x36, 0xFF }, 10 + 10 },
		{ "LD (IX+d),n", { 0xDD, 0x21, lo, hi, 0xDD, 0x36, 0x00, 0xFF }, 14 + 8 },
		{ "PUSH HL", { 0x31, byte(target + 1), hi, 0xE5 }, 10 + 11 },
		{ "EX (SP),HL", { 0x31, lo, hi, 0xE3 }, 10 + 4 },
		{ "DD CB SET 7", { 0xDD, 0x21, lo, hi, 0xDD, 0xCB, 0x00, 0xFE }, 14 + 12 },
	};
	const int column_start = eUla::PAPER_TACT + 4 * kColumn;
	for(const eCase& c : cases)
		for(int late = 0; late < 2; ++late)
		{
			SCOPED_TRACE(c.what);
			eDazuzo m;
			eZ80* cpu = m.CPU();
			eUla* ula = m.Get<eUla>();
			byte* screen = m.Memory()->Get(eMemory::P_RAM0 + 5);
			memset(screen, 0, 0x1800);
			memset(screen + 0x1800, 0x38, 0x300); // black ink on white paper
			for(size_t k = 0; k < c.code.size(); ++k)
				Poke(m, word(kRam + k), { c.code[k] });
			cpu->pc = kRam;
			cpu->af = cpu->bc = cpu->de = cpu->hl = 0xFFFF;
			cpu->t = column_start - c.first_write + late;
			while(cpu->pc < kRam + c.code.size())
				cpu->Step();
			ula->FrameUpdate();
			const byte pixel = ula->Screen()[eUla::BORDER_TOP * eUla::WIDTH + eUla::BORDER_LEFT + 8 * kColumn];
			EXPECT_EQ(late ? 7 : 0, pixel) << (late ? "one T-state later" : "on time");
		}
}

} // namespace
