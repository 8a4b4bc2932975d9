// TR-DOS file system layouts: the empty disk, adding files, TRD and SCL.
#include <cstring>

#include "disk/floppy_drive.h"

namespace
{
const char scl_signature[] = "SINCLAIR";

int FreeSectors(const byte* sys)
{
	return sys[eFloppyDrive::SYS_FREE_SECTORS] | (sys[eFloppyDrive::SYS_FREE_SECTORS + 1] << 8);
}

void SetFreeSectors(byte* sys, int count)
{
	sys[eFloppyDrive::SYS_FREE_SECTORS] = byte(count);
	sys[eFloppyDrive::SYS_FREE_SECTORS + 1] = byte(count >> 8);
}
}

void eFloppyDrive::NewTrdosDisk()
{
	NewDisk();
	byte sys[SECTOR_SIZE] = {};
	sys[SYS_FIRST_FREE_TRACK] = 1;
	sys[SYS_DISK_TYPE] = DISK_TYPE_80_DS;
	SetFreeSectors(sys, FREE_ON_EMPTY_DISK);
	sys[SYS_TRDOS_ID] = TRDOS_ID;
	WriteSector(0, 0, SYSTEM_SECTOR, sys);
}

bool eFloppyDrive::AddFile(const byte* header, const byte* source)
{
	byte sys[SECTOR_SIZE];
	if(!ReadSector(0, 0, SYSTEM_SECTOR, sys))
		return false;
	// The directory ends where the system sector begins.
	const int files = sys[SYS_FILES];
	if(files >= DIRECTORY_ENTRIES)
		return false;
	const int entry = files * DIRECTORY_ENTRY_SIZE;
	const int dir_sector = entry / SECTOR_SIZE + 1;
	byte dir[SECTOR_SIZE];
	if(!ReadSector(0, 0, dir_sector, dir))
		return false;
	const int count = header[HEADER_SECTORS];
	const int free_sectors = FreeSectors(sys);
	if(count > free_sectors)
		return false;
	const int start = sys[SYS_FIRST_FREE_SECTOR] + SECTORS_PER_TRACK * sys[SYS_FIRST_FREE_TRACK];
	// The free count may have been raised past the standard capacity (large
	// SCL archives); the file still has to end on a track the disk has. This
	// is checked before the entry is made, so that no directory entry names
	// a file whose sectors could not be stored.
	if(start + count > disk->cylinders * disk->sides * SECTORS_PER_TRACK)
		return false;

	byte* e = dir + entry % SECTOR_SIZE;
	memcpy(e, header, FILE_HEADER_SIZE);
	e[FILE_HEADER_SIZE] = sys[SYS_FIRST_FREE_SECTOR];
	e[FILE_HEADER_SIZE + 1] = sys[SYS_FIRST_FREE_TRACK];
	if(!WriteSector(0, 0, dir_sector, dir))
		return false;

	const int end = start + count;
	sys[SYS_FIRST_FREE_SECTOR] = byte(end % SECTORS_PER_TRACK);
	sys[SYS_FIRST_FREE_TRACK] = byte(end / SECTORS_PER_TRACK);
	sys[SYS_FILES] = byte(files + 1);
	SetFreeSectors(sys, free_sectors - count);
	if(!WriteSector(0, 0, SYSTEM_SECTOR, sys))
		return false;

	for(int i = 0; i < count; ++i)
	{
		const int s = start + i;
		int head, side_of;
		LogicalTrack(s / SECTORS_PER_TRACK, head, side_of);
		if(!WriteSector(head, side_of, (s % SECTORS_PER_TRACK) + 1, source + SECTOR_SIZE * i))
			return false;
	}
	return true;
}

bool eFloppyDrive::OpenTrd(const byte* image, size_t size)
{
	// Many TRD images leave out the unused tracks at the end: what is there
	// is taken, the rest of the disk stays blank. An image that does not
	// even reach the system sector is no TR-DOS disk.
	if(!image || size < TRD_MIN_SIZE)
		return false;
	// The disk type in the system sector says how the disk was written:
	// 40 or 80 cylinders, one side or two. A type whose disk could not hold
	// the image is not believed, and the disk is the standard one.
	const byte* sys = image + (SYSTEM_SECTOR - 1) * SECTOR_SIZE;
	int cylinders_of = 80, sides_of = 2;
	if(sys[SYS_TRDOS_ID] == TRDOS_ID && sys[SYS_DISK_TYPE] >= DISK_TYPE_40_DS && sys[SYS_DISK_TYPE] <= DISK_TYPE_40_SS)
	{
		const int type = sys[SYS_DISK_TYPE];
		cylinders_of = type == DISK_TYPE_80_SS ? 80 : 40;
		sides_of = type == DISK_TYPE_40_DS ? 2 : 1;
		if(size > size_t(cylinders_of) * size_t(sides_of) * TRACK_BYTES)
			cylinders_of = 80, sides_of = 2;
	}
	size_t capacity = TRD_SIZE;
	if(cylinders_of == 80 && sides_of == 2)
		NewTrdosDisk();
	else
	{
		// The spare cylinders past the last of the type, as the standard
		// disk has them past its 80th.
		const int spare = eFloppyDisk::CYLINDERS - 80;
		const int pitch = cylinders_of == 40 ? 2 : 1;
		NewDisk(cylinders_of + spare / pitch, sides_of, pitch);
		capacity = size_t(cylinders_of) * size_t(sides_of) * TRACK_BYTES;
	}
	byte tail[SECTOR_SIZE];
	for(size_t o = 0; o < capacity && o < size; o += SECTOR_SIZE)
	{
		const byte* src = image + o;
		if(size - o < SECTOR_SIZE)
		{
			memset(tail, 0, sizeof(tail));
			memcpy(tail, src, size - o);
			src = tail;
		}
		int head, side_of;
		LogicalTrack(int(o / TRACK_BYTES), head, side_of);
		WriteSector(head, side_of, int((o / SECTOR_SIZE) % SECTORS_PER_TRACK) + 1, src);
	}
	return true;
}

