// The overlay: 320 x 240 32-bit pixels the user interface draws into and the
// host blends over the emulated picture. A pixel holds red in bits 0-7, green
// in 8-15 and blue in 16-23, added to the picture's colour after that colour
// was shifted right by bits 24-31; so 0 leaves the picture alone and a shift
// of 8 replaces it. Drawing is done with rectangles; they are clipped to the
// overlay, so a control placed partly outside it never writes past its ends.
// Every write goes through them, so the overlay knows which of its rows hold
// anything but transparent pixels: the host converts the others without the
// blend.
#pragma once

#include <cstdint>

namespace xUi
{

enum { OVERLAY_WIDTH = 320, OVERLAY_HEIGHT = 240 };

// The colours of the controls.
const uint32_t kColourTransparent = 0x00000000;
const uint32_t kColourText = 0x08FFFFFF;       // white; glyphs only
const uint32_t kColourFocus = 0x08008000;      // focused control, green
const uint32_t kColourLatched = 0x080000B0;    // latched button, red
const uint32_t kColourLatchedFocus = 0x08800080; // latched and focused, purple
const uint32_t kColourSelected = 0x08B06000;   // selected list line, blue
// Opaque: a busy picture under a panel would break up its text.
const uint32_t kColourDialog = 0x08282828;     // dark grey
const uint32_t kColourError = 0x08000090;      // a message about a failure, dark red

// One static array for the whole run, zero (transparent) at start. Read
// only: drawing goes through eRect, which keeps the count of used rows.
const uint32_t* OverlayBuffer();
// Every pixel transparent again.
void ClearOverlay();

// The rows from first up to end (exclusive) hold every pixel that is not
// transparent; empty (first == end) when there is none.
struct eRowRange
{
	int first, end;
};
eRowRange UsedRows();
// Per row, nonzero when a pixel of it changed since ForgetChangedRows (every
// row after ClearOverlay): a host that keeps its blended picture blends
// again only these rows and those where the picture changed.
const uint8_t* ChangedRows();
void ForgetChangedRows();

// Right and bottom are exclusive.
struct eRect
{
	eRect() : left(0), top(0), right(0), bottom(0) {}
	eRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
	int Width() const { return right - left; }
	int Height() const { return bottom - top; }
	eRect Moved(int dx, int dy) const { return eRect(left + dx, top + dy, right + dx, bottom + dy); }
	bool operator==(const eRect& o) const
	{
		return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
	}

	void Fill(uint32_t colour) const;
	// Every pixel not equal to keep becomes colour: controls pass the text
	// colour, so a highlight changes under the glyphs without erasing them.
	void Repaint(uint32_t colour, uint32_t keep) const;
	// Glyphs left to right from (left, top), each in one font cell; a glyph
	// that would cross the right edge is not drawn, nor any after it.
	void DrawText(const char* text) const;

	int left, top, right, bottom;
};

}//namespace xUi
