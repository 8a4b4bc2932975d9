// The built-in character set: 256 characters of 8 x 8 pixels, one bit per
// pixel, bit 7 leftmost, stored as 8 rows of 256 bytes (byte 256 r + n is
// row r of character n). Glyphs sit in rows 1-6 and columns 0-5 of their
// cell; text is drawn in cells of FontSize() showing rows 1 and down and the
// leftmost columns. Characters above 0x5F are drawn as the character 0x20
// lower, so lower-case letters show as capitals.
#pragma once

#include <cstdint>

namespace xUi
{

enum
{
	kFontChars = 256,
	kFontRows = 8,
	kFontFirstRow = 1, // row 0 of every glyph is blank
	kFontFolded = 0x5F, // above this, characters fold onto the ones 0x20 lower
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

// The character whose glyph is drawn for ch.
inline int FontGlyph(uint8_t ch)
{
	return ch > kFontFolded ? ch - 0x20 : ch;
}

}//namespace xUi
