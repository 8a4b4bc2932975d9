// Protects the overlay primitives and the font: fills, repaints that keep
// glyphs, text drawn with the built-in glyphs, both cases and edge clipping,
// and the count of rows in use the host blends by.
#include <gtest/gtest.h>

#include <vector>

#include "tests/ui/overlay_probe.h"

using namespace xUi;
using namespace xUiTest;

namespace
{

class OverlayTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		FontInit(6, 6);
		ClearOverlay();
	}
};

TEST_F(OverlayTest, EveryGlyphSitsInRowsOneToSixAndColumnsZeroToFive)
{
	const uint8_t* font = FontData();
	for(int c = 0; c < FONT_CHARS; ++c)
	{
		EXPECT_EQ(font[c], 0) << "row 0 of character " << c;
		EXPECT_EQ(font[7 * FONT_CHARS + c], 0) << "row 7 of character " << c;
		for(int r = 1; r <= 6; ++r)
			EXPECT_EQ(font[r * FONT_CHARS + c] & 0x03, 0) << "columns 6-7 of character " << c;
	}
}

TEST_F(OverlayTest, PrintableCharactersHaveDistinctGlyphs)
{
	const uint8_t* font = FontData();
	auto glyph = [&](int c) {
		std::string g;
		for(int r = 0; r < FONT_ROWS; ++r)
			g += char(font[r * FONT_CHARS + c]);
		return g;
	};
	for(int a = 0x21; a <= 0x7E; ++a)
	{
		EXPECT_NE(glyph(a), std::string(FONT_ROWS, '\0')) << "character " << a << " is blank";
		for(int b = a + 1; b <= 0x7E; ++b)
			EXPECT_NE(glyph(a), glyph(b)) << "characters " << a << " and " << b;
	}
	EXPECT_EQ(glyph(' '), std::string(FONT_ROWS, '\0'));
}

TEST_F(OverlayTest, FillCoversExactlyTheRectangle)
{
	eRect(10, 20, 13, 22).Fill(0x12345678);
	EXPECT_EQ(CountColour(0x12345678), 6);
	EXPECT_EQ(Pixel(10, 20), 0x12345678u);
	EXPECT_EQ(Pixel(12, 21), 0x12345678u);
	EXPECT_EQ(Pixel(13, 21), 0u); // right and bottom are exclusive
	EXPECT_EQ(Pixel(12, 22), 0u);
}

TEST_F(OverlayTest, RepaintKeepsTheKeptColour)
{
	const eRect r(0, 0, 4, 1);
	r.Fill(kColourFocus);
	eRect(1, 0, 3, 1).Fill(kColourText);
	r.Repaint(kColourSelected, kColourText);
	EXPECT_EQ(Pixel(0, 0), kColourSelected);
	EXPECT_EQ(Pixel(1, 0), kColourText);
	EXPECT_EQ(Pixel(2, 0), kColourText);
	EXPECT_EQ(Pixel(3, 0), kColourSelected);
}

TEST_F(OverlayTest, TextUsesTheGlyphsAndOnlySetsTextPixels)
{
	eRect(0, 0, 320, 240).Fill(kColourFocus);
	eRect(6, 10, 100, 16).DrawText("A1?");
	EXPECT_TRUE(TextAt(6, 10, "A1?"));
	// Clear font bits leave the background alone: nothing else appears.
	const int text = CountColour(kColourText);
	EXPECT_EQ(text + CountColour(kColourFocus), OVERLAY_WIDTH * OVERLAY_HEIGHT);
	int bits = 0;
	for(const char c : std::string("A1?"))
		for(int r = 1; r <= 6; ++r)
			bits += __builtin_popcount(FontData()[r * FONT_CHARS + uint8_t(c)]);
	EXPECT_EQ(text, bits);
}

