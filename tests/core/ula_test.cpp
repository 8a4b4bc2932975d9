// The ULA picture: screen layout, colours, border timing, screen page, flash, floating bus, and
// redrawing only what changed.
#include "core/memory.h"
#include "core/ula.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>
#include <vector>

namespace {

const int kRow0 = eUla::FIRST_ROW_TACT; // 12597

// A small repeatable random source for the tests that change the screen
// and the border at arbitrary moments: next(range) is below range.
struct eRandom
{
	dword seed;
	dword operator()(dword range)
	{
		seed = seed * 1103515245u + 12345u;
		return (seed >> 8) % range;
	}
};

struct UlaFixture : ::testing::Test
{
	eMemory memory;
	eUla ula{&memory};
	byte* normal = nullptr;
	byte* shadow = nullptr;

	void SetUp() override
	{
		ula.Init();
		normal = memory.Get(eMemory::P_RAM0 + 5);
		shadow = memory.Get(eMemory::P_RAM0 + 7);
		memset(normal, 0, 0x1B00);
		memset(shadow, 0, 0x1B00);
	}
	byte Pixel(int x, int y) const { return ula.Screen()[y * eUla::WIDTH + x]; }
	// Tact at which screen column col (byte) of screen line y starts.
	static int PaperTact(int y, int col) { return eUla::PAPER_TACT + y * eUla::LINE_TACTS + col * 4; }
};

TEST_F(UlaFixture, ScreenInterleaveAndColours)
{
	struct Case { int y; int col; int pixel_offset; byte bits; byte attr; byte ink; byte paper; };
	const Case cases[] = {
		{0, 0, 0x0000, 0xF0, 0x6A, 10, 13},   // bright, ink red, paper cyan
		{1, 3, 0x0103, 0x80, 0x07, 7, 0},     // pixel line 1 of the first cell row
		{8, 31, 0x003F, 0x0F, 0x38, 0, 7},    // second cell row
		{64, 5, 0x0805, 0xAA, 0x40, 0, 0},    // second third; bright black stays 0
		{191, 31, 0x17FF, 0x01, 0x41, 9, 0},  // last byte; bright blue on bright black paper
	};
	for(const Case& c : cases)
	{
		normal[c.pixel_offset] = c.bits;
		normal[0x1800 + (c.y >> 3) * 32 + c.col] = c.attr;
	}
	ula.Border(3);
	ula.FrameUpdate();
	for(const Case& c : cases)
		for(int b = 0; b < 8; ++b)
		{
			const byte want = (c.bits & (0x80 >> b)) ? c.ink : c.paper;
			EXPECT_EQ(want, Pixel(eUla::BORDER_LEFT + c.col * 8 + b, eUla::BORDER_TOP + c.y)) << c.y << " " << b;
		}
	EXPECT_EQ(3, Pixel(0, 0));
	EXPECT_EQ(3, Pixel(319, 239));
	EXPECT_EQ(3, Pixel(31, 100));
	EXPECT_EQ(3, Pixel(288, 100));
	// No colour index 8 anywhere: bright black is index 0.
	for(int i = 0; i < eUla::WIDTH * eUla::HEIGHT; ++i)
		ASSERT_NE(8, ula.Screen()[i]);
}

TEST_F(UlaFixture, BorderChangeLandsAtItsPixel)
{
	ula.Border(1);
	// 20000 - 12597 = 7403 = 33 rows of 224 + 11 T-states: row 33, pixel 22.
	ula.IoWrite(0x00FE, 0x02, 20000);
	ula.FrameUpdate();
	for(int x = 0; x < 22; ++x)
		EXPECT_EQ(1, Pixel(x, 33)) << x;
	for(int x = 22; x < 32; ++x)
		EXPECT_EQ(2, Pixel(x, 33)) << x;
	EXPECT_EQ(1, Pixel(319, 32));
	EXPECT_EQ(2, Pixel(288, 33));
	EXPECT_EQ(2, Pixel(0, 34));
	EXPECT_EQ(2, ula.Border());
}

TEST_F(UlaFixture, ScreenPageSwitchInTheMiddleOfALine)
{
	// Normal screen: paper white everywhere; shadow screen: ink black everywhere.
	memset(normal + 0x1800, 0x38, 768);
	memset(shadow, 0xFF, 0x1800);
	memset(shadow + 0x1800, 0x38, 768);
	const int y = 76;
	ula.IoWrite(0x7FFD, 0x08, PaperTact(y, 16));
	EXPECT_FALSE(ula.ScreenNormal());
	ula.FrameUpdate();
	const int row = eUla::BORDER_TOP + y;
	for(int x = 32; x < 32 + 128; ++x)
		EXPECT_EQ(7, Pixel(x, row)) << x;
	for(int x = 32 + 128; x < 288; ++x)
		EXPECT_EQ(0, Pixel(x, row)) << x;
	EXPECT_EQ(7, Pixel(100, row - 1));
	EXPECT_EQ(0, Pixel(100, row + 1));
	// Reset brings the normal screen back.
	ula.Reset();
	EXPECT_TRUE(ula.ScreenNormal());
}

TEST_F(UlaFixture, PortFEChangesOnlyTheBorderAnd7FFDOnlyTheScreen)
{
	ula.IoWrite(0x00FE, 0x0F, 0); // bit 3 here is the MIC output, not the screen
	EXPECT_TRUE(ula.ScreenNormal());
	EXPECT_EQ(7, ula.Border());
	ula.IoWrite(0x7FFD, 0x0D, 0);
	EXPECT_EQ(7, ula.Border());
	EXPECT_FALSE(ula.ScreenNormal());
	ula.IoWrite(0x7FFC, 0x02, 0); // A0 = 0 and the paging decode: both
	EXPECT_EQ(2, ula.Border());
	EXPECT_TRUE(ula.ScreenNormal());
}

TEST_F(UlaFixture, In48kModeNoPortSelectsTheShadowScreen)
{
	ula.Mode48k(true);
	EXPECT_FALSE(ula.HandlesWrite(0x7FFD));
	EXPECT_TRUE(ula.HandlesWrite(0x7FFC)); // for the border, A0 = 0
	ula.IoWrite(0x7FFC, 0x0B, 0);
	EXPECT_EQ(3, ula.Border());
	EXPECT_TRUE(ula.ScreenNormal());
}

TEST_F(UlaFixture, FlashSwapsInkAndPaperEvery15Frames)
{
	normal[0] = 0xFF;
	normal[0x1800] = 0x87; // flash, ink white, paper black
	const int x = eUla::BORDER_LEFT, y = eUla::BORDER_TOP;
	for(int frame = 0; frame < 45; ++frame)
	{
		ula.FrameUpdate();
		const byte want = (frame / 15) % 2 ? 0 : 7;
		EXPECT_EQ(want, Pixel(x, y)) << frame;
	}
}

TEST_F(UlaFixture, FloatingBusReadsTheAttributeOnDisplay)
{
	normal[0x1800 + 3] = 0x55;
	normal[0x1800 + 32 * 23 + 31] = 0xAA;
	struct Case { int tact; byte want; };
	const Case cases[] = {
		{PaperTact(0, 3), 0x55},
		{PaperTact(0, 3) + 3, 0x55},
		{PaperTact(191, 31), 0xAA},
		{PaperTact(191, 31) + 4, 0xFF},   // right border
		{PaperTact(191, 31) + 60, 0xFF},  // retrace
		{80000, 0xFF},                    // past the picture
	};
	for(const Case& c : cases)
	{
		byte v = 0;
		ula.IoRead(0x40FF, &v, c.tact);
		EXPECT_EQ(c.want, v) << c.tact;
	}
	ula.FrameUpdate();
	byte v = 0;
	ula.IoRead(0x00FF, &v, 100);
	EXPECT_EQ(0xFF, v);
}

// The floating bus is read without drawing the picture up to the read: it
// must show what it would after drawing, at every T-state of a frame, read
// from any position the drawing was left at (and the picture then drawn
// later must be the same).
TEST_F(UlaFixture, FloatingBusWithoutDrawingMatchesTheBusAfterDrawing)
{
	for(int a = 0; a < 0x300; ++a)
		normal[0x1800 + a] = byte(a * 7 + 1) == 0xFF ? 0 : byte(a * 7 + 1);
	eMemory memory2;
	eUla drawn(&memory2);
	drawn.Init();
	byte* normal2 = memory2.Get(eMemory::P_RAM0 + 5);
	memcpy(normal2, normal, 0x1B00);
	for(int gap : { 1, 3, 4, 5, 97, 224, 1000 })
	{
		for(int start = 0; start < 8; ++start)
		{
			for(int tact = start; tact < 71680; tact += gap)
			{
				byte lazy = 0, after = 0;
				ula.IoRead(0x00FF, &lazy, tact);
				drawn.UpdateRay(tact);
				drawn.IoRead(0x00FF, &after, tact);
				ASSERT_EQ(after, lazy) << "gap " << gap << " tact " << tact;
				// Now and then the lazy side draws too, from where it stands.
				if((tact / gap) % 5 == 0)
					ula.UpdateRay(tact);
			}
			ula.FrameUpdate();
			drawn.FrameUpdate();
			ASSERT_EQ(0, memcmp(ula.Screen(), drawn.Screen(), eUla::WIDTH * eUla::HEIGHT)) << gap;
		}
	}
}

TEST_F(UlaFixture, RasterListShapeAndPaperDrawnWholeBytes)
{
	const eUla::eSegment* s = ula.Segments();
	EXPECT_EQ(eUla::S_SKIP, s[0].kind);
	EXPECT_EQ(kRow0, s[1].tact);
	EXPECT_EQ(eUla::S_BORDER, s[1].kind);
	EXPECT_EQ(eUla::S_SKIP, s[eUla::SEGMENT_COUNT - 1].kind);
	EXPECT_EQ(INT_MAX, s[eUla::SEGMENT_COUNT - 1].tact);
	EXPECT_EQ(66293, s[eUla::SEGMENT_COUNT - 2].tact); // last visible T-state is 66292
	for(int i = 1; i < eUla::SEGMENT_COUNT; ++i)
		ASSERT_LT(s[i - 1].tact, s[i].tact) << i;

	// A skip segment moves the position to the next segment's start.
	ula.UpdateRay(kRow0 + 161);
	EXPECT_EQ(kRow0 + 224, ula.RenderedTact());
	ula.UpdateRay(PaperTact(0, 0) + 1);
	EXPECT_EQ(PaperTact(0, 0) + 4, ula.RenderedTact());
	ula.UpdateRay(INT_MAX - 1);
	EXPECT_EQ(INT_MAX, ula.RenderedTact());
	ula.FrameUpdate();
	EXPECT_EQ(0, ula.RenderedTact());
}

TEST_F(UlaFixture, WriteAfterTheRayShowsThisFrameBeforeItNextFrame)
{
	normal[0x1800] = 0x38;
	const int t = PaperTact(0, 0);
	ula.UpdateRay(t + 4);  // first byte drawn with the old pixels
	normal[0] = 0xFF;      // ...so this change waits for the next frame
	normal[1] = 0xFF;      // ...while this one is still ahead of the ray
	normal[0x1801] = 0x38;
	ula.FrameUpdate();
	EXPECT_EQ(7, Pixel(32, 24));
	EXPECT_EQ(0, Pixel(40, 24));
	ula.FrameUpdate();
	EXPECT_EQ(0, Pixel(32, 24));
}

// The picture is only redrawn where the screen changed: whatever changes
// between frames (pixels, attributes, flash phase, screen page) and however
// the frame is caught up in pieces, every paper pixel must match what the
// screen memory shows, worked out here from the colours alone.
TEST_F(UlaFixture, RedrawnPictureAlwaysMatchesScreenMemory)
{
	eRandom next{ 12345 };
	// Flashing and bright cells on both screens from the start.
	for(int i = 0; i < 0x1B00; ++i)
	{
		normal[i] = byte(next(256));
		shadow[i] = byte(next(256));
	}
	bool on_normal = true;
	for(int frame = 0; frame < 70; ++frame)
	{
		// A few bytes change, some to what they were; runs of bytes too, so
		// that whole four-byte groups change at once.
		byte* screen = next(2) ? normal : shadow;
		const int changes = int(next(12));
		for(int c = 0; c < changes; ++c)
		{
			const int at = int(next(0x1B00 - 8));
			const int run = next(3) ? 1 : int(next(8)) + 1;
			for(int k = 0; k < run; ++k)
				screen[at + k] = next(3) ? byte(next(256)) : screen[at + k];
		}
		if(frame % 9 == 4)
		{
			on_normal = !on_normal;
			ula.ScreenNormal(on_normal);
		}
		// The frame drawn in pieces ending anywhere, on a byte boundary or not.
		for(int piece = int(next(6)); piece > 0; --piece)
			ula.UpdateRay(int(PaperTact(0, 0) + next(192 * eUla::LINE_TACTS)));
		ula.FrameUpdate();
		const bool inverted = (frame / eUla::FLASH_FRAMES) % 2;
		const byte* shown = on_normal ? normal : shadow;
		for(int y = 0; y < 192; ++y)
			for(int col = 0; col < 32; ++col)
			{
				const int offset = (y & 0xC0) * 32 + (y & 7) * 256 + ((y >> 3) & 7) * 32 + col;
				const byte bits = shown[offset];
				const byte attr = shown[0x1800 + (y >> 3) * 32 + col];
				const int bright = (attr & 0x40) ? 8 : 0;
				int ink = attr & 7, paper = (attr >> 3) & 7;
				ink += ink ? bright : 0;
				paper += paper ? bright : 0;
				const bool swap = (attr & 0x80) && inverted;
				for(int b = 0; b < 8; ++b)
				{
					const bool set = ((bits & (0x80 >> b)) != 0) != swap;
					ASSERT_EQ(set ? ink : paper, Pixel(eUla::BORDER_LEFT + col * 8 + b, eUla::BORDER_TOP + y))
						<< "frame " << frame << " line " << y << " column " << col << " pixel " << b;
				}
			}
	}
}

} // namespace

