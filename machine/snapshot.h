// SNA and Z80 snapshot images: the layouts shared by the loaders, the saver
// and their tests. Every loader reads only inside the data it is given and
// writes only inside the RAM banks.
#pragma once

#include <vector>

#include "core/device.h"

class eDazuzo;

namespace xSnapshot
{

enum
{
	BANK_SIZE = 0x4000,
	// SNA: a 27-byte register header, then banks 5, 2 and the bank at 0xC000.
	SNA_HEADER = 27,
	SNA_48K_SIZE = SNA_HEADER + 3 * BANK_SIZE,       // 49179
	SNA_128K_EXTRA = 4,                              // PC, paging byte, TR-DOS flag
	SNA_128K_SIZE = SNA_48K_SIZE + SNA_128K_EXTRA + 5 * BANK_SIZE,   // 131103
	SNA_128K_LONG_SIZE = SNA_128K_SIZE + BANK_SIZE,  // 147487: the bank at 0xC000 stored twice
	// 512K: banks 8-31 in ascending order after either 128K layout, and bank
	// bits 3 and 4 in bits 6 and 7 of the paging byte.
	SNA_512K_EXTRA = 24 * BANK_SIZE,
	SNA_BUFFER_SIZE = SNA_128K_LONG_SIZE + SNA_512K_EXTRA + 1,
	// Z80: a 30-byte header; version 2 and 3 files add an extension and memory blocks.
	Z80_HEADER = 30,
	Z80_V1_MEMORY = 3 * BANK_SIZE,
	Z80_RAW_BLOCK = 0xFFFF,
	// A loaded state reaches the border and the 128K paging through their ports.
	PORT_BORDER = 0x00FE,
	PORT_PAGING = 0x7FFD,
};

// A 16-bit value as both formats store it: low byte first.
inline word Word(const byte* p)
{
	return word(p[0] | (p[1] << 8));
}

bool LoadSna(eDazuzo& machine, const byte* data, size_t size);
bool LoadZ80(eDazuzo& machine, const byte* data, size_t size);
// SZX (zx-state): see machine/snapshot_szx.cpp for what it holds.
bool LoadSzx(eDazuzo& machine, const byte* data, size_t size);
// The machine as an SZX file in out; returns its size, 0 on failure.
size_t BuildSzx(eDazuzo& machine, std::vector<byte>& out);
// Fills buffer (SNA_BUFFER_SIZE bytes) with the machine's state as SNA and
// returns the image size. In 48K mode PC is pushed onto the machine's stack;
// with 512K of RAM the further banks follow the 128K image.
size_t BuildSna(eDazuzo& machine, byte* buffer);

// Expands the Z80 run-length coding (ED ED n b = n copies of b) of n input
// bytes into an output area of capacity bytes, which is cleared first.
// Returns the number of bytes produced.
size_t UnpackZ80(const byte* src, size_t n, byte* dst, size_t capacity);

}//namespace xSnapshot