TEST_F(OverlayTest, LowerCaseIsDrawnInItsOwnCase)
{
	eRect(0, 0, 320, 6).DrawText("abcdefghijklmnopqrstuvwxyz");
	EXPECT_TRUE(TextAt(0, 0, "abcdefghijklmnopqrstuvwxyz"));
	EXPECT_FALSE(TextAt(0, 0, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
	// Lower case keeps below the capitals' top row, but for the letters that rise.
	for(const char c : std::string("acemnorsuvwxz"))
		EXPECT_EQ(FontData()[1 * FONT_CHARS + uint8_t(c)], 0) << c;
}

TEST_F(OverlayTest, TextStopsAtTheLastWholeCharacterThatFits)
{
	struct { int right; int drawn; } cases[] = {
		{ 18, 3 }, { 17, 2 }, { 12, 2 }, { 5, 0 }, { 60, 4 },
	};
	for(const auto& c : cases)
	{
		ClearOverlay();
		eRect(0, 0, c.right, 6).DrawText("WXYZ");
		for(int i = 0; i < 4; ++i)
		{
			const bool expect_drawn = i < c.drawn;
			EXPECT_EQ(CountColour(eRect(6 * i, 0, 6 * i + 6, 6), kColourText) > 0, expect_drawn)
				<< "right " << c.right << " char " << i;
		}
	}
}

TEST_F(OverlayTest, EmptyTextDrawsNothing)
{
	eRect(0, 0, 60, 6).DrawText("");
	EXPECT_EQ(CountColour(kColourText), 0);
}

TEST_F(OverlayTest, DrawingOffTheOverlayIsClipped)
{
	// Neighbouring memory would be corrupted (and the sanitiser would object)
	// if any of these wrote outside the 320 x 240 array.
	eRect(-10, -10, 400, 300).Fill(kColourFocus);
	EXPECT_EQ(CountColour(kColourFocus), OVERLAY_WIDTH * OVERLAY_HEIGHT);
	eRect(300, 230, 400, 300).Repaint(kColourSelected, kColourText);
	EXPECT_EQ(CountColour(kColourSelected), 20 * 10);
	ClearOverlay();
	eRect(-9, 236, 400, 250).DrawText("MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM");
	// Rows 236-239 of the glyphs that lie on the overlay are drawn, nothing wraps.
	EXPECT_GT(CountColour(eRect(0, 236, 320, 240), kColourText), 0);
	EXPECT_EQ(CountColour(eRect(0, 0, 320, 236), kColourText), 0);
}

// The rows holding anything but transparent pixels, read from the overlay itself.
eRowRange RowsReadBack()
{
	int first = OVERLAY_HEIGHT, end = 0;
	for(int y = 0; y < OVERLAY_HEIGHT; ++y)
		if(CountColour(eRect(0, y, OVERLAY_WIDTH, y + 1), kColourTransparent) < OVERLAY_WIDTH)
		{
			if(first > y)
				first = y;
			end = y + 1;
		}
	return first < end ? eRowRange{first, end} : eRowRange{0, 0};
}

// Each step draws and then names the used rows; each is also checked against
// the overlay read back, so a write the count misses shows either way.
TEST_F(OverlayTest, UsedRowsFollowWhatIsDrawnAndErased)
{
	enum Op { FILL, REPAINT, TEXT };
	struct Step { const char* what; Op op; eRect r; uint32_t colour; int first, end; };
	static const Step steps[] =
	{
		{ "nothing drawn yet", FILL, eRect(0, 0, 0, 0), kColourDialog, 0, 0 },
		{ "a status line", FILL, eRect(0, 226, 100, 240), kColourDialog, 226, 240 },
		{ "text on it", TEXT, eRect(2, 228, 98, 240), 0, 226, 240 },
		{ "a dialog above", FILL, eRect(40, 30, 280, 200), kColourDialog, 30, 240 },
		{ "its highlight, glyphs kept", REPAINT, eRect(40, 30, 280, 40), kColourFocus, 30, 240 },
		{ "a transparent strip through the dialog", FILL, eRect(0, 100, 320, 110), kColourTransparent, 30, 240 },
		{ "part of the dialog's top row erased", FILL, eRect(40, 30, 279, 31), kColourTransparent, 30, 240 },
		{ "the rest of its top row", FILL, eRect(279, 30, 280, 31), kColourTransparent, 31, 240 },
		{ "the dialog erased", FILL, eRect(40, 30, 280, 200), kColourTransparent, 226, 240 },
		{ "repainting transparent keeps the text", REPAINT, eRect(0, 226, 320, 240), kColourTransparent, 228, 233 },
		{ "the status line erased", FILL, eRect(0, 226, 320, 240), kColourTransparent, 0, 0 },
		{ "clipped at the top", FILL, eRect(-50, -50, 10, 3), kColourError, 0, 3 },
		{ "drawn over again in another colour", FILL, eRect(-50, -50, 10, 3), kColourFocus, 0, 3 },
		{ "clipped at the bottom", FILL, eRect(310, 235, 400, 300), kColourError, 0, 240 },
		{ "the top erased", FILL, eRect(0, 0, 320, 3), kColourTransparent, 235, 240 },
		{ "glyph rows partly below the overlay", TEXT, eRect(0, 237, 60, 250), 0, 235, 240 },
		{ "everything else erased", FILL, eRect(0, 0, 320, 240), kColourTransparent, 0, 0 },
		{ "text alone: the bottom row of a cell is the gap below", TEXT, eRect(0, 60, 60, 66), 0, 60, 65 },
	};
	for(const Step& s : steps)
	{
		SCOPED_TRACE(s.what);
		switch(s.op)
		{
		case FILL: s.r.Fill(s.colour); break;
		case REPAINT: s.r.Repaint(s.colour, kColourText); break;
		case TEXT: s.r.DrawText("MWHO"); break;
		}
		const eRowRange used = UsedRows();
		const eRowRange seen = RowsReadBack();
		EXPECT_EQ(used.first, s.first);
		EXPECT_EQ(used.end, s.end);
		EXPECT_EQ(used.first, seen.first);
		EXPECT_EQ(used.end, seen.end);
	}
	ClearOverlay();
	EXPECT_EQ(UsedRows().first, UsedRows().end) << "clearing forgets every row";
}

// The rows a write changed are named until forgotten; writing what a pixel
// holds already changes nothing; clearing names every row.
TEST_F(OverlayTest, ChangedRowsNameTheRowsWhosePixelsChanged)
{
	auto changed = [] {
		std::vector<int> rows;
		for(int y = 0; y < OVERLAY_HEIGHT; ++y)
			if(ChangedRows()[y])
				rows.push_back(y);
		return rows;
	};
	EXPECT_EQ(int(changed().size()), int(OVERLAY_HEIGHT)) << "clearing names every row";
	ForgetChangedRows();
	EXPECT_TRUE(changed().empty());
	struct Step { const char* what; int op; eRect r; uint32_t colour; std::vector<int> rows; };
	const Step steps[] = {
		{ "a fill", 0, eRect(0, 10, 5, 13), kColourDialog, { 10, 11, 12 } },
		{ "the same fill again", 0, eRect(0, 10, 5, 13), kColourDialog, {} },
		{ "a fill reaching one new pixel", 0, eRect(0, 12, 6, 13), kColourDialog, { 12 } },
		{ "a repaint over it", 1, eRect(0, 11, 2, 12), kColourFocus, { 11 } },
		{ "text", 2, eRect(0, 100, 6, 106), 0, { 100, 101, 102, 103, 104 } },
		{ "erased", 0, eRect(0, 0, 320, 240), kColourTransparent, { 10, 11, 12, 100, 101, 102, 103, 104 } },
	};
	for(const Step& st : steps)
	{
		SCOPED_TRACE(st.what);
		ForgetChangedRows();
		if(st.op == 0)
			st.r.Fill(st.colour);
		else if(st.op == 1)
			st.r.Repaint(st.colour, kColourText);
		else
			st.r.DrawText("M");
		EXPECT_EQ(changed(), st.rows);
	}
}

TEST_F(OverlayTest, FontSizeReportsTheCell)
{
	FontInit(8, 7);
	EXPECT_EQ(FontSize().width, 8);
	EXPECT_EQ(FontSize().height, 7);
	FontInit(0, 99); // a zero width would never advance
	EXPECT_EQ(FontSize().width, 1);
	EXPECT_EQ(FontSize().height, 7);
	FontInit(6, 6);
	EXPECT_EQ(FontSize().width, 6);
	EXPECT_EQ(FontSize().height, 6);
}

}//namespace
