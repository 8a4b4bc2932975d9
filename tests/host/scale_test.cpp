// Protects the window's enlargement: every pixel a whole square, rows apart
// by their pitches, nothing written past the picture; and the scale that
// fits a screen.
#include <gtest/gtest.h>

#include <vector>

#include "host/scale.h"

using namespace xHost;

TEST(Scale, EveryPixelBecomesASquareAndNothingElseIsWritten)
{
	enum { W = 5, H = 3, SRC_PITCH = 16 }; // two bytes of padding per source row
	std::vector<uint8_t> src(SRC_PITCH * H, 0xEE);
	for(int y = 0; y < H; ++y)
		for(int x = 0; x < W; ++x)
			reinterpret_cast<uint16_t*>(src.data() + y * SRC_PITCH)[x] = uint16_t(0x100 * y + x + 1);
	for(int scale : { 1, 2, 3 })
	{
		SCOPED_TRACE(scale);
		const int dst_pitch = (W * scale + 4) * 2; // four pixels the scaler must not touch per row
		const uint16_t kUntouched = 0xBEEF;
		std::vector<uint16_t> dst(size_t(dst_pitch / 2) * (H * scale + 1), kUntouched);
		ScalePixels16(src.data(), SRC_PITCH, W, H, dst.data(), dst_pitch, scale);
		for(int y = 0; y < H * scale + 1; ++y)
			for(int x = 0; x < dst_pitch / 2; ++x)
			{
				const uint16_t got = dst[size_t(y) * (dst_pitch / 2) + x];
				const bool inside = x < W * scale && y < H * scale;
				const uint16_t want = inside ? uint16_t(0x100 * (y / scale) + x / scale + 1) : kUntouched;
				ASSERT_EQ(got, want) << x << "," << y;
			}
	}
	// A scale below 1 writes nothing.
	std::vector<uint16_t> dst(64, 0x1234);
	ScalePixels16(src.data(), SRC_PITCH, W, H, dst.data(), 20, 0);
	for(uint16_t p : dst)
		EXPECT_EQ(p, 0x1234);
}

TEST(Scale, TheFittingScaleKeepsTheAspect)
{
	struct { int w, h, sw, sh, scale; } cases[] = {
		{ 320, 240, 1920, 1080, 4 }, // the height decides: 4 x 240 = 960
		{ 320, 240, 1280, 1024, 4 },
		{ 320, 240, 1024, 768, 3 },
		{ 320, 240, 800, 600, 2 },
		{ 320, 240, 320, 240, 1 },
		{ 320, 240, 300, 200, 1 },   // too small: shown as it is
		{ 320, 240, 0, 0, 1 },
		{ 0, 240, 1920, 1080, 1 },
	};
	for(const auto& c : cases)
		EXPECT_EQ(FittingScale(c.w, c.h, c.sw, c.sh), c.scale) << c.sw << "x" << c.sh;
}
