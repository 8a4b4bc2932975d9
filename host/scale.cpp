/*
 * Enlarges a picture row by row, widening each row once and copying it downwards, and finds the
 * scale by whole division.
 */
#include "host/scale.h"

#include <cstring>

namespace xHost
{

void ScalePixels16(const void* src, int src_pitch, int width, int height, void* dst, int dst_pitch, int scale)
{
	if(scale < 1)
		return;
	const uint8_t* in = static_cast<const uint8_t*>(src);
	uint8_t* out = static_cast<uint8_t*>(dst);
	// The copies leave out the pitch's padding: 320 pixels at scale 2 are 1280 bytes.
	const size_t row_bytes = size_t(width) * size_t(scale) * sizeof(uint16_t);
	for(int y = 0; y < height; ++y, in += src_pitch)
	{
		const uint16_t* s = reinterpret_cast<const uint16_t*>(in);
		uint16_t* d = reinterpret_cast<uint16_t*>(out);
		for(int x = 0; x < width; ++x)
			for(int i = 0; i < scale; ++i)
				*d++ = s[x];
		// The other rows of the square are copies of the first.
		for(int i = 1; i < scale; ++i)
			memcpy(out + i * dst_pitch, out, row_bytes);
		out += scale * dst_pitch;
	}
}

int FittingScale(int width, int height, int area_width, int area_height)
{
	if(width <= 0 || height <= 0)
		return 1;
	const int sx = area_width / width;
	const int sy = area_height / height;
	// The tighter direction decides: 320 x 240 in 1024 x 600 gives 3 and 2, so 2.
	const int s = sx < sy ? sx : sy;
	return s < 1 ? 1 : s;
}

}//namespace xHost
