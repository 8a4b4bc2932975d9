/*
 * Maps windows 1-3 at reset; afterwards paging writes move only window 3, and only while the lock
 * takes them.
 */
#include "core/ram.h"

void eRam::Reset()
{
	lock.Reset();
	memory->Select(1, eMemory::P_RAM0 + 5);
	memory->Select(2, eMemory::P_RAM0 + 2);
	memory->Select(3, eMemory::P_RAM0 + 0);
}

void eRam::IoWrite(word port, byte value, int tact)
{
	(void)port;
	(void)tact;
	if(!lock.Take(value))
		return;
	memory->Select(3, eMemory::P_RAM0 + PageFor(value));
}

void eRam::Memory512k(bool on)
{
	memory_512k = on;
	const int page = memory->PageOf(3) - eMemory::P_RAM0;
	// Page 21 would become page 5.
	if(!on && page >= eMemory::RAM_PAGES_128K)
		memory->Select(3, eMemory::P_RAM0 + (page & 7));
}
