// The built-in character set: 256 characters of 8 x 8 pixels, one bit per
// pixel, bit 7 leftmost, stored as 8 rows of 256 bytes (byte 256 r + n is
// row r of character n). Glyphs sit in rows 1-6 and columns 0-5 of their
// cell; text is drawn in cells of FontSize() showing rows 1 and down and the
// leftmost columns. Printable ASCII (0x20-0x7E) has glyphs, lower case
// included; everything else is blank.
#pragma once

#include <cstdint>

namespace xUi
{

enum
{
	FONT_CHARS = 256,
	FONT_ROWS = 8,
	FONT_FIRST_ROW = 1, // row 0 of every glyph is blank
};

struct eFontCell
{
	int width;
	int height;
};

// Sets the cell the text is drawn in (6 x 6 in this program); the glyphs are
// always the built-in ones. Widths beyond 8 and heights beyond 7 are cut to
// what a glyph holds.
void FontInit(int width, int height);
eFontCell FontSize();

// The 2048 bytes of glyph rows.
const uint8_t* FontData();

// The character whose glyph is drawn for ch: every character has its own.
inline int FontGlyph(uint8_t ch)
{
	return ch;
}

}//namespace xUi
