/*
 * Turns tagged sections into a packed file image and back, and moves whole files between memory
 * and disk. Writing goes through AddSection, Pack and WriteFile, reading through ReadFile, Unpack
 * and FindSection. They share no state: each step passes an eBytes on, and FindSection's pointer
 * into it is valid only until that buffer changes.
 */
#include "machine/state_file.h"

#include <cstdio>
#include <cstring>
#include <zlib.h>

#include "core/state_stream.h"
#include "files/regular_file.h"
#include "files/replace_file.h"

namespace xStateFile
{
namespace
{
const char MAGIC[8] = { 'V', 'A', 'N', 'T', 'O', 'R', 'S', 'T' };
const size_t SECTION_HEADER = 10;

void Put32(byte* p, dword v)
{
	p[0] = byte(v);
	p[1] = byte(v >> 8);
	p[2] = byte(v >> 16);
	p[3] = byte(v >> 24);
}

bool WriteBytes(FILE* f, const void* context)
{
	const eBytes& data = *static_cast<const eBytes*>(context);
	// Empty data succeeds without a write, since data() may then be null.
	return data.empty() || fwrite(data.data(), 1, data.size(), f) == data.size();
}
}

void AddSection(eBytes& contents, dword tag, word version, const void* payload, size_t size)
{
	byte head[SECTION_HEADER];
	Put32(head, tag);
	head[4] = byte(version);
	head[5] = byte(version >> 8);
	Put32(head + 6, dword(size));
	contents.insert(contents.end(), head, head + SECTION_HEADER);
	const byte* p = static_cast<const byte*>(payload);
	if(size)
		contents.insert(contents.end(), p, p + size);
}

bool FindSection(const eBytes& contents, dword tag, const byte** payload, size_t* size, word* version)
{
	eStateReader in(contents.data(), contents.size());
	while(in.Ok() && !in.AtEnd())
	{
		const dword t = in.U32();
		const word v = in.U16();
		const dword n = in.U32();
		if(!in.Ok() || n > in.Left())
			return false;
		// The payload starts where the reader stands: with 30 bytes of contents and 20 left after
		// the header, at is 10.
		const size_t at = contents.size() - in.Left();
		in.Part(n);
		if(t == tag)
		{
			*payload = contents.data() + at;
			*size = n;
			if(version)
				*version = v;
			return true;
		}
	}
	return false;
}

bool Pack(const eBytes& contents, eBytes& file)
{
	// Worst-case room goes in; compress2 overwrites packed with the real size, and the resize
	// below trims the file to it.
	uLongf packed = compressBound(uLong(contents.size()));
	file.assign(HEADER_SIZE + packed, 0);
	// Level 6: a 130 KB machine packs in a few milliseconds even on the console.
	if(compress2(file.data() + HEADER_SIZE, &packed, contents.data(), uLong(contents.size()), 6) != Z_OK)
	{
		file.clear();
		return false;
	}
	file.resize(HEADER_SIZE + packed);
	memcpy(file.data(), MAGIC, sizeof(MAGIC));
	file[8] = byte(FILE_VERSION);
	file[9] = byte(FILE_VERSION >> 8);
	file[10] = file[11] = 0;
	Put32(&file[12], dword(contents.size()));
	Put32(&file[16], dword(crc32(0, contents.data(), uInt(contents.size()))));
	Put32(&file[20], dword(packed));
	return true;
}

bool Unpack(const byte* file, size_t size, eBytes& contents)
{
	contents.clear();
	eStateReader in(file, size);
	char magic[sizeof(MAGIC)];
	in.Bytes(magic, sizeof(magic));
	const word version = in.U16();
	const word reserved = in.U16();
	const dword raw_size = in.U32();
	const dword raw_crc = in.U32();
	const dword packed = in.U32();
	if(!in.Ok() || memcmp(magic, MAGIC, sizeof(MAGIC)) || version != FILE_VERSION || reserved)
		return false;
	// The size is capped before the resize, so a damaged header cannot demand up to 4 GB. The
	// packed size must fill the file exactly: a 100-byte file must declare 76.
	if(raw_size > MAX_CONTENTS || packed != in.Left())
		return false;
	contents.resize(raw_size);
	// The declared size bounds the output: a stream that would unpack to
	// more fails here instead of growing without limit.
	uLongf out = raw_size;
	uLong used = packed;
	const int r = uncompress2(contents.data(), &out, file + HEADER_SIZE, &used);
	// Z_OK alone is not enough: out catches a stream shorter than declared, used one with bytes
	// left over behind it.
	if(r != Z_OK || out != raw_size || used != packed || dword(crc32(0, contents.data(), uInt(out))) != raw_crc)
	{
		contents.clear();
		return false;
	}
	return true;
}

bool ReadFile(const char* path, eBytes& data, size_t limit)
{
	data.clear();
	// Only a regular file: a FIFO in the states folder would block the program.
	FILE* f = xRegularFile::OpenForReading(path);
	if(!f)
		return false;
	byte chunk[16384];
	bool ok = true;
	for(;;)
	{
		const size_t n = fread(chunk, 1, sizeof(chunk), f);
		if(data.size() + n > limit)
		{
			ok = false;
			break;
		}
		data.insert(data.end(), chunk, chunk + n);
		// A short read means end or error, and ferror tells which. A file of exactly 16384 bytes
		// takes a second read, which returns 0.
		if(n < sizeof(chunk))
		{
			ok = !ferror(f);
			break;
		}
	}
	fclose(f);
	if(!ok)
		data.clear();
	return ok;
}

bool WriteFile(const char* path, const eBytes& data)
{
	return xReplaceFile::ReplaceFile(path, WriteBytes, &data);
}

}//namespace xStateFile
