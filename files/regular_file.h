// Reading files that are files: a FIFO, a device or a folder met where a
// tape, an archive, a ROM or the settings were expected is refused before it
// is opened, so it can neither block the program nor act on a device.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace xRegularFile
{

// Opens path for binary reading when it names a regular file (links
// followed); null otherwise, with LastFailure saying why.
FILE* OpenForReading(const char* path);

enum eReadResult
{
	READ_OK,
	READ_MISSING,      // no such file
	READ_NOT_REGULAR,  // a FIFO, a device, a folder...
	READ_TOO_LARGE,    // more than the limit: not read at all
	READ_FAILED        // there, but it could not be read (permissions, I/O error)
};

// Reads a whole regular file of at most limit bytes into data.
eReadResult ReadWholeFile(const char* path, size_t limit, std::vector<uint8_t>& data);

// Why the last OpenForReading or ReadWholeFile of this thread failed, in
// words for the player.
const char* LastFailure();

}//namespace xRegularFile
