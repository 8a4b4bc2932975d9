// The lock of the 128K paging port.
//
// On the Pentagon 128 and 512 bit 5 of a value the paging port takes locks
// the port: every later write is ignored until reset, so a program that has
// locked itself into 48K BASIC and bank 0 stays there whatever it OUTs to a
// port with A15 = 0 and A1 = 0. The port's value reaches three devices, each
// using its own part of it (the ROM bit 4, the RAM the bank bits, the ULA
// the screen bit 3); each keeps its own copy of the lock so that all three
// take or ignore a write alike, whatever order the dispatch hands it over in.
#pragma once

#include "core/device.h"

class ePagingLock
{
public:
	enum { LOCK_BIT = 0x20 };

	ePagingLock() : locked(false) {}
	// Whether a write of value is taken. A taken write with bit 5 set
	// still acts in full; the ones after it are ignored.
	bool Take(byte value)
	{
		if(locked)
			return false;
		locked = (value & LOCK_BIT) != 0;
		return true;
	}
	bool Locked() const { return locked; }
	void Locked(bool on) { locked = on; }
	void Reset() { locked = false; }

private:
	bool locked;
};
