// CRC-16-CCITT of floppy ID and data fields (polynomial 0x1021, MSB first,
// preset 0xFFFF, no final inversion). Every field is preceded by three A1
// sync bytes that the CRC covers, so a field's CRC starts from the value
// after those three bytes and then takes the address mark and the field.
#pragma once

#include "core/device.h"

enum
{
	CRC_PRESET = 0xFFFF,
	CRC_POLYNOMIAL = 0x1021,
	CRC_AFTER_SYNC = 0xCDB4,   // CRC of A1 A1 A1 from the preset
};

// One table entry per value of the CRC's high byte; built at compile time.
struct eCrc16Table
{
	word entry[256];
	constexpr eCrc16Table() : entry()
	{
		for(int i = 0; i < 256; ++i)
		{
			int crc = i << 8;
			for(int bit = 0; bit < 8; ++bit)
				crc = (crc & 0x8000) ? ((crc << 1) ^ CRC_POLYNOMIAL) : (crc << 1);
			entry[i] = word(crc);
		}
	}
};
inline constexpr eCrc16Table crc16_table;

inline word Crc16(word crc, byte b)
{
	return word((crc << 8) ^ crc16_table.entry[(crc >> 8) ^ b]);
}
