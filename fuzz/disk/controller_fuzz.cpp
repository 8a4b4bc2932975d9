// Arbitrary programs talking to the Beta disk ports at arbitrary moments:
// every command, Write Track with any byte stream among them, keeps the
// controller inside the disk's tracks and its registers in range.
#include <cstddef>
#include <cstdint>

#include "core/memory.h"
#include "core/rom.h"
#include "disk/wd1793.h"
#include "machine/dazuzo.h"

namespace
{
// Three input bytes per access: what to do, the value, the pause before it.
enum { STEP_BYTES = 3, TACT_LIMIT = 0x40000000, DISK_CYLINDERS = 4 };
const byte ports[8] = {0x1F, 0x3F, 0x5F, 0x7F, 0xFF, 0x1F, 0x7F, 0x9F};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	// The machine only supplies the time base and the paged-in ROM; each
	// input gets a fresh controller with a small formatted disk in drive 0,
	// so the head soon reaches cylinders without tracks.
	static eDazuzo machine;
	eRom* rom = machine.Get<eRom>();
	rom->SetPage(eMemory::P_ROM_DOS);
	eWD1793 fdc(machine.Clock(), rom);
	fdc.Init();
	eFloppyDrive& drive = fdc.Drive(0);
	drive.disk = new eFloppyDisk(DISK_CYLINDERS, eFloppyDisk::SIDES);
	for(int c = 0; c < DISK_CYLINDERS; ++c)
	{
		for(int s = 0; s < eFloppyDisk::SIDES; ++s)
		{
			drive.Seek(c, s);
			drive.FormatTrack();
		}
	}
	drive.Seek(0, 0);
	uint32_t t = 0;
	byte value = 0;
	for(size_t i = 0; i + STEP_BYTES <= size; i += STEP_BYTES)
	{
		const byte op = data[i], pause = data[i + 2];
		// Pauses from a few T-states to a few revolutions.
		t += uint32_t(pause) * uint32_t(pause) * ((op & 0x10) ? 64u : 1u);
		if(t >= TACT_LIMIT)
			break;
		const byte port = ports[op & 7];
		if(op & 0x08)
			fdc.IoRead(port, &value, int(t));
		else
			fdc.IoWrite(port, data[i + 1], int(t));
	}
	// Let whatever command is left run to its end.
	fdc.IoRead(0xFF, &value, TACT_LIMIT);
	for(int d = 0; d < eWD1793::DRIVES; ++d)
	{
		const int cylinder = fdc.Drive(d).cylinder;
		if(cylinder < 0 || cylinder > eFloppyDisk::CYLINDERS)
			__builtin_trap();
	}
	return 0;
}
