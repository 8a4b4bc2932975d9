// RAM paging of window 3 through the 128K paging port.
//
// Port decode: A15 = 0 and A1 = 0 (0x7FFD conventionally), not in 48K mode.
// Bits 0-2 choose the RAM page at 0xC000. There is no paging lock: bit 5 is
// ignored like bits 3-7 (bit 3 is the ULA's screen page, bit 4 the ROM's).
#pragma once

#include "core/devices.h"
#include "core/memory.h"

class eRam : public eDevice
{
public:
	explicit eRam(eMemory* m) : memory(m), mode_48k(false) {}
	static eDeviceId Id() { return D_RAM; }

	void Reset() override;
	bool HandlesWrite(word port) const override { return !mode_48k && !(port & 0x8002); }
	void IoWrite(word port, byte value, int tact) override;
	int IoFlags() const override { return IO_WRITE; }

	bool Mode48k() const { return mode_48k; }
	void Mode48k(bool on) { mode_48k = on; }

private:
	eMemory* memory;
	bool mode_48k;
};