namespace {

// The border is only redrawn where it changed: with border changes at any
// moment (some to the colour it has, some frames without any) and the frame
// caught up in pieces, every border pixel must show the colour set last at
// or before its moment, two pixels per T-state from the row's start.
TEST_F(UlaFixture, RedrawnBorderAlwaysMatchesItsChanges)
{
	eRandom next{ 777 };
	const int first = kRow0, last = kRow0 + eUla::HEIGHT * eUla::LINE_TACTS;
	byte colour = 0;
	ula.Border(0);
	for(int frame = 0; frame < 60; ++frame)
	{
		// Moments of changes (and of catch-ups), in time order.
		struct eEvent { int tact; bool out; byte value; };
		std::vector<eEvent> events;
		const int count = frame % 4 == 1 ? 0 : int(next(7));
		for(int i = 0; i < count; ++i)
			events.push_back({ first + int(next(dword(last - first))), next(3) != 0, byte(next(3) ? next(8) : colour) });
		std::sort(events.begin(), events.end(), [](const eEvent& a, const eEvent& b) { return a.tact < b.tact; });
		std::vector<std::pair<int, byte>> changes;   // from this tact on, this colour
		byte now = colour;
		for(const eEvent& ev : events)
		{
			if(ev.out)
			{
				ula.IoWrite(0x00FE, ev.value, ev.tact);
				now = ev.value & 7;
				changes.push_back({ ev.tact, now });
			}
			else
				ula.UpdateRay(ev.tact);
		}
		ula.FrameUpdate();
		for(int y = 0; y < eUla::HEIGHT; ++y)
			for(int x = 0; x < eUla::WIDTH; ++x)
			{
				const bool paper = y >= eUla::BORDER_TOP && y < eUla::BORDER_TOP + 192 && x >= eUla::BORDER_LEFT &&
				                   x < eUla::BORDER_LEFT + 256;
				if(paper)
					continue;
				const int tact = kRow0 + y * eUla::LINE_TACTS + x / 2;
				byte want = colour;
				for(const auto& c : changes)
					if(c.first <= tact)
						want = c.second;
				ASSERT_EQ(want, Pixel(x, y)) << "frame " << frame << " at " << x << "," << y;
			}
		colour = now;
	}
}

} // namespace

