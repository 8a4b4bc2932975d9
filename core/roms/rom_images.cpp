// Placeholder until the ROM set is embedded: every page reads as 0xFF.
#include "core/roms/rom_images.h"

#include <cstring>

void LoadRomImage(int page, byte* dst)
{
	(void)page;
	memset(dst, 0xFF, 16384);
}
