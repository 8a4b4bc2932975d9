/*
 * Holds all pages in one block and maps four windows onto it. Select and TrapFetches both end in
 * MapCode, which keeps the opcode view in step with the read pointers and the trapped range.
 */
#include "core/memory.h"

#include <cstddef>
#include <cstring>

#include "core/state_stream.h"

eMemory::eMemory()
{
	base = new byte[P_AMOUNT * PAGE_SIZE];
	memset(base, 0, P_AMOUNT * PAGE_SIZE);
	for(int i = 0; i < 4; ++i)
		read[i] = write[i] = nullptr;
	for(const byte*& c : code)
		c = nullptr;
	// First above last is the empty range, so nothing is trapped at the start.
	trap_first = 1;
	trap_last = 0;
}

void eMemory::MapCode(int window)
{
	enum { WINDOW_BLOCKS = PAGE_SIZE / BLOCK_SIZE };
	const byte* page = read[window];
	const ptrdiff_t start = ptrdiff_t(window) * PAGE_SIZE;
	// The view pointer must stay inside the block. In window 3 (start 0xC000) page 2 lies at
	// 0x8000 and gets no view, while page 4 at 0x10000 gives base + 0x4000.
	const bool mapped = page && page - base >= start && page - base < ptrdiff_t(P_AMOUNT) * PAGE_SIZE;
	const byte* const view = mapped ? page - start : nullptr;
	const int first = window * WINDOW_BLOCKS;
	for(int b = first; b < first + WINDOW_BLOCKS; ++b)
		code[b] = b < trap_first || b > trap_last ? view : nullptr;
}

void eMemory::TrapFetches(int first, int last)
{
	if(first == trap_first && last == trap_last)
		return;
	trap_first = first;
	trap_last = last;
	for(int w = 0; w < 4; ++w)
		MapCode(w);
}

eMemory::~eMemory()
{
	delete[] base;
}

int eMemory::PageOf(int window) const
{
	for(int p = 0; p < P_AMOUNT; ++p)
		if(read[window] == Get(p))
			return p;
	// Saved as a byte this becomes 255, which LoadState rejects for every window.
	return -1;
}

void eMemory::SaveState(eStateWriter& out, int ram_pages) const
{
	for(int w = 0; w < 4; ++w)
		out.U8(byte(PageOf(w)));
	out.U8(byte(ram_pages));
	out.Bytes(Get(P_RAM0), size_t(ram_pages) * PAGE_SIZE);
}

bool eMemory::LoadState(eStateReader& in, bool apply)
{
	int pages[4];
	for(int& p : pages)
		p = in.U8();
	const int ram_pages = in.U8();
	in.Check(ram_pages == RAM_PAGES_128K || ram_pages == RAM_PAGES);
	// Window 0 holds what the ROM device chose; it is never a RAM page here.
	// Windows 1-3 are RAM: a ROM page there would be writable through them.
	in.Check(pages[0] < P_RAM0);
	for(int w = 1; w < 4; ++w)
		in.Check(pages[w] >= P_RAM0 && pages[w] < P_RAM0 + ram_pages);
	const size_t ram = size_t(ram_pages) * PAGE_SIZE;
	if(!apply)
	{
		in.Part(ram);
		return in.Ok();
	}
	// Nothing has been changed yet, so a failed check leaves memory and windows as they were.
	if(!in.Ok())
		return false;
	in.Bytes(Get(P_RAM0), ram);
	for(int w = 0; w < 4; ++w)
		Select(w, pages[w]);
	return in.Ok();
}
