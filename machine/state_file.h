// The machine state as a file: zlib-compressed, checked, versioned.
//
// Layout (numbers little-endian):
//   "VANTORST"  magic, 8 bytes
//   u16         file version (1)
//   u16         0 (reserved)
//   u32         size of the unpacked contents
//   u32         CRC-32 of the unpacked contents
//   u32         size of the packed contents that follow
//   packed contents: a zlib stream
// The contents are sections framed like those of a machine state (u32 tag,
// u16 version, u32 length, payload): MACH holds the machine state itself
// (machine/machine_state.h, with the contents of changed disks); a save slot
// adds INFO (when and from which file), SHOT (a small picture of the
// screen) and MDIA (where the tape and disk images came from). Readers skip
// the sections they do not need.
// Unpacking refuses anything that is not exactly such a file: a wrong magic
// or version, sizes that do not add up, contents over MAX_CONTENTS, a zlib
// stream that does not end where the file does or a CRC that does not match.
#pragma once

#include <string>
#include <vector>

#include "core/device.h"

namespace xStateFile
{

enum
{
	FILE_VERSION = 1,
	HEADER_SIZE = 24,
	// A machine state with four changed disks is about 5 MB.
	MAX_CONTENTS = 8 * 1024 * 1024,
};

typedef std::vector<byte> eBytes;

constexpr dword Tag(const char (&s)[5])
{
	return dword(byte(s[0])) | (dword(byte(s[1])) << 8) | (dword(byte(s[2])) << 16) | (dword(byte(s[3])) << 24);
}

// Appends one section to contents.
void AddSection(eBytes& contents, dword tag, word version, const void* payload, size_t size);
// The payload of the first section with that tag; false when there is none
// or the framing is damaged.
bool FindSection(const eBytes& contents, dword tag, const byte** payload, size_t* size, word* version = nullptr);

// The whole file for some contents; false only when zlib fails.
bool Pack(const eBytes& contents, eBytes& file);
// The contents of a file; false, with contents empty, on any fault.
bool Unpack(const byte* file, size_t size, eBytes& contents);

// Reads a whole file of at most limit bytes; false when it cannot, or is larger.
bool ReadFile(const char* path, eBytes& data, size_t limit);
// Replaces path atomically with data (the old file stays on any failure).
bool WriteFile(const char* path, const eBytes& data);

}//namespace xStateFile
