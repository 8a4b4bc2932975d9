// The tables are built at compile time from the gun levels.
#include "host/palette.h"

namespace xHost
{

namespace
{

constexpr uint32_t Level(int index) { return (index & INDEX_BRIGHT) ? LEVEL_BRIGHT : LEVEL_NORMAL; }
constexpr uint32_t Red(int index) { return (index & INDEX_RED) ? Level(index) : 0; }
constexpr uint32_t Green(int index) { return (index & INDEX_GREEN) ? Level(index) : 0; }
constexpr uint32_t Blue(int index) { return (index & INDEX_BLUE) ? Level(index) : 0; }

// RGB565 keeps the top 5 bits of red and blue and the top 6 of green.
constexpr uint16_t Pixel565(int i)
{
	// Index 2, red at level 200 (0xC8), gives 0xC800; index 10, bright red, gives 0xF800.
	return uint16_t((Red(i) & 0xF8) << 8 | (Green(i) & 0xFC) << 3 | Blue(i) >> 3);
}
constexpr uint32_t Pixel32(int i) { return Red(i) | Green(i) << 8 | Blue(i) << 16; }

constexpr eShiftedPalette Shifted()
{
	eShiftedPalette p = {};
	// The bound is inclusive: a shift by 8 turns even 255 into 0, so the last row is black.
	for(int s = 0; s <= CHANNEL_BITS; ++s)
	{
		// Channels are shifted before packing, so no bits spill into a neighbour: at s = 1, index
		// 14 gives 127 | 127 << 8, which is 0x7F7F.
		for(int i = 0; i < COLOUR_COUNT; ++i)
			p.colour[s][i] = (Red(i) >> s) | (Green(i) >> s) << 8 | (Blue(i) >> s) << 16;
	}
	return p;
}

}//namespace

// The header's extern declarations give these const tables external linkage; without them they
// would be local to this file.
const uint16_t palette16[COLOUR_COUNT] =
{
	Pixel565(0), Pixel565(1), Pixel565(2), Pixel565(3), Pixel565(4), Pixel565(5), Pixel565(6), Pixel565(7),
	Pixel565(8), Pixel565(9), Pixel565(10), Pixel565(11), Pixel565(12), Pixel565(13), Pixel565(14), Pixel565(15),
};

const uint32_t palette32[COLOUR_COUNT] =
{
	Pixel32(0), Pixel32(1), Pixel32(2), Pixel32(3), Pixel32(4), Pixel32(5), Pixel32(6), Pixel32(7),
	Pixel32(8), Pixel32(9), Pixel32(10), Pixel32(11), Pixel32(12), Pixel32(13), Pixel32(14), Pixel32(15),
};

constexpr eShiftedPalette shifted_palette32 = Shifted();

}//namespace xHost
