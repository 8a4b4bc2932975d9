// Reading the overlay back in tests: pixels, glyphs drawn with the font.
#pragma once

#include <string>

#include "ui/font.h"
#include "ui/overlay.h"

namespace xUiTest
{

inline uint32_t Pixel(int x, int y)
{
	return xUi::OverlayBuffer()[y * xUi::OVERLAY_WIDTH + x];
}

// Whether the 6 x 6 cell at (x, y) shows exactly the glyph of ch: text colour
// where the font has a bit, anything else where it has none.
inline bool GlyphAt(int x, int y, char ch)
{
	const uint8_t* font = xUi::FontData();
	const int g = xUi::FontGlyph(uint8_t(ch));
	for(int row = 0; row < 6; ++row)
		for(int col = 0; col < 6; ++col)
		{
			const bool bit = font[(xUi::FONT_FIRST_ROW + row) * xUi::FONT_CHARS + g] & (0x80 >> col);
			if(bit != (Pixel(x + col, y + row) == xUi::kColourText))
				return false;
		}
	return true;
}

inline bool TextAt(int x, int y, const std::string& text)
{
	for(size_t i = 0; i < text.size(); ++i)
		if(!GlyphAt(x + 6 * int(i), y, text[i]))
			return false;
	return true;
}

// Pixels of the rectangle equal to colour.
inline int CountColour(const xUi::eRect& r, uint32_t colour)
{
	int n = 0;
	for(int y = r.top; y < r.bottom; ++y)
		for(int x = r.left; x < r.right; ++x)
			n += Pixel(x, y) == colour;
	return n;
}

inline int CountColour(uint32_t colour)
{
	return CountColour(xUi::eRect(0, 0, xUi::OVERLAY_WIDTH, xUi::OVERLAY_HEIGHT), colour);
}

}//namespace xUiTest
