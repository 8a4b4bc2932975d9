// A Z80 on 64 KB of flat RAM for instruction-level tests: every address is
// writable (no ROM window, no paging), and one probe device answers every
// port, reading the port's high byte and recording each IN and OUT. The ULA
// is brought up to date by a store anywhere, so its RenderedTact is the
// moment of the last store.
#pragma once

#include <memory>
#include <vector>

#include "core/devices.h"
#include "core/memory.h"
#include "core/rom.h"
#include "core/ula.h"
#include "z80/z80.h"

struct ePortAccess
{
	word port;
	byte value;
	int tact;
	bool write;
};

class ePortProbe : public eDevice
{
public:
	bool HandlesRead(word) const override { return true; }
	bool HandlesWrite(word) const override { return true; }
	void IoRead(word port, byte* value, int tact) override
	{
		*value = byte(port >> 8);
		accesses.push_back({ port, *value, tact, false });
	}
	void IoWrite(word port, byte value, int tact) override { accesses.push_back({ port, value, tact, true }); }
	int IoFlags() const override { return IO_READ | IO_WRITE; }

	std::vector<ePortAccess> accesses;
};

class eFlatBus
{
public:
	enum { FRAME_TACTS = 71680 };

	explicit eFlatBus(int frame_tacts = FRAME_TACTS)
	{
		rom = new eRom(&memory);
		// 48K mode: the ROM device then ignores the paging port and the map stays flat.
		rom->Mode48k(true);
		devices.Register(D_ROM, rom);
		ula = new eUla(&memory);
		ula->Mode48k(true);
		devices.Register(D_ULA, ula);
		probe = new ePortProbe;
		devices.Register(D_KEYBOARD, probe);
		devices.BuildIoTables();
		for(int w = 0; w < 4; ++w)
			memory.read[w] = memory.write[w] = memory.Get(eMemory::P_RAM0 + w);
		// Every store brings the ULA up to its moment, not only those into
		// the screen: RenderedTact then tells when an instruction stored last.
		ula->Watch(memory.Get(eMemory::P_RAM0), 4 * eMemory::PAGE_SIZE);
		cpu.reset(new eZ80(memory, devices, frame_tacts));
	}

	byte& At(word a) { return memory.read[a >> 14][a & (eMemory::PAGE_SIZE - 1)]; }
	void Load(word a, std::initializer_list<byte> bytes)
	{
		for(byte b : bytes)
			At(a++) = b;
	}

	eMemory memory;
	eDevices devices;
	eRom* rom;
	eUla* ula;
	ePortProbe* probe;
	std::unique_ptr<eZ80> cpu;
};
