#include "ui/overlay.h"

#include "ui/font.h"

namespace xUi
{

static uint32_t overlay[OVERLAY_WIDTH * OVERLAY_HEIGHT];

uint32_t* OverlayBuffer()
{
	return overlay;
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
			p[x] = colour;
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
				p[x] = colour;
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
					overlay[y * OVERLAY_WIDTH + px] = kColourText;
			}
		}
	}
}

}//namespace xUi
