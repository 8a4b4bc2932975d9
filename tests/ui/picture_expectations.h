// The stored expectations of the menu, browser and keyboard pictures: the
// highlight colours at known pixels and the texts drawn with our font, as
// they appear in a 320 x 240 RGB picture with the overlay blended in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/font.h"

namespace xUiTest
{

struct eRgb
{
	uint8_t r, g, b;
	bool operator==(const eRgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

// The overlay colours that replace the picture (shift 8), as RGB.
const eRgb kRgbText = { 0xFF, 0xFF, 0xFF };
const eRgb kRgbFocus = { 0x00, 0x80, 0x00 };
const eRgb kRgbLatched = { 0xB0, 0x00, 0x00 };
const eRgb kRgbLatchedFocus = { 0x80, 0x00, 0x80 };
const eRgb kRgbSelected = { 0x00, 0x60, 0xB0 };
const eRgb kRgbDialog = { 0x28, 0x28, 0x28 };   // the panels hide the picture
const eRgb kRgbError = { 0x90, 0x00, 0x00 };

struct ePixelExpect
{
	int x, y;
	eRgb colour;
	const char* what;
};

struct eTextExpect
{
	int x, y;          // top-left of the first 6 x 6 cell
	const char* text;
};

struct ePictureExpect
{
	std::vector<ePixelExpect> pixels;
	std::vector<eTextExpect> texts;
};

// The menu just opened: "open file" focused (green), the other lines on the
// menu's dimmed grey.
inline ePictureExpect MenuPicture()
{
	return {
		{
			{ 14, 14, kRgbFocus, "left end of the focused first line" },
			{ 131, 19, kRgbFocus, "right end of the focused first line" },
		},
		{
			{ 16, 14, "open file         >" },
			{ 16, 32, "joystick   kempston" },
			{ 16, 62, "volume          50%" },
			{ 16, 134, "quit" },
		},
	};
}

// The browser on a directory holding "games" and "elite.tap": ".." selected
// (blue) on the first line, the directory marked, names in their own case.
inline ePictureExpect BrowserPicture()
{
	return {
		{
			{ 305, 14, kRgbSelected, "right end of the selected first line" },
			{ 26, 19, kRgbSelected, "inside the selected line after its text" },
			{ 305, 20, kRgbDialog, "the panel beside the second line" },
		},
		{
			{ 14, 14, ".." },
			{ 14, 20, "games/" },
			{ 14, 26, "elite.tap" },
		},
	};
}

// The keyboard after CAPS SHIFT was latched with space and the focus moved
// right: "Cs" red, "Z" focused green.
inline ePictureExpect KeyboardPicture()
{
	return {
		{
			{ 149, 62, kRgbLatched, "CAPS SHIFT latched without focus" },
			{ 161, 69, kRgbLatched, "CAPS SHIFT, other corner" },
			{ 165, 62, kRgbFocus, "Z focused" },
		},
		{
			{ 152, 15, "1" },
			{ 149, 63, "Cs" },
			{ 168, 63, "Z" },
			{ 293, 47, "En" },
			{ 293, 63, "Sp" },
		},
	};
}

// The tape browser on a tape of a BASIC header, its data and a 5-byte block:
// the rewind line, then the blocks, the first marked and selected.
inline ePictureExpect TapeBrowserPicture()
{
	return {
		{
			{ 305, 20, kRgbSelected, "right end of the selected first block" },
			{ 305, 14, kRgbDialog, "the rewind line, not selected" },
		},
		{
			{ 14, 14, "rewind to the start" },
			{ 14, 20, ">1 Program: \"marker\" 10,22, crc ok" },
			{ 14, 32, " 3 data block, 5 bytes" },
		},
	};
}

// The buttons dialog of a session with no file opened: A focused, and the
// status line naming the game the mapping is for.
inline ePictureExpect ButtonsPicture()
{
	return {
		{
			{ 14, 14, kRgbFocus, "button A focused" },
			{ 14, 20, kRgbDialog, "button B on the panel" },
			{ 0, 239, kRgbDialog, "the status line" },
		},
		{
			{ 16, 14, "button A       fire" },
			{ 16, 20, "button B      ENTER" },
			{ 16, 26, "button X          1" },
			{ 16, 32, "button Y      SPACE" },
			{ 2, 232, "buttons for vantor" },
		},
	};
}

// The help page: the buttons' table from its first line.
inline ePictureExpect HelpPicture()
{
	return {
		{
			{ 305, 14, kRgbSelected, "the first line selected" },
			{ 305, 20, kRgbDialog, "the panel" },
		},
		{
			{ 14, 14, "The console's buttons:" },
			{ 14, 20, "d-pad         joystick; moves in the menus" },
			{ 14, 104, "START+SELECT  quit" },
		},
	};
}

// The status line while the tape plays its first block.
inline ePictureExpect TapePlayingPicture()
{
	return {
		{
			{ 0, 239, kRgbDialog, "the status line's panel" },
			{ 0, 228, { 200, 200, 200 }, "the white border of the 128K menu above it" },
		},
		{
			{ 2, 232, "tape 1/3 " },
		},
	};
}

// Mismatches between an RGB picture and the expectations, as readable lines.
inline std::vector<std::string> Check(const uint8_t* rgb, const ePictureExpect& e)
{
	std::vector<std::string> errors;
	auto at = [&](int x, int y) {
		const uint8_t* p = rgb + 3 * (y * 320 + x);
		return eRgb{ p[0], p[1], p[2] };
	};
	for(const ePixelExpect& p : e.pixels)
		if(!(at(p.x, p.y) == p.colour))
			errors.push_back("pixel " + std::to_string(p.x) + "," + std::to_string(p.y) + ": " + p.what);
	const uint8_t* font = xUi::FontData();
	for(const eTextExpect& t : e.texts)
		for(size_t i = 0; t.text[i]; ++i)
			for(int row = 0; row < 6; ++row)
				for(int col = 0; col < 6; ++col)
				{
					const uint8_t glyph = uint8_t(t.text[i]);
					const bool bit = font[(xUi::FONT_FIRST_ROW + row) * xUi::FONT_CHARS + glyph] & (0x80 >> col);
					const int x = t.x + 6 * int(i) + col, y = t.y + row;
					if(bit != (at(x, y) == kRgbText))
					{
						errors.push_back(std::string("text \"") + t.text + "\" at character " + std::to_string(i));
						row = 6;
						break;
					}
				}
	return errors;
}

}//namespace xUiTest