bool eFloppyDrive::OpenScl(const byte* image, size_t size)
{
	if(!image || size <= SCL_SIGNATURE_SIZE || memcmp(image, scl_signature, SCL_SIGNATURE_SIZE))
		return false;
	const int files = image[SCL_SIGNATURE_SIZE];
	if(size < size_t(SCL_HEADERS + (FILE_HEADER_SIZE + SECTOR_SIZE) * files))
		return false;
	// A TR-DOS directory holds 128 files; more would overrun the system sector.
	if(files > DIRECTORY_ENTRIES)
		return false;
	const byte* headers = image + SCL_HEADERS;
	int total = 0;
	for(int i = 0; i < files; ++i)
		total += headers[FILE_HEADER_SIZE * i + HEADER_SECTORS];
	// Headers that claim more sectors than the archive holds: refused whole.
	const size_t data_start = size_t(SCL_HEADERS + FILE_HEADER_SIZE * files);
	if(size - data_start < size_t(total) * SECTOR_SIZE)
		return false;

	NewTrdosDisk();
	if(total > FREE_ON_EMPTY_DISK)
	{
		// Let every file pass the free-space test; the disk has spare tracks.
		byte sys[SECTOR_SIZE];
		ReadSector(0, 0, SYSTEM_SECTOR, sys);
		SetFreeSectors(sys, total);
		WriteSector(0, 0, SYSTEM_SECTOR, sys);
	}
	const byte* source = image + data_start;
	for(int i = 0; i < files; ++i)
	{
		const byte* header = headers + FILE_HEADER_SIZE * i;
		if(!AddFile(header, source))
			return false;
		source += size_t(SECTOR_SIZE) * header[HEADER_SECTORS];
	}
	return true;
}

bool eFloppyDrive::SaveTrd(std::vector<byte>& image)
{
	image.clear();
	if(!disk)
		return false;
	// In the shape the disk was opened in: a one-sided or 40-track disk
	// goes back to a file of its own size.
	const int sectors = TrdTracks() * SECTORS_PER_TRACK;
	image.assign(size_t(sectors) * SECTOR_SIZE, 0);
	for(int s = 0; s < sectors; ++s)
	{
		int head, side_of;
		LogicalTrack(s / SECTORS_PER_TRACK, head, side_of);
		ReadSector(head, side_of, (s % SECTORS_PER_TRACK) + 1, &image[size_t(s) * SECTOR_SIZE]);
	}
	return true;
}

bool eFloppyDrive::SaveScl(std::vector<byte>& image)
{
	image.clear();
	byte sys[SECTOR_SIZE];
	if(!disk || !ReadSector(0, 0, SYSTEM_SECTOR, sys) || sys[SYS_TRDOS_ID] != TRDOS_ID)
		return false;
	const int files = sys[SYS_FILES];
	if(files > DIRECTORY_ENTRIES)
		return false;
	byte dir[SECTOR_SIZE * (SYSTEM_SECTOR - 1)];
	for(int i = 0; i < SYSTEM_SECTOR - 1; ++i)
		if(!ReadSector(0, 0, i + 1, dir + i * SECTOR_SIZE))
			return false;
	const int last_sector = disk->cylinders * disk->sides * SECTORS_PER_TRACK;
	std::vector<byte> headers, data;
	int kept = 0;
	for(int f = 0; f < files; ++f)
	{
		const byte* e = dir + f * DIRECTORY_ENTRY_SIZE;
		// A deleted file keeps its entry with 01 as the first name byte.
		if(e[0] == DELETED_FILE)
			continue;
		const int count = e[HEADER_SECTORS];
		const int start = e[FILE_HEADER_SIZE] + SECTORS_PER_TRACK * e[FILE_HEADER_SIZE + 1];
		if(e[FILE_HEADER_SIZE] >= SECTORS_PER_TRACK || start + count > last_sector)
			return false;
		headers.insert(headers.end(), e, e + FILE_HEADER_SIZE);
		for(int i = 0; i < count; ++i)
		{
			const int s = start + i;
			int head, side_of;
			LogicalTrack(s / SECTORS_PER_TRACK, head, side_of);
			byte sector[SECTOR_SIZE];
			if(!ReadSector(head, side_of, (s % SECTORS_PER_TRACK) + 1, sector))
				return false;
			data.insert(data.end(), sector, sector + SECTOR_SIZE);
		}
		++kept;
	}
	image.assign(scl_signature, scl_signature + SCL_SIGNATURE_SIZE);
	image.push_back(byte(kept));
	image.insert(image.end(), headers.begin(), headers.end());
	image.insert(image.end(), data.begin(), data.end());
	// The checksum: the sum of every byte before it, 32 bits, little-endian.
	dword sum = 0;
	for(byte b : image)
		sum += b;
	for(int i = 0; i < 4; ++i)
		image.push_back(byte(sum >> (8 * i)));
	return true;
}
