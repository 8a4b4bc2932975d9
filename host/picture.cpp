// The plain conversion runs every host frame: four pixels per step.
#include "host/picture.h"

namespace xHost
{

static_assert(PICTURE_WIDTH % 4 == 0, "rows are converted four pixels at a time");

void ConvertPicture(const uint8_t* picture, void* pixels, int pitch)
{
	uint8_t* row = static_cast<uint8_t*>(pixels);
	for(int y = 0; y < PICTURE_HEIGHT; ++y, row += pitch)
	{
		uint16_t* dst = reinterpret_cast<uint16_t*>(row);
		for(int x = 0; x < PICTURE_WIDTH; x += 4)
		{
			dst[x + 0] = palette16[picture[x + 0] & INDEX_MASK];
			dst[x + 1] = palette16[picture[x + 1] & INDEX_MASK];
			dst[x + 2] = palette16[picture[x + 2] & INDEX_MASK];
			dst[x + 3] = palette16[picture[x + 3] & INDEX_MASK];
		}
		picture += PICTURE_WIDTH;
	}
}

void BlendPicture(const uint8_t* picture, const uint32_t* overlay, void* pixels, int pitch)
{
	uint8_t* row = static_cast<uint8_t*>(pixels);
	for(int y = 0; y < PICTURE_HEIGHT; ++y, row += pitch)
	{
		uint16_t* dst = reinterpret_cast<uint16_t*>(row);
		for(int x = 0; x < PICTURE_WIDTH; ++x)
		{
			// Most of the overlay is transparent: outside the dialogs.
			const uint32_t v = overlay[x];
			dst[x] = v ? BlendPixel(picture[x], v) : palette16[picture[x] & INDEX_MASK];
		}
		picture += PICTURE_WIDTH;
		overlay += PICTURE_WIDTH;
	}
}

}//namespace xHost
