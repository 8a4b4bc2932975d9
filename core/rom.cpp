#include "core/rom.h"

#include "core/roms/rom_images.h"

void eRom::Init()
{
	for(int p = 0; p < 4; ++p)
		LoadRomImage(p, memory->Get(p));
}

void eRom::Reset()
{
	SetPage(mode_48k ? eMemory::P_ROM_48 : eMemory::P_ROM_SYS);
}

void eRom::IoWrite(word port, byte value, int tact)
{
	(void)port;
	(void)tact;
	SetPage((page & ~1) + ((value >> 4) & 1));
}

void eRom::SaveState(eStateWriter& out) const
{
	out.U8(byte(page));
}

bool eRom::LoadState(eStateReader& in, bool apply)
{
	const int p = in.U8();
	if(!in.Check(p < eMemory::P_RAM0) || !apply)
		return in.Ok();
	SetPage(p);
	return true;
}
