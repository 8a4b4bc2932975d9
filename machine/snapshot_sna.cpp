// The SNA snapshot: a 27-byte register header followed by the RAM banks.
//
// A 48K file holds banks 5, 2 and 0 and keeps PC on the stack. A 128K file
// adds PC, the last paging port value, a TR-DOS flag and the remaining banks
// in ascending order; when the bank at 0xC000 is 2 or 5 it is stored twice.
//
// 512K (Pentagon 512) has no SNA layout of its own. Ours is the 128K file of
// banks 0-7 as a 128K machine paging the low three bank bits would save it,
// bank bits 3 and 4 in bits 6 and 7 of the paging byte (the 128K port ignores
// them), then banks 8-31 in ascending order. The whole 512K is kept; a
// reader that knows only 128K sizes refuses the file rather than load half
// of a program that needs all of it.
#include "machine/snapshot.h"

#include "core/memory.h"
#include "core/ram.h"
#include "core/rom.h"
#include "core/ula.h"
#include "machine/dazuzo.h"
#include "z80/z80.h"

#include <cstring>

namespace xSnapshot
{

enum
{
	SNA_I = 0,
	SNA_HL_ALT = 1,
	SNA_DE_ALT = 3,
	SNA_BC_ALT = 5,
	SNA_AF_ALT = 7,
	SNA_HL = 9,
	SNA_DE = 11,
	SNA_BC = 13,
	SNA_IY = 15,
	SNA_IX = 17,
	SNA_IFF = 19,
	SNA_R = 20,
	SNA_AF = 21,
	SNA_SP = 23,
	SNA_IM = 25,
	SNA_BORDER = 26,
	SNA_BANK5 = SNA_HEADER,
	SNA_BANK2 = SNA_BANK5 + BANK_SIZE,
	SNA_BANK_TOP = SNA_BANK2 + BANK_SIZE,
	SNA_PC = SNA_48K_SIZE,
	SNA_PAGING = SNA_PC + 2,
	SNA_TRDOS = SNA_PAGING + 1,
	SNA_MORE_BANKS = SNA_TRDOS + 1,
	SNA_IFF_SET = 0xFF,
	PAGING_BANK = 0x07,
	PAGING_SHADOW_SCREEN = 0x08,
	PAGING_ROM_48 = 0x10,
	PAGING_LOCK = 0x20,
	PAGING_HIGH_BANK = 0xC0,      // bank bits 3 and 4 with 512K
	HIGH_BANK_SHIFT = 3,
	FIRST_512K_BANK = 8,
};

static void PutWord(byte* p, word v)
{
	p[0] = byte(v);
	p[1] = byte(v >> 8);
}

static byte* Bank(eDazuzo& m, int n)
{
	return m.Memory()->Get(eMemory::P_RAM0 + n);
}

// Banks 2 and 5 always have fixed places; the bank at 0xC000 has the third.
static bool IsFixedBank(int n, int top)
{
	return n == 2 || n == 5 || n == top;
}

bool LoadSna(eDazuzo& m, const byte* data, size_t size)
{
	const bool is_512k = size == SNA_128K_SIZE + SNA_512K_EXTRA || size == SNA_128K_LONG_SIZE + SNA_512K_EXTRA;
	const byte* high_banks = nullptr;
	if(is_512k)
	{
		size -= SNA_512K_EXTRA;
		high_banks = data + size;
	}
	if(size != SNA_48K_SIZE && size != SNA_128K_SIZE && size != SNA_128K_LONG_SIZE)
		return false;
	const bool is_128k = size != SNA_48K_SIZE;
	const int top = is_128k ? (data[SNA_PAGING] & PAGING_BANK) : 0;
	// A short 128K file with bank 2 or 5 at 0xC000 lacks the sixth further
	// bank its paging byte calls for: refuse it rather than load a torn image.
	if(size == SNA_128K_SIZE && (top == 2 || top == 5))
		return false;

	eZ80* cpu = m.CPU();
	cpu->i = data[SNA_I];
	cpu->alt_hl = Word(data + SNA_HL_ALT);
	cpu->alt_de = Word(data + SNA_DE_ALT);
	cpu->alt_bc = Word(data + SNA_BC_ALT);
	cpu->alt_af = Word(data + SNA_AF_ALT);
	cpu->hl = Word(data + SNA_HL);
	cpu->de = Word(data + SNA_DE);
	cpu->bc = Word(data + SNA_BC);
	cpu->iy = Word(data + SNA_IY);
	cpu->ix = Word(data + SNA_IX);
	cpu->iff1 = cpu->iff2 = data[SNA_IFF] ? 1 : 0;
	cpu->r_low = data[SNA_R];
	cpu->r_hi = data[SNA_R] & 0x80;
	cpu->af = Word(data + SNA_AF);
	cpu->sp = Word(data + SNA_SP);
	cpu->im = data[SNA_IM];
	if(is_128k)
		cpu->pc = Word(data + SNA_PC);

	// The border goes through the port so the beeper sees bits 3 and 4 too.
	m.Devices().Out(PORT_BORDER, data[SNA_BORDER], cpu->T());
	memcpy(Bank(m, 5), data + SNA_BANK5, BANK_SIZE);
	memcpy(Bank(m, 2), data + SNA_BANK2, BANK_SIZE);
	eRom* rom = m.Get<eRom>();
	if(!is_128k)
	{
		memcpy(Bank(m, 0), data + SNA_BANK_TOP, BANK_SIZE);
		const eMemory* memory = m.Memory();
		cpu->pc = word(memory->Read(cpu->sp) | (memory->Read(word(cpu->sp + 1)) << 8));
		cpu->sp = word(cpu->sp + 2);
		rom->SetPage(eMemory::P_ROM_48);
		return true;
	}
	memcpy(Bank(m, top), data + SNA_BANK_TOP, BANK_SIZE);
	if(is_512k)
		memcpy(Bank(m, FIRST_512K_BANK), high_banks, SNA_512K_EXTRA);
	// Only a 512K file's paging byte has bank bits in 6 and 7: in any other
	// they would page a bank the file does not hold.
	m.Devices().Out(PORT_PAGING, byte(data[SNA_PAGING] & (is_512k ? 0xFF : ~PAGING_HIGH_BANK)), cpu->T());
	// Bit 4 of the paging byte is the ROM the program ran with, the 128K
	// editor or 48K BASIC: a 128K program resumed in the other ROM crashes at
	// its first ROM call or interrupt. 48K mode has only 48K BASIC.
	int page = eMemory::P_ROM_48;
	if(data[SNA_TRDOS])
		page = eMemory::P_ROM_DOS;
	else if(!rom->Mode48k() && !(data[SNA_PAGING] & PAGING_ROM_48))
		page = eMemory::P_ROM_128;
	rom->SetPage(page);
	const byte* src = data + SNA_MORE_BANKS;
	for(int n = 0; n < 8; ++n)
	{
		if(IsFixedBank(n, top))
			continue;
		memcpy(Bank(m, n), src, BANK_SIZE);
		src += BANK_SIZE;
	}
	return true;
}

size_t BuildSna(eDazuzo& m, byte* buffer)
{
	eZ80* cpu = m.CPU();
	eMemory* memory = m.Memory();
	buffer[SNA_I] = cpu->i;
	PutWord(buffer + SNA_HL_ALT, cpu->alt_hl);
	PutWord(buffer + SNA_DE_ALT, cpu->alt_de);
	PutWord(buffer + SNA_BC_ALT, cpu->alt_bc);
	PutWord(buffer + SNA_AF_ALT, cpu->alt_af);
	PutWord(buffer + SNA_HL, cpu->hl);
	PutWord(buffer + SNA_DE, cpu->de);
	PutWord(buffer + SNA_BC, cpu->bc);
	PutWord(buffer + SNA_IY, cpu->iy);
	PutWord(buffer + SNA_IX, cpu->ix);
	buffer[SNA_IFF] = cpu->iff1 ? SNA_IFF_SET : 0;
	buffer[SNA_R] = byte((cpu->r_hi & 0x80) | (cpu->r_low & 0x7F));
	PutWord(buffer + SNA_AF, cpu->af);
	PutWord(buffer + SNA_SP, cpu->sp);
	buffer[SNA_IM] = byte(cpu->im);
	buffer[SNA_BORDER] = m.Get<eUla>()->Border();

	const int top = memory->PageOf(3) - eMemory::P_RAM0;
	// TR-DOS always hands back to 48K BASIC, so it counts as that ROM here.
	const int rom_page = m.Get<eRom>()->Page();
	const bool rom_48 = rom_page == eMemory::P_ROM_48 || rom_page == eMemory::P_ROM_DOS;
	const bool is_512k = m.Get<eRam>()->Memory512k();
	buffer[SNA_PAGING] = byte((top & PAGING_BANK) + (m.Get<eUla>()->ScreenNormal() ? 0 : PAGING_SHADOW_SCREEN) +
	                          (rom_48 ? PAGING_ROM_48 : 0) + (m.PagingLocked() ? PAGING_LOCK : 0) +
	                          (is_512k ? (top << HIGH_BANK_SHIFT) & PAGING_HIGH_BANK : 0));
	buffer[SNA_TRDOS] = rom_page == eMemory::P_ROM_DOS ? 1 : 0;
	PutWord(buffer + SNA_PC, cpu->pc);

	const bool is_48k = m.Get<eRam>()->Mode48k();
	if(is_48k)
	{
		// A 48K file has no PC field: PC is pushed onto the machine's own
		// stack and the loader pops it, like the RETN that resumes the program.
		const word sp = word(cpu->sp - 2);
		PutWord(buffer + SNA_SP, sp);
		memory->Write(sp, byte(cpu->pc));
		memory->Write(word(sp + 1), byte(cpu->pc >> 8));
	}
	memcpy(buffer + SNA_BANK5, Bank(m, 5), BANK_SIZE);
	memcpy(buffer + SNA_BANK2, Bank(m, 2), BANK_SIZE);
	memcpy(buffer + SNA_BANK_TOP, Bank(m, top & PAGING_BANK), BANK_SIZE);
	if(is_48k)
		return SNA_48K_SIZE;

	// Five further banks, or six when the bank at 0xC000 is 2 or 5.
	size_t size = SNA_MORE_BANKS;
	for(int n = 0; n < 8; ++n)
	{
		if(IsFixedBank(n, top & PAGING_BANK))
			continue;
		memcpy(buffer + size, Bank(m, n), BANK_SIZE);
		size += BANK_SIZE;
	}
	if(is_512k)
	{
		memcpy(buffer + size, Bank(m, FIRST_512K_BANK), SNA_512K_EXTRA);
		size += SNA_512K_EXTRA;
	}
	return size;
}

}//namespace xSnapshot
