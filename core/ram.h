// RAM paging of window 3 through the 128K paging port.
//
// Port decode: A15 = 0 and A1 = 0 (0x7FFD conventionally), not in 48K mode.
// With 128K of memory bits 0-2 choose the RAM page at 0xC000 and bits 3-7
// are ignored here (bit 3 is the ULA's screen page, bit 4 the ROM's). With
// 512K, as on the Pentagon 512, bits 6 and 7 are bank bits 3 and 4:
//   page = (v & 7) | (v & 0xC0) >> 3, pages 0-31.
// With either, bit 5 locks the port until reset (see core/paging_lock.h).
#pragma once

#include "core/devices.h"
#include "core/memory.h"
#include "core/paging_lock.h"
#include "core/ports.h"

class eRam : public eDevice
{
public:
	explicit eRam(eMemory* m) : memory(m), mode_48k(false), memory_512k(false) {}
	static eDeviceId Id() { return D_RAM; }

	void Reset() override;
	bool HandlesWrite(word port) const override { return !mode_48k && xPorts::IsPaging(port); }
	void IoWrite(word port, byte value, int tact) override;
	int IoFlags() const override { return IO_WRITE; }

	bool Mode48k() const { return mode_48k; }
	void Mode48k(bool on) { mode_48k = on; }
	// 512K of RAM: bits 6 and 7 of the paging port page too. Switching back
	// to 128K maps the page the low three bits name.
	bool Memory512k() const { return memory_512k; }
	void Memory512k(bool on);
	// The RAM page a paging port value selects with the current memory size.
	int PageFor(byte value) const
	{
		return (value & 7) | (memory_512k ? (value & 0xC0) >> 3 : 0);
	}
	bool PagingLocked() const { return lock.Locked(); }
	void PagingLocked(bool on) { lock.Locked(on); }

private:
	eMemory* memory;
	bool mode_48k;
	bool memory_512k;
	ePagingLock lock;
};
