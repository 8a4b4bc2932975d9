// One floppy drive of the Beta disk interface and the TR-DOS disk layouts.
//
// The drive holds at most one disk, owned, and the position of its head.
// Disks come from images: a TRD image is every TR-DOS sector in logical
// order, an SCL image a file archive whose files are laid out as TR-DOS
// would lay them out. Logical sector s lies on logical track s / 16 in
// sector (s mod 16) + 1. On a two-sided disk logical track t lies on
// cylinder t / 2, side t mod 2; on a one-sided disk on cylinder t, side 0.
// A TRD image whose system sector names a 40-track or one-sided disk type
// (0x17 40x2, 0x18 80x1, 0x19 40x1) and which fits that disk becomes such a
// disk; a 40-track disk sits in the 80-track drive as it would physically,
// its cylinder c under the head's steps 2c and 2c + 1, its IDs naming c.
// Every other TRD image (type 0x16, no TR-DOS id, too large for its type),
// and every SCL or new disk, is 80 cylinders on two sides.
// Time unit: T-states of the 3.5 MHz CPU. The disk turns 5 times a second.
#pragma once

#include <vector>

#include "disk/floppy_disk.h"

class eFloppyDrive
{
public:
	enum
	{
		CLOCK = 3500000,             // T-states per second
		REVOLUTIONS = 5,             // per second
		SECTOR_SIZE = 256,
		SECTORS_PER_TRACK = 16,
		// TR-DOS layout
		SYSTEM_SECTOR = 9,           // on cylinder 0, side 0
		DIRECTORY_ENTRIES = 128,     // sectors 1 to 8, 16 bytes each
		DIRECTORY_ENTRY_SIZE = 16,
		FILE_HEADER_SIZE = 14,
		HEADER_SECTORS = 13,         // header byte: the file's length in sectors
		SYS_FIRST_FREE_SECTOR = 0xE1,
		SYS_FIRST_FREE_TRACK = 0xE2,
		SYS_DISK_TYPE = 0xE3,
		SYS_FILES = 0xE4,
		SYS_FREE_SECTORS = 0xE5,     // little-endian word
		SYS_TRDOS_ID = 0xE7,
		DISK_TYPE_80_DS = 0x16,
		DISK_TYPE_40_DS = 0x17,
		DISK_TYPE_80_SS = 0x18,
		DISK_TYPE_40_SS = 0x19,
		TRACK_BYTES = SECTORS_PER_TRACK * SECTOR_SIZE,
		TRDOS_ID = 0x10,
		FREE_ON_EMPTY_DISK = 2544,   // 159 logical tracks after track 0
		TRD_SECTORS = 2560,          // 160 logical tracks of 16
		TRD_SIZE = TRD_SECTORS * SECTOR_SIZE,
		// A TRD image must at least hold the directory and the system sector.
		TRD_MIN_SIZE = SYSTEM_SECTOR * SECTOR_SIZE,
		SCL_SIGNATURE_SIZE = 8,
		SCL_HEADERS = 9,             // offset of the first file header
		DELETED_FILE = 0x01,         // first name byte of a deleted file's entry
	};

	eFloppyDrive();
	~eFloppyDrive();

	// Moves the head and selects the side; every later access goes there.
	void Seek(int cylinder, int side);
	// The selected track; null without a disk or past the disk's last cylinder.
	eTrack* Track() const { return disk ? disk->UnderHead(cylinder, side) : nullptr; }

	// The first 256-byte sector numbered `number` on that track (seeks there).
	eSectorRef* FindSector(int cylinder, int side, int number);
	// Copies 256 bytes into the sector's data field and renews its CRC.
	bool WriteSector(int cylinder, int side, int number, const byte* source);
	// Copies the sector's 256 data bytes out.
	bool ReadSector(int cylinder, int side, int number, byte* dest);

	// Lays out the selected track: 16 sectors of 256 bytes, interleaved.
	void FormatTrack();
	// A new disk with every track formatted, replacing the current one:
	// 86 cylinders (80 and the spare ones a drive reaches), two sides, or
	// the shape given (see eFloppyDisk for the pitch).
	void NewDisk(int cylinders = eFloppyDisk::CYLINDERS, int sides = eFloppyDisk::SIDES, int pitch = 1);
	// Where logical track t of the disk in the drive lies: the head's step
	// and the side.
	void LogicalTrack(int t, int& head, int& s) const;
	// The logical tracks a TRD image of the disk holds: 160 for 80 cylinders
	// on two sides, 80 for 40x2 or 80x1, 40 for 40x1.
	int TrdTracks() const;
	// NewDisk plus an empty TR-DOS file system.
	void NewTrdosDisk();
	// Appends a file: 14 header bytes, then (header byte 13) x 256 bytes of
	// data at source. False when the directory or the disk is full.
	bool AddFile(const byte* header, const byte* source);

	// Takes the disk out; the drive is empty afterwards.
	void Eject() { Replace(nullptr); }
	// Puts a disk in, owned from now on, with the identity of its image.
	void Insert(eFloppyDisk* d, dword size, dword crc, bool was_changed);

	// The head, the motor and which disk is in: the identity of its image
	// and whether the controller has written to it since it went in.
	void SaveState(eStateWriter& out) const;
	// Head and motor always; the identity is compared, not restored (the
	// machine state decides what to do with another disk).
	bool LoadState(eStateReader& in, bool apply, bool* same_disk);

	// The disk as a TRD image: every logical sector of TrdTracks() tracks in
	// order (TRD_SIZE bytes for the standard disk); a sector the disk no
	// longer has reads as zeros. False without a disk.
	bool SaveTrd(std::vector<byte>& image);
	// The disk as an SCL archive of its TR-DOS files (deleted ones left out),
	// with its checksum. False when the disk holds no valid TR-DOS file set:
	// no TR-DOS system sector, a directory past its 128 entries, or a file
	// whose sectors lie outside the disk.
	bool SaveScl(std::vector<byte>& image);

	bool OpenTrd(const byte* image, size_t size);
	bool OpenScl(const byte* image, size_t size);
	// type is the lower-case extension: "trd" or "scl".
	bool Open(const char* type, const void* image, size_t size);

	qword motor_off;   // absolute T-state at which the motor stops; 0 = stopped
	int cylinder;
	int side;
	int byte_time;     // T-states per raw byte of the selected track
	eFloppyDisk* disk;
	// The image the disk was built from: its file size and CRC-32; 0 and 0
	// for a disk made here. changed: the controller wrote to it since.
	dword image_size;
	dword image_crc;
	bool changed;

private:
	eFloppyDrive(const eFloppyDrive&) = delete;
	eFloppyDrive& operator=(const eFloppyDrive&) = delete;
	void Replace(eFloppyDisk* d);
};
