// Opens arbitrary bytes as an SCL archive; a disk that opens must hold a
// consistent TR-DOS directory.
#include <cstddef>
#include <cstdint>

#include "disk/floppy_drive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static eFloppyDrive drive;
	if(!drive.OpenScl(data, size))
		return 0;
	byte sys[eFloppyDrive::SECTOR_SIZE];
	if(!drive.ReadSector(0, 0, eFloppyDrive::SYSTEM_SECTOR, sys))
		__builtin_trap();
	if(sys[eFloppyDrive::SYS_FILES] != data[eFloppyDrive::SCL_SIGNATURE_SIZE])
		__builtin_trap();
	return 0;
}
