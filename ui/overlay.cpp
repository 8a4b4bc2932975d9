#include "ui/overlay.h"

#include "ui/font.h"

#include <cstring>

namespace xUi
{

static uint32_t overlay[OVERLAY_WIDTH * OVERLAY_HEIGHT];
// Per row, how many of its pixels are not transparent. Each write below
// keeps it, so the used rows are known without reading the overlay.
static uint16_t used[OVERLAY_HEIGHT];
static uint8_t changed[OVERLAY_HEIGHT];

const uint32_t* OverlayBuffer()
{
	return overlay;
}

void ClearOverlay()
{
	memset(overlay, 0, sizeof(overlay));
	memset(used, 0, sizeof(used));
	memset(changed, 1, sizeof(changed));
}

const uint8_t* ChangedRows()
{
	return changed;
}

void ForgetChangedRows()
{
	memset(changed, 0, sizeof(changed));
}

eRowRange UsedRows()
{
	int first = 0, end = OVERLAY_HEIGHT;
	while(first < end && !used[first])
		++first;
	if(first == end)
		return eRowRange{0, 0};
	while(!used[end - 1])
		--end;
	return eRowRange{first, end};
}

// One pixel of row y becomes colour.
static inline void Put(uint32_t* p, int y, uint32_t colour)
{
	if(*p == colour)
		return;
	used[y] = uint16_t(used[y] + (colour != kColourTransparent) - (*p != kColourTransparent));
	changed[y] = 1;
	*p = colour;
}

// The part of r that lies on the overlay; empty when none does.
static eRect Clipped(const eRect& r)
{
	eRect c = r;
	if(c.left < 0)
		c.left = 0;
	if(c.top < 0)
		c.top = 0;
	if(c.right > OVERLAY_WIDTH)
		c.right = OVERLAY_WIDTH;
	if(c.bottom > OVERLAY_HEIGHT)
		c.bottom = OVERLAY_HEIGHT;
	if(c.right < c.left)
		c.right = c.left;
	if(c.bottom < c.top)
		c.bottom = c.top;
	return c;
}

void eRect::Fill(uint32_t colour) const
{
	eRect c = Clipped(*this);
	for(int y = c.top; y < c.bottom; ++y)
	{
		uint32_t* p = overlay + y * OVERLAY_WIDTH;
		for(int x = c.left; x < c.right; ++x)
			Put(p + x, y, colour);
	}
}

void eRect::Repaint(uint32_t colour, uint32_t keep) const
{
	eRect c = Clipped(*this);
	for(int y = c.top; y < c.bottom; ++y)
	{
		uint32_t* p = overlay + y * OVERLAY_WIDTH;
		for(int x = c.left; x < c.right; ++x)
			if(p[x] != keep)
				Put(p + x, y, colour);
	}
}

void eRect::DrawText(const char* text) const
{
	const eFontCell cell = FontSize();
	const uint8_t* font = FontData();
	int x = left;
	for(const char* s = text; *s && x + cell.width <= right; ++s, x += cell.width)
	{
		const int glyph = FontGlyph(uint8_t(*s));
		for(int row = 0; row < cell.height; ++row)
		{
			const int y = top + row;
			if(y < 0 || y >= OVERLAY_HEIGHT)
				continue;
			// The cell shows font rows 1 and down: row 0 is the gap above.
			const uint8_t bits = font[(FONT_FIRST_ROW + row) * FONT_CHARS + glyph];
			for(int col = 0; col < cell.width; ++col)
			{
				const int px = x + col;
				if((bits & (0x80 >> col)) && px >= 0 && px < OVERLAY_WIDTH)
					Put(overlay + y * OVERLAY_WIDTH + px, y, kColourText);
			}
		}
	}
}

}//namespace xUi
