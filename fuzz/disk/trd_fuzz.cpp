// Opens arbitrary bytes as a TRD image and reads every sector back.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "disk/floppy_drive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static eFloppyDrive drive;
	if(!drive.OpenTrd(data, size))
		return 0;
	byte sector[eFloppyDrive::SECTOR_SIZE];
	for(size_t s = 0; s < eFloppyDrive::TRD_SECTORS; ++s)
	{
		const int track = int(s / 16);
		if(!drive.ReadSector(track / 2, track & 1, int(s % 16) + 1, sector))
			__builtin_trap();
		const size_t at = s * eFloppyDrive::SECTOR_SIZE;
		const size_t have = at < size ? size - at : 0;
		const size_t n = have < sizeof(sector) ? have : sizeof(sector);
		if(n && memcmp(sector, data + at, n))
			__builtin_trap();
	}
	return 0;
}
