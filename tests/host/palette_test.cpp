// Protects the sixteen display colours: 200/255 gun levels, RGB565 packing and the overlay's 32-bit layout.
#include "host/palette.h"

#include <gtest/gtest.h>

using namespace xHost;

TEST(Palette, EveryIndexHasItsColourInBothForms)
{
	struct Case { int index; uint16_t rgb565; uint32_t bgr32; };
	// RGB565 of 200 is 0xC800 (red), 0x0640 (green), 0x0019 (blue).
	static const Case cases[] =
	{
		{ 0, 0x0000, 0x000000 },
		{ 1, 0x0019, 0xC80000 },  // blue
		{ 2, 0xC800, 0x0000C8 },  // red
		{ 3, 0xC819, 0xC800C8 },  // magenta
		{ 4, 0x0640, 0x00C800 },  // green
		{ 5, 0x0659, 0xC8C800 },  // cyan
		{ 6, 0xCE40, 0x00C8C8 },  // yellow
		{ 7, 0xCE59, 0xC8C8C8 },  // white
		{ 8, 0x0000, 0x000000 },  // bright black is black
		{ 9, 0x001F, 0xFF0000 },
		{ 10, 0xF800, 0x0000FF },
		{ 11, 0xF81F, 0xFF00FF },
		{ 12, 0x07E0, 0x00FF00 },
		{ 13, 0x07FF, 0xFFFF00 },
		{ 14, 0xFFE0, 0x00FFFF },
		{ 15, 0xFFFF, 0xFFFFFF },
	};
	for(const Case& c : cases)
	{
		SCOPED_TRACE(c.index);
		EXPECT_EQ(palette16[c.index], c.rgb565);
		EXPECT_EQ(palette32[c.index], c.bgr32);
	}
}
