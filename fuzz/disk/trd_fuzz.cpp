// Opens arbitrary bytes as a TRD image: every sector the image covers reads
// back as it was given (a short last sector padded with zeros), and the
// sector after them is blank.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "disk/floppy_drive.h"

namespace
{
bool ReadLogical(eFloppyDrive& drive, size_t s, byte* sector)
{
	// Where the disk's type put the logical track (40 or 80 cylinders, one
	// side or two).
	int head, side;
	drive.LogicalTrack(int(s / eFloppyDrive::SECTORS_PER_TRACK), head, side);
	return drive.ReadSector(head, side, int(s % eFloppyDrive::SECTORS_PER_TRACK) + 1, sector);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static eFloppyDrive drive;
	if(!drive.OpenTrd(data, size))
		return 0;
	byte sector[eFloppyDrive::SECTOR_SIZE];
	const size_t covered = (size + eFloppyDrive::SECTOR_SIZE - 1) / eFloppyDrive::SECTOR_SIZE;
	const size_t sectors = size_t(drive.TrdTracks()) * eFloppyDrive::SECTORS_PER_TRACK;
	const size_t last = covered < sectors ? covered : sectors;
	for(size_t s = 0; s < last; ++s)
	{
		if(!ReadLogical(drive, s, sector))
			__builtin_trap();
		const size_t at = s * eFloppyDrive::SECTOR_SIZE;
		const size_t n = size - at < sizeof(sector) ? size - at : sizeof(sector);
		if(memcmp(sector, data + at, n))
			__builtin_trap();
		for(size_t i = n; i < sizeof(sector); ++i)
			if(sector[i])
				__builtin_trap();
	}
	if(last < sectors)
	{
		if(!ReadLogical(drive, last, sector))
			__builtin_trap();
		for(byte b : sector)
			if(b)
				__builtin_trap();
	}
	return 0;
}
