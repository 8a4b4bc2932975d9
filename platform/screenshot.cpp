// PNG screenshots through libpng.
#include "platform/screenshot.h"

#include "files/replace_file.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace xPlatform
{

enum
{
	COLOUR_BLUE = 0x01,
	COLOUR_RED = 0x02,
	COLOUR_GREEN = 0x04,
	COLOUR_BRIGHT = 0x08,
	OVERLAY_SHIFT = 24,
	PNG_BIT_DEPTH = 8,
};

void PaletteColour(uint8_t index, uint8_t rgb[RGB_BYTES_PER_PIXEL])
{
	const uint8_t level = index & COLOUR_BRIGHT ? COLOUR_LEVEL_BRIGHT : COLOUR_LEVEL;
	rgb[0] = index & COLOUR_RED ? level : 0;
	rgb[1] = index & COLOUR_GREEN ? level : 0;
	rgb[2] = index & COLOUR_BLUE ? level : 0;
}

void PictureToRgb(const uint8_t* picture, const uint32_t* overlay, uint8_t* rgb)
{
	// The sixteen colours are worked out once per picture, so the pixel loop only copies or blends
	// table entries.
	uint8_t palette[16][RGB_BYTES_PER_PIXEL];
	for(int i = 0; i < 16; ++i)
		PaletteColour(uint8_t(i), palette[i]);
	for(int p = 0; p < SCREEN_WIDTH * SCREEN_HEIGHT; ++p, rgb += RGB_BYTES_PER_PIXEL)
	{
		// The mask keeps the index inside the sixteen entries, whatever the upper bits of a
		// picture byte hold.
		const uint8_t* e = palette[picture[p] & 15];
		if(!overlay)
		{
			memcpy(rgb, e, RGB_BYTES_PER_PIXEL);
			continue;
		}
		const uint32_t v = overlay[p];
		const uint32_t shift = v >> OVERLAY_SHIFT;
		for(int c = 0; c < RGB_BYTES_PER_PIXEL; ++c)
		{
			// Channel c lies in bits 8c to 8c+7, so the overlay keeps red in its lowest byte, the
			// same order as rgb.
			const uint32_t add = (v >> (8 * c)) & 0xFF;
			// A shift of 8 or more leaves nothing of an 8-bit channel; the test also avoids
			// shifting by 32 or more, which C++ leaves undefined. With shift 1, a picture level of
			// 200 and an overlay channel of 60 give 100 + 60 = 160.
			const uint32_t base = shift < 8 ? uint32_t(e[c]) >> shift : 0;
			rgb[c] = uint8_t(add + base);
		}
	}
}

// libpng reports errors by longjmp: nothing with a destructor may live here.
static bool EncodePng(FILE* f, const uint8_t* rgb)
{
	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
	if(!png)
		return false;
	png_infop info = png_create_info_struct(png);
	if(!info)
	{
		png_destroy_write_struct(&png, nullptr);
		return false;
	}
	png_bytep rows[SCREEN_HEIGHT];
	for(int y = 0; y < SCREEN_HEIGHT; ++y)
		rows[y] = const_cast<png_bytep>(rgb + y * SCREENSHOT_ROW_BYTES);
	// Set once both structures exist and before the first write call, so that an error in a later
	// call lands here and frees both.
	if(setjmp(png_jmpbuf(png)))
	{
		png_destroy_write_struct(&png, &info);
		return false;
	}
	png_init_io(png, f);
	png_set_IHDR(png, info, SCREEN_WIDTH, SCREEN_HEIGHT, PNG_BIT_DEPTH, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
	             PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
	png_write_info(png, info);
	png_write_image(png, rows);
	png_write_end(png, info);
	png_destroy_write_struct(&png, &info);
	return true;
}

// Gives the encoder the untyped signature that ReplaceFile calls back with the image.
static bool WritePngImage(FILE* f, const void* rgb)
{
	return EncodePng(f, static_cast<const uint8_t*>(rgb));
}

bool WritePng(const char* path, const uint8_t* rgb)
{
	return xReplaceFile::ReplaceFile(path, WritePngImage, rgb);
}

}//namespace xPlatform
