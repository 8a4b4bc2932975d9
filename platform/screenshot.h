// The picture as a 320 x 240 RGB image and its PNG file.
#pragma once

#include "platform/handler.h"

#include <cstdint>

namespace xPlatform
{

enum
{
	RGB_BYTES_PER_PIXEL = 3,
	SCREENSHOT_ROW_BYTES = SCREEN_WIDTH * RGB_BYTES_PER_PIXEL,
	SCREENSHOT_BYTES = SCREENSHOT_ROW_BYTES * SCREEN_HEIGHT,
	COLOUR_LEVEL = 200,        // a colour bit at normal brightness
	COLOUR_LEVEL_BRIGHT = 255, // with the bright bit
};

// The host palette: colour index (bit 0 blue, 1 red, 2 green, 3 bright) to
// red, green, blue.
void PaletteColour(uint8_t index, uint8_t rgb[RGB_BYTES_PER_PIXEL]);

// Converts the colour-index picture; with an overlay, each pixel is blended
// as the display does it: the picture's channel shifted right by the
// overlay's bits 24-31, plus the overlay's channel, modulo 256.
void PictureToRgb(const uint8_t* picture, const uint32_t* overlay, uint8_t* rgb);

// Writes the RGB image as an 8-bit RGB PNG. The file is written beside the
// target and renamed into place, so a failure leaves any old file intact.
bool WritePng(const char* path, const uint8_t* rgb);

}//namespace xPlatform