namespace {

// A host converts only the rows the ULA says it drew: whatever changes (the
// screen, the border at any moment, the flash phase, the screen page) and
// however the frame is caught up, every row not named as drawn must hold
// exactly what it held when the rows were last forgotten, and a frame with
// no change names none.
TEST_F(UlaFixture, RowsNotNamedAsDrawnKeepTheirPixels)
{
	eRandom next{ 4242 };
	for(int i = 0; i < 0x1B00; ++i)
	{
		normal[i] = byte(next(256));
		shadow[i] = byte(next(256));
	}
	for(int y = 0; y < eUla::HEIGHT; ++y)
		ASSERT_NE(0, ula.DrawnRows()[y]) << "all rows count as drawn at first, row " << y;
	ula.FrameUpdate();
	ula.FrameUpdate();   // the second frame of the same screen draws nothing again
	ula.ForgetDrawnRows();
	ula.FrameUpdate();
	for(int y = 0; y < eUla::HEIGHT; ++y)
		ASSERT_EQ(0, ula.DrawnRows()[y]) << "nothing changed, row " << y;
	std::vector<byte> before(ula.Screen(), ula.Screen() + eUla::WIDTH * eUla::HEIGHT);
	bool on_normal = true;
	for(int frame = 0; frame < 80; ++frame)
	{
		ula.ForgetDrawnRows();
		before.assign(ula.Screen(), ula.Screen() + eUla::WIDTH * eUla::HEIGHT);
		const int kind = frame % 5;
		if(kind == 1)   // a few screen bytes
			for(int c = int(next(6)); c >= 0; --c)
			{
				byte* screen = next(2) ? normal : shadow;
				screen[next(0x1B00)] = byte(next(256));
			}
		if(kind == 2)   // the border, at some moment
			ula.IoWrite(0x00FE, byte(next(8)), kRow0 + int(next(eUla::HEIGHT * eUla::LINE_TACTS)));
		if(kind == 3 && frame % 3 == 0)
		{
			on_normal = !on_normal;
			ula.ScreenNormal(on_normal);
		}
		for(int piece = int(next(4)); piece > 0; --piece)
			ula.UpdateRay(kRow0 + int(next(eUla::HEIGHT * eUla::LINE_TACTS)));
		ula.FrameUpdate();
		for(int y = 0; y < eUla::HEIGHT; ++y)
		{
			if(ula.DrawnRows()[y])
				continue;
			ASSERT_EQ(0, memcmp(&before[y * eUla::WIDTH], ula.Screen() + y * eUla::WIDTH, eUla::WIDTH))
				<< "frame " << frame << " row " << y << " changed but was not named";
		}
	}
}

// A screen byte changed names the rows it shows in; a border change names
// the rows from its moment on.
TEST_F(UlaFixture, DrawnRowsNameWhatChanged)
{
	ula.FrameUpdate();
	struct Case { const char* what; int screen_offset; int border_tact; int first, end; };
	const Case cases[] = {
		{ "first pixel byte", 0x0000, 0, eUla::BORDER_TOP, eUla::BORDER_TOP + 1 },
		{ "pixel line 1 of the first cell row", 0x0100, 0, eUla::BORDER_TOP + 1, eUla::BORDER_TOP + 2 },
		{ "an attribute: its cell's eight lines", 0x1800 + 33, 0, eUla::BORDER_TOP + 8, eUla::BORDER_TOP + 16 },
		{ "the border from row 100 on", -1, kRow0 + 100 * eUla::LINE_TACTS, 100, eUla::HEIGHT },
	};
	for(const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		ula.ForgetDrawnRows();
		if(c.screen_offset >= 0)
			normal[c.screen_offset] ^= 0x5A;
		else
			ula.IoWrite(0x00FE, byte(ula.Border() ^ 1), c.border_tact);
		ula.FrameUpdate();
		for(int y = 0; y < eUla::HEIGHT; ++y)
			EXPECT_EQ(y >= c.first && y < c.end, ula.DrawnRows()[y] != 0) << "row " << y;
	}
}

// A state taken at any moment of a frame loads back and the ray goes on from
// where it stood: in the paper, on its edges, past the last visible row and
// past the frame's end (where the walk has reached the list's last entry).
TEST_F(UlaFixture, StateAtAnyPointOfTheFrameLoadsBack)
{
	const struct
	{
		const char* name;
		int tact;
	} cases[] = {
		{"frame start", 0},
		{"first border row", kRow0 + 3},
		{"paper byte", PaperTact(10, 7) + 1},
		{"last paper byte of a line", PaperTact(100, 31) + 2},
		{"right border", PaperTact(100, 32) + 5},
		{"retrace", kRow0 + 50 * eUla::LINE_TACTS + eUla::WIDTH / 2 + 10},
		{"last visible T-state", 66292},
		{"after the last row", 66300},
		{"frame end", 71680},
	};
	for(const auto& c : cases)
	{
		eMemory m2;
		eUla a{&memory}, b{&m2};
		a.Init();
		b.Init();
		a.Border(3);
		a.UpdateRay(c.tact);
		byte buffer[64];
		eStateWriter out(buffer, sizeof(buffer));
		a.SaveState(out);
		eStateReader in(buffer, out.Size());
		ASSERT_TRUE(b.LoadState(in, true)) << c.name;
		EXPECT_EQ(a.RenderedTact(), b.RenderedTact()) << c.name;
		// Both go on to draw the rest of the frame alike.
		a.UpdateRay(INT_MAX - 1);
		b.UpdateRay(INT_MAX - 1);
		EXPECT_EQ(a.RenderedTact(), b.RenderedTact()) << c.name;
	}
}


} // namespace
