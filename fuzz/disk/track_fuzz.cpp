// Arbitrary raw track bytes and mark bits: the sector table that Parse
// builds, and sector reads and writes through it, stay inside the track.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "disk/floppy_drive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static eFloppyDrive drive;
	if(!drive.disk)
		drive.NewDisk();
	drive.Seek(0, 0);
	eTrack& t = *drive.Track();
	memset(t.data, 0, eFloppyDisk::RAW_TRACK);
	// The input is the track bytes, then the mark bitmap.
	const size_t n = size < size_t(eFloppyDisk::RAW_TRACK) ? size : size_t(eFloppyDisk::RAW_TRACK);
	memcpy(t.data, data, n);
	t.Parse();
	if(t.sector_count < 0 || t.sector_count > eTrack::SECTOR_SLOTS)
		__builtin_trap();
	byte sector[eFloppyDrive::SECTOR_SIZE];
	for(int i = 0; i < t.sector_count; ++i)
	{
		const eSectorRef& s = t.sectors[i];
		if(s.id < t.data || s.id + 6 > t.data + t.length)
			__builtin_trap();
		if(s.data && (s.data <= t.data || s.data >= t.data + t.length))
			__builtin_trap();
		const int number = s.id[2];
		if(drive.ReadSector(0, 0, number, sector))
		{
			drive.WriteSector(0, 0, number, sector);
			byte again[sizeof(sector)];
			if(!drive.ReadSector(0, 0, number, again) || memcmp(again, sector, sizeof(sector)))
				__builtin_trap();
		}
	}
	return 0;
}
