// The sixteen Spectrum colours in the two forms the display code needs.
//
// Index bits: 0 blue, 1 red, 2 green, 3 bright. A colour gun is at 200 for a
// normal colour and 255 for a bright one, so bright black stays black.
// palette16 is the RGB565 pixel of the 16-bit display; palette32 holds the
// same colour with red in bits 0-7, green in 8-15 and blue in 16-23, the
// layout of the user interface's overlay, for blending, also ready shifted.
#pragma once

#include <cstdint>

namespace xHost
{

enum
{
	COLOUR_COUNT = 16,
	LEVEL_NORMAL = 200,
	LEVEL_BRIGHT = 255,
	INDEX_BLUE = 0x01,
	INDEX_RED = 0x02,
	INDEX_GREEN = 0x04,
	INDEX_BRIGHT = 0x08,
};

extern const uint16_t palette16[COLOUR_COUNT];
extern const uint32_t palette32[COLOUR_COUNT];

enum { CHANNEL_BITS = 8 }; // shifting a channel this far or more leaves nothing

// palette32 with every channel shifted right by 0 to CHANNEL_BITS bits, so
// blending the overlay's darkened picture needs no shifts per pixel.
struct eShiftedPalette
{
	uint32_t colour[CHANNEL_BITS + 1][COLOUR_COUNT];
};
extern const eShiftedPalette shifted_palette32;

}//namespace xHost
