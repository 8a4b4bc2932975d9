// The Z80 snapshot, versions 1 to 3.
//
// Version 1: a 30-byte header (PC not 0) followed by 48 KB of memory
// (0x4000-0xFFFF), run-length coded when flag bit 5 is set. Versions 2 and 3:
// PC 0 in the header, an extension whose first word is its own length, then
// memory blocks of (length, page number, data), each coding one 16 KB bank.
//
// Damaged files: the loader fails, before writing the memory concerned, on
// an uncompressed version 1 image shorter than 48 KB, a header or extension
// cut short, a block header cut short, and a block whose length runs past
// the end of the data. Blocks before the fault stay loaded.
#include "machine/snapshot.h"

#include "core/memory.h"
#include "core/rom.h"
#include "machine/dazuzo.h"
#include "z80/z80.h"

#include <cstring>

namespace xSnapshot
{

enum
{
	Z80_A = 0,
	Z80_F = 1,
	Z80_BC = 2,
	Z80_HL = 4,
	Z80_PC = 6,
	Z80_SP = 8,
	Z80_I = 10,
	Z80_R = 11,
	Z80_FLAGS = 12,
	Z80_DE = 13,
	Z80_BC_ALT = 15,
	Z80_DE_ALT = 17,
	Z80_HL_ALT = 19,
	Z80_A_ALT = 21,
	Z80_F_ALT = 22,
	Z80_IY = 23,
	Z80_IX = 25,
	Z80_IFF1 = 27,
	Z80_IFF2 = 28,
	Z80_IM = 29,
	// Version 2 and 3 extension, counted from the start of the file.
	Z80_EXT_LENGTH = 30,
	Z80_EXT_PC = 32,
	Z80_EXT_HARDWARE = 34,
	Z80_EXT_PAGING = 35,
	Z80_EXT_MIN = Z80_EXT_PAGING + 1 - (Z80_EXT_LENGTH + 2),
	Z80_BLOCK_HEADER = 3,
	// Hardware modes 0-2 are 48K machines; every other value is read as 128K.
	Z80_LAST_48K_HARDWARE = 2,
	Z80_PAGE_LAST = 11,
	FLAG_R7 = 0x01,
	FLAG_COMPRESSED = 0x20,
	// Early writers stored 0xFF in the flag byte; it stands for 1.
	FLAG_OLD_WRITER = 0xFF,
	PAGING_48K = 0x30,          // bank 0, normal screen, 48K BASIC
	PAGING_ROM_48 = 0x10,
	RLE_MARK = 0xED,
	RLE_SEQUENCE = 4,
};

size_t UnpackZ80(const byte* src, size_t n, byte* dst, size_t capacity)
{
	memset(dst, 0, capacity);
	size_t in = 0, out = 0;
	while(in < n && out < capacity)
	{
		// A sequence needs all four bytes: the last three are always literal.
		if(n - in >= RLE_SEQUENCE && src[in] == RLE_MARK && src[in + 1] == RLE_MARK)
		{
			size_t count = src[in + 2];
			const byte value = src[in + 3];
			in += RLE_SEQUENCE;
			if(count > capacity - out)
				count = capacity - out;
			memset(dst + out, value, count);
			out += count;
		}
		else
			dst[out++] = src[in++];
	}
	return out;
}

// The bank a block's page number stands for in each layout, or -1.
static int BlockBank(int page, bool is_128k)
{
	if(is_128k)
		return page >= 3 && page <= 10 ? page - 3 : -1;
	switch(page)
	{
	case 8: return 5;
	case 4: return 2;
	case 5: return 0;
	}
	return -1;
}

static bool LoadVersion1(eDazuzo& m, const byte* data, size_t size, byte flags)
{
	const byte* src = data + Z80_HEADER;
	const size_t n = size - Z80_HEADER;
	byte* image = new byte[Z80_V1_MEMORY];
	bool ok = true;
	if(flags & FLAG_COMPRESSED)
		UnpackZ80(src, n, image, Z80_V1_MEMORY);
	else if(n >= size_t(Z80_V1_MEMORY))
		memcpy(image, src, Z80_V1_MEMORY);
	else
		ok = false;
	if(ok)
	{
		static const int banks[3] = { 5, 2, 0 };
		for(int w = 0; w < 3; ++w)
			memcpy(m.Memory()->Get(eMemory::P_RAM0 + banks[w]), image + w * BANK_SIZE, BANK_SIZE);
	}
	delete[] image;
	return ok;
}

static bool LoadBlocks(eDazuzo& m, const byte* data, size_t size, size_t pos, bool is_128k)
{
	while(pos < size)
	{
		if(size - pos < size_t(Z80_BLOCK_HEADER))
			return false;
		const word length = Word(data + pos);
		const int bank = BlockBank(data[pos + 2], is_128k);
		pos += Z80_BLOCK_HEADER;
		// ROM pages and pages outside the layout have no bank to load into.
		if(bank < 0)
			return false;
		const size_t stored = length == Z80_RAW_BLOCK ? size_t(BANK_SIZE) : size_t(length);
		if(stored > size - pos)
			return false;
		byte* dst = m.Memory()->Get(eMemory::P_RAM0 + bank);
		if(length == Z80_RAW_BLOCK)
			memcpy(dst, data + pos, BANK_SIZE);
		else
			UnpackZ80(data + pos, stored, dst, BANK_SIZE);
		pos += stored;
	}
	return true;
}

bool LoadZ80(eDazuzo& m, const byte* data, size_t size)
{
	if(size < size_t(Z80_HEADER))
		return false;
	const byte flags = data[Z80_FLAGS] == FLAG_OLD_WRITER ? 1 : data[Z80_FLAGS];
	word pc = Word(data + Z80_PC);
	bool is_128k = false;
	byte paging = PAGING_48K;
	if(pc)
	{
		if(!LoadVersion1(m, data, size, flags))
			return false;
	}
	else
	{
		if(size < size_t(Z80_EXT_LENGTH + 2))
			return false;
		const size_t ext = Word(data + Z80_EXT_LENGTH);
		const size_t blocks = Z80_EXT_LENGTH + 2 + ext;
		if(ext < size_t(Z80_EXT_MIN) || blocks > size)
			return false;
		pc = Word(data + Z80_EXT_PC);
		is_128k = data[Z80_EXT_HARDWARE] > Z80_LAST_48K_HARDWARE;
		if(is_128k)
			paging = data[Z80_EXT_PAGING];
		if(!LoadBlocks(m, data, size, blocks, is_128k))
			return false;
	}

	eZ80* cpu = m.CPU();
	cpu->a = data[Z80_A];
	cpu->f = data[Z80_F];
	cpu->bc = Word(data + Z80_BC);
	cpu->de = Word(data + Z80_DE);
	cpu->hl = Word(data + Z80_HL);
	cpu->alt_bc = Word(data + Z80_BC_ALT);
	cpu->alt_de = Word(data + Z80_DE_ALT);
	cpu->alt_hl = Word(data + Z80_HL_ALT);
	cpu->alt_af = word((data[Z80_A_ALT] << 8) | data[Z80_F_ALT]);
	cpu->ix = Word(data + Z80_IX);
	cpu->iy = Word(data + Z80_IY);
	cpu->sp = Word(data + Z80_SP);
	cpu->pc = pc;
	cpu->i = data[Z80_I];
	cpu->r_low = byte(data[Z80_R] & 0x7F);
	cpu->r_hi = (flags & FLAG_R7) ? 0x80 : 0;
	m.Devices().Out(PORT_BORDER, byte((flags >> 1) & 7), cpu->T());
	// The flip-flops are single bits; writers store 0 or 1.
	cpu->iff1 = data[Z80_IFF1] ? 1 : 0;
	cpu->iff2 = data[Z80_IFF2] ? 1 : 0;
	cpu->im = data[Z80_IM] & 3;
	m.Devices().Out(PORT_PAGING, paging, cpu->T());
	const bool rom_48 = !is_128k || (paging & PAGING_ROM_48);
	m.Get<eRom>()->SetPage(rom_48 ? eMemory::P_ROM_48 : eMemory::P_ROM_128);
	return true;
}

}//namespace xSnapshot
