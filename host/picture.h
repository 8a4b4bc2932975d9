// Turns the emulator's colour-index picture into 16-bit RGB565 display rows.
//
// The plain form is one palette lookup per pixel. With the user interface's
// overlay each pixel's colour is first shifted right by the overlay's bits
// 24-31 and then the overlay's colour is added per channel, modulo 256 (the
// user interface relies on the wrap, nothing saturates). Rows go pitch bytes
// apart; bytes between rows are left as they are.
#pragma once

#include "host/palette.h"

namespace xHost
{

enum
{
	PICTURE_WIDTH = 320,
	PICTURE_HEIGHT = 240,
	PICTURE_PIXELS = PICTURE_WIDTH * PICTURE_HEIGHT,
	INDEX_MASK = COLOUR_COUNT - 1,
	OVERLAY_SHIFT_BIT = 24,
};

// One blended pixel: picture colour index and overlay value. Each channel is
// added on its own, so a sum that wraps never carries into the next one.
inline uint16_t BlendPixel(uint8_t index, uint32_t overlay)
{
	uint32_t shift = overlay >> OVERLAY_SHIFT_BIT;
	if(shift > CHANNEL_BITS)
		shift = CHANNEL_BITS;
	const uint32_t e = shifted_palette32.colour[shift][index & INDEX_MASK];
	const uint32_t red = (overlay + e) & 0xF8;
	const uint32_t green = ((overlay >> 8) + (e >> 8)) & 0xFC;
	const uint32_t blue = ((overlay >> 16) + (e >> 16)) & 0xFF;
	return uint16_t(red << 8 | green << 3 | blue >> 3);
}

// picture: PICTURE_PIXELS colour indices (only bits 0-3 are used);
// pixels: PICTURE_HEIGHT rows of PICTURE_WIDTH 16-bit pixels, pitch bytes apart.
// With rows, only the rows y where rows[y] is nonzero: the others are left
// as they are.
void ConvertPicture(const uint8_t* picture, void* pixels, int pitch, const uint8_t* rows = nullptr);
// The same with the overlay's PICTURE_PIXELS values blended in, in rows
// first_row up to end_row (exclusive, clamped to the picture); the caller
// vouches that the overlay is transparent in every other row, which is
// converted as by ConvertPicture.
// With rows, only the rows y where rows[y] is nonzero, as ConvertPicture.
void BlendPicture(const uint8_t* picture, const uint32_t* overlay, void* pixels, int pitch,
                  int first_row = 0, int end_row = PICTURE_HEIGHT, const uint8_t* rows = nullptr);

}//namespace xHost
