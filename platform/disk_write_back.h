// Disk write-back: what a program writes to a disk reaches the image file.
//
// The disk interface keeps a disk as raw tracks and only marks it changed;
// this is where a changed disk becomes a file again, at the moments the disk
// would otherwise be lost: when another image goes into its drive, when it is
// ejected, when the program quits. The rules, in order:
//  - a TRD image whose file may be written is rewritten in place, as TRD;
//  - an SCL image likewise as SCL, while the disk still holds a valid TR-DOS
//    file set;
//  - anything else (an image from a zip archive, a read-only file, an SCL
//    whose file set no longer is one) is written as a TRD beside its file,
//    under a name no file has yet ("game.trd", "game-1.trd", ...), or in the
//    states folder when that directory cannot be written. The same disk then
//    keeps going to the same new file.
// Every write replaces the file atomically; every outcome is said on screen.
// The "disk write-back" option (on unless the settings file says off) turns
// all of it off: changes then end with the disk.
#pragma once

namespace xPlatform
{

// Records where the disk now in drive came from: its path (the archive's
// path for an image inside a zip), its type ("trd" or "scl").
void DiskOpened(int drive, const char* path, const char* type, bool from_zip);
// Writes the disk in drive back if the controller changed it. True when
// nothing had to be written or the write succeeded.
bool WriteBackDisk(int drive);
// Every drive; true when all went well.
bool WriteBackDisks();
// Writes back and takes the disk out of the drive; false when the drive was
// empty or its changes could not be written (the disk then stays in).
bool EjectDisk(int drive);

// Where the next open of a file reads from, for the types that record it.
// Set by the handler around each open.
struct eOpening
{
	const char* path;
	bool from_zip;
};
const eOpening& Opening();
void SetOpening(const char* path, bool from_zip);

}//namespace xPlatform
