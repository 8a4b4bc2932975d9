// The 64 KB CPU address space: four 16 KB windows over thirty-six 16 KB pages.
//
// Pages 0-3 are ROM (128K editor, 48K BASIC, service ROM, TR-DOS) and page
// 4 + n is RAM page n, n = 0-31: a 128K machine uses pages 0-7, a 512K one
// all 32. The block always holds 512K so the choice needs no reallocation. Window 0 (0x0000-0x3FFF) is never writable, whatever
// is paged there. The CPU reads and writes through read[]/write[] inline,
// and fetches the first opcode byte of an instruction through code[].
#pragma once

#include "core/device.h"

class eStateReader;
class eStateWriter;

class eMemory
{
public:
	enum
	{
		PAGE_SIZE = 0x4000,
		BLOCK_SIZE = 0x100,       // the opcode fetch's view is in blocks of 256 bytes
		BLOCKS = 0x10000 / BLOCK_SIZE,
		P_ROM_128 = 0,   // 128K editor and its menu
		P_ROM_48 = 1,    // 48K BASIC
		P_ROM_SYS = 2,   // service ROM, the start-up ROM in 128K mode
		P_ROM_DOS = 3,   // TR-DOS of the Beta disk interface
		P_RAM0 = 4,      // RAM page n is page P_RAM0 + n
		RAM_PAGES = 32,
		RAM_PAGES_128K = 8,
		P_AMOUNT = P_RAM0 + RAM_PAGES
	};

	eMemory();
	virtual ~eMemory();

	void Select(int window, int page)
	{
		read[window] = Get(page);
		write[window] = window ? read[window] : nullptr;
		MapCode(window);
	}
	// Opcode fetches from the blocks first..last find no code[] entry (none
	// when first > last): the CPU then checks whether the ROM switches.
	void TrapFetches(int first, int last);
	int PageOf(int window) const;

	// The page in each window and the first ram_pages RAM pages, 8 or 32
	// (ROM is never stored: it is the machine's own). Load changes memory
	// only when apply is set and every window names a stored page.
	void SaveState(eStateWriter& out, int ram_pages) const;
	bool LoadState(eStateReader& in, bool apply);
	byte* Get(int page) const { return base + page * PAGE_SIZE; }

	byte Read(word addr) const { return read[addr >> 14][addr & (PAGE_SIZE - 1)]; }
	// A store without the screen catch-up; the CPU does that before calling.
	void Write(word addr, byte v)
	{
		byte* w = write[addr >> 14];
		if(w)
			w[addr & (PAGE_SIZE - 1)] = v;
	}

	byte* read[4];
	byte* write[4];
	// code[pc >> 8][pc] is the byte at pc, as read[] has it: each entry is
	// its window's page less the window's start, so the address needs no
	// mask. Null in a trapped block, in a window read[] was set for without
	// Select, and for a window w holding one of the first w pages (no pointer
	// that far before the block).
	const byte* code[BLOCKS];

private:
	void MapCode(int window);

	eMemory(const eMemory&) = delete;
	eMemory& operator=(const eMemory&) = delete;
	byte* base;
	int trap_first;
	int trap_last;
};
