// Entry texts of standard data blocks: a ROM header shows its type, name,
// start and length; any other block its flag and payload size.
#include "tape/tape_image.h"

#include <cstdio>

enum
{
	FLAG_HEADER = 0x00,
	FLAG_DATA = 0xFF,
	HEADER_BLOCK_SIZE = 19,       // flag, 17 header bytes, checksum
	HEADER_TYPE = 1,
	HEADER_NAME = 2,
	HEADER_NAME_SIZE = 10,
	HEADER_LENGTH = 12,
	HEADER_START = 14,
	TYPE_PROGRAM = 0,
	TYPE_CODE = 3,
	PRINTABLE_FIRST = 0x20,
	PRINTABLE_LAST = 0x7F,
};

void DescribeDataBlock(const byte* data, dword n, char* text)
{
	byte check = 0;
	for(dword i = 0; i < n; ++i)
		check ^= data[i];
	const char* crc = check ? "bad" : "ok";
	// A block too short for a flag and a checksum has no payload to count.
	const int payload = n >= 2 ? int(n - 2) : 0;
	const byte flag = n ? data[0] : byte(FLAG_DATA);
	if(flag == FLAG_HEADER && n == HEADER_BLOCK_SIZE &&
		(data[HEADER_TYPE] == TYPE_PROGRAM || data[HEADER_TYPE] == TYPE_CODE))
	{
		char name[HEADER_NAME_SIZE + 1];
		int len = 0;
		for(int i = 0; i < HEADER_NAME_SIZE; ++i)
		{
			const byte c = data[HEADER_NAME + i];
			name[len++] = c >= PRINTABLE_FIRST && c <= PRINTABLE_LAST ? char(c) : '?';
		}
		// Names are padded with spaces; the first character always stays.
		while(len > 1 && name[len - 1] == ' ')
			--len;
		name[len] = 0;
		const int start = data[HEADER_START] | (data[HEADER_START + 1] << 8);
		const int length = data[HEADER_LENGTH] | (data[HEADER_LENGTH + 1] << 8);
		snprintf(text, eTapeImage::TEXT_SIZE, "%s: \"%s\" %d,%d, crc %s",
			data[HEADER_TYPE] == TYPE_PROGRAM ? "Program" : "Bytes", name, start, length, crc);
	}
	else if(flag == FLAG_DATA)
		snprintf(text, eTapeImage::TEXT_SIZE, "data block, %d bytes, crc %s", payload, crc);
	else
		snprintf(text, eTapeImage::TEXT_SIZE, "#%02X block, %d bytes, crc %s", flag, payload, crc);
}
