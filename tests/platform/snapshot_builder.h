// Builds 48K snapshots for tests: a machine parked in a JR $ loop with a
// chosen border and screen memory.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace xTestFiles
{

enum
{
	SNA_HEADER = 27,
	RAM_48K = 49152,
	RAM_START = 0x4000,
	PARK_ADDRESS = 0x8000,   // where the JR $ loop sits
	STACK_ADDRESS = 0xFF00,
	Z80_V1_HEADER = 30,
};

// 48K RAM image (0x4000-0xFFFF): the loop at PARK_ADDRESS, the rest zero.
inline std::vector<unsigned char> ParkedRam()
{
	std::vector<unsigned char> ram(RAM_48K, 0);
	ram[PARK_ADDRESS - RAM_START] = 0x18;      // JR $
	ram[PARK_ADDRESS - RAM_START + 1] = 0xFE;
	return ram;
}

// SNA: PC is popped from the stack, so SP points at PARK_ADDRESS stored there.
inline std::vector<unsigned char> Sna48(const std::vector<unsigned char>& ram_in, int border)
{
	std::vector<unsigned char> ram = ram_in;
	ram[STACK_ADDRESS - RAM_START] = uint8_t(PARK_ADDRESS);
	ram[STACK_ADDRESS - RAM_START + 1] = uint8_t(PARK_ADDRESS >> 8);
	std::vector<unsigned char> sna(SNA_HEADER + ram.size(), 0);
	sna[19] = 0;  // IFF2: interrupts off
	sna[23] = uint8_t(STACK_ADDRESS);
	sna[24] = uint8_t(STACK_ADDRESS >> 8);
	sna[25] = 1;  // IM 1
	sna[26] = uint8_t(border);
	std::copy(ram.begin(), ram.end(), sna.begin() + SNA_HEADER);
	return sna;
}

// Z80 version 1, uncompressed: PC in the header.
inline std::vector<unsigned char> Z80v1(const std::vector<unsigned char>& ram, int pc, int border)
{
	std::vector<unsigned char> z80(Z80_V1_HEADER + ram.size(), 0);
	z80[6] = uint8_t(pc);
	z80[7] = uint8_t(pc >> 8);
	z80[8] = uint8_t(STACK_ADDRESS);
	z80[9] = uint8_t(STACK_ADDRESS >> 8);
	z80[12] = uint8_t((border & 7) << 1);  // bit 5 clear: not compressed
	z80[29] = 1;                           // IM 1
	std::copy(ram.begin(), ram.end(), z80.begin() + Z80_V1_HEADER);
	return z80;
}

}//namespace xTestFiles
