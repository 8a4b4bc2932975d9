// Replacing a whole file so that a failure never leaves it half written: the
// new contents go to a file of a unique name beside the target, which is
// flushed to the disk and only then renamed over the target. A full disk, an
// I/O error or a writer that gives up leaves any old file as it was and
// removes the one beside it; two programs saving the same file at once each
// write their own file, and the last rename wins whole.
//
// The replacement respects what the user set up: a symbolic link is followed
// and its final target replaced (the link stays a link), the target's
// permission bits are kept (owner and group too where the process may set
// them), and a target that is read-only, that this process cannot read or
// that is not a regular file is refused and left alone.
#pragma once

#include <climits>
#include <cstdio>

namespace xReplaceFile
{

// Writes the new contents to an open binary stream; false when it failed.
typedef bool (*tWriter)(FILE* f, const void* context);

// Opens a file beside path (beside the final target when path is a symbolic
// link), calls write(f, context), makes the bytes durable and renames the
// file over the target. False, with the target untouched and nothing left
// beside it, when any step failed; LastFailure then says why.
bool ReplaceFile(const char* path, tWriter write, const void* context);

// A replacement whose contents are written over time (a recording): Begin
// makes the file beside the target, File() takes the bytes, Commit puts
// them in the target's place. Until Commit, and whenever it fails, the
// target is as it was; an abandoned or destroyed replacement removes its
// file. A process killed in between leaves the target whole and at worst a
// hidden ".NAME.XXXXXX" beside it.
class eReplacement
{
public:
	eReplacement();
	~eReplacement();
	// False, with LastFailure saying why, when the target must not or cannot
	// be replaced.
	bool Begin(const char* path);
	FILE* File() const { return file; }
	// written: whether everything was written. Flushes, makes the bytes
	// durable and renames; false (target untouched) when any step failed.
	bool Commit(bool written = true);
	void Abandon();

private:
	eReplacement(const eReplacement&) = delete;
	eReplacement& operator=(const eReplacement&) = delete;
	char target[PATH_MAX];
	char temporary[PATH_MAX];
	FILE* file;
};

// Whether ReplaceFile could replace path as things stand, without writing
// anything: the target's checks and a folder this process may write in.
// False, with LastFailure saying why, when a save is bound to fail.
bool MayReplaceFile(const char* path);

// Why the last ReplaceFile of this thread failed, in words for the player
// ("the file is read-only", "No space left on device", ...).
const char* LastFailure();

}//namespace xReplaceFile
