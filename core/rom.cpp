/*
 * Fills the ROM pages and chooses the one in window 0. Page changes go through SetPage, so that
 * the mapping, the fetch traps and the port dispatch change together.
 */
#include "core/rom.h"

#include "core/roms/rom_images.h"

void eRom::Init()
{
	for(int p = 0; p < 4; ++p)
		LoadRomImage(p, memory->Get(p));
}

namespace
{
enum { ROM_HIGH = 0x10, STATE_RETURN_128 = 0x80 };
}

void eRom::SetPage(int p)
{
	page = p;
	memory->Select(0, page);
	if(page == eMemory::P_ROM_48)
		memory->TrapFetches(0x3D, 0x3D);
	else if(page == eMemory::P_ROM_DOS)
		memory->TrapFetches(0x40, 0xFF);
	else
		memory->TrapFetches(1, 0);
	if(devices)
		devices->DiskRom(page == eMemory::P_ROM_DOS);
}

void eRom::Reset()
{
	lock.Reset();
	dos_return = eMemory::P_ROM_48;
	SetPage(mode_48k ? eMemory::P_ROM_48 : eMemory::P_ROM_SYS);
}

void eRom::IoWrite(word port, byte value, int tact)
{
	(void)port;
	(void)tact;
	if(!lock.Take(value))
		return;
	const bool high = value & ROM_HIGH;
	if(page == eMemory::P_ROM_DOS)
	{
		// Only remembered here; CheckDosSwitch applies it when TR-DOS is left.
		dos_return = high ? eMemory::P_ROM_48 : eMemory::P_ROM_128;
		return;
	}
	dos_return = eMemory::P_ROM_48;
	// Clearing bit 0 keeps the pair: from page 2 a set bit 4 gives 3, from page 1 a clear one
	// gives 0.
	SetPage((page & ~1) + (high ? 1 : 0));
}

void eRom::SaveState(eStateWriter& out) const
{
	// TR-DOS returning to the 128K editor is stored as 0x83.
	out.U8(byte(page | (dos_return == eMemory::P_ROM_128 ? STATE_RETURN_128 : 0)));
}

bool eRom::LoadState(eStateReader& in, bool apply)
{
	const int v = in.U8();
	const int p = v & ~STATE_RETURN_128;
	if(!in.Check(p < eMemory::P_RAM0) || !apply)
		return in.Ok();
	dos_return = (v & STATE_RETURN_128) ? eMemory::P_ROM_128 : eMemory::P_ROM_48;
	SetPage(p);
	return true;
}
