// Protects the picture conversion: palette lookup, overlay blending with modulo-256 sums, row pitch.
#include "host/picture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace xHost;

TEST(Blend, ShiftsThePictureThenAddsTheOverlayWithoutSaturation)
{
	struct Case { const char* what; uint8_t index; uint32_t overlay; uint16_t pixel; };
	static const Case cases[] =
	{
		{ "transparent on white", 7, 0x00000000, 0xCE59 },
		{ "half bright white", 15, 0x01000000, 0x7BEF },       // 127 per gun
		{ "every sum wraps past 255", 15, 0x00010203, 0x0000 }, // saturating would give 0xFFFF
		{ "green alone wraps", 4, 0x00004000, 0x0040 },        // 200 + 64 = 264 -> 8
		{ "red halved plus overlay", 2, 0x01000010, 0x7000 },  // 100 + 16 = 116 -> 0x70
		{ "quarter green plus overlay", 12, 0x02003000, 0x0360 }, // 63 + 48 = 111 -> 0x6C
		{ "shift 8 hides the picture", 15, 0x08FF8040, 0x441F },
		{ "shift 8 on black", 0, 0x08FF8040, 0x441F },
		{ "shift 32 hides the picture", 15, 0x20FF8040, 0x441F },
		{ "shift 255 hides the picture", 14, 0xFFFF8040, 0x441F },
		{ "only bits 0-3 index the palette", 0xF7, 0x00000000, 0xCE59 },
	};
	for(const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		EXPECT_EQ(BlendPixel(c.index, c.overlay), c.pixel);
	}
}

TEST(Blend, TransparentOverlayGivesThePlainPalette)
{
	for(int i = 0; i < COLOUR_COUNT; ++i)
		EXPECT_EQ(BlendPixel(uint8_t(i), 0), palette16[i]) << i;
}

// A frame surface whose rows are padded, like SDL surfaces may be. Five
// pixels of padding put every other row off a word boundary; six keep every
// row on one, as SDL's 16-bit surfaces have them.
struct Surface
{
	enum { SENTINEL = 0xA5A5 };
	explicit Surface(int pad = 5) : pad_pixels(pad) {}
	int pad_pixels;
	int pitch = (PICTURE_WIDTH + pad_pixels) * 2;
	std::vector<uint16_t> pixels = std::vector<uint16_t>((PICTURE_WIDTH + pad_pixels) * PICTURE_HEIGHT, SENTINEL);
	uint16_t At(int x, int y) const { return pixels[y * (PICTURE_WIDTH + pad_pixels) + x]; }
	void ExpectPaddingUntouched() const
	{
		for(int y = 0; y < PICTURE_HEIGHT; ++y)
			for(int x = PICTURE_WIDTH; x < PICTURE_WIDTH + pad_pixels; ++x)
				ASSERT_EQ(At(x, y), SENTINEL) << x << "," << y;
	}
};

std::vector<uint8_t> Pattern()
{
	std::vector<uint8_t> picture(PICTURE_PIXELS);
	for(int i = 0; i < PICTURE_PIXELS; ++i)
		picture[i] = uint8_t((i * 7 + i / PICTURE_WIDTH) % COLOUR_COUNT);
	return picture;
}

TEST(ConvertPicture, EveryPixelLandsInItsRowOnePitchApart)
{
	const std::vector<uint8_t> picture = Pattern();
	Surface s;
	ConvertPicture(picture.data(), s.pixels.data(), s.pitch);
	for(int y = 0; y < PICTURE_HEIGHT; ++y)
		for(int x = 0; x < PICTURE_WIDTH; ++x)
			ASSERT_EQ(s.At(x, y), palette16[picture[y * PICTURE_WIDTH + x]]) << x << "," << y;
	s.ExpectPaddingUntouched();
}

// Every byte value, high bits set included, in every position of a row and
// of a four-pixel group, on rows on and off word boundaries.
TEST(ConvertPicture, OnlyBitsZeroToThreeCountOnAlignedAndUnalignedRows)
{
	std::vector<uint8_t> picture(PICTURE_PIXELS);
	for(int i = 0; i < PICTURE_PIXELS; ++i)
		picture[i] = uint8_t(i * 37 + i / 256);
	for(int pad : { 5, 6 })
	{
		Surface s(pad);
		ConvertPicture(picture.data(), s.pixels.data(), s.pitch);
		for(int y = 0; y < PICTURE_HEIGHT; ++y)
			for(int x = 0; x < PICTURE_WIDTH; ++x)
				ASSERT_EQ(s.At(x, y), palette16[picture[y * PICTURE_WIDTH + x] & INDEX_MASK]) << pad << ": " << x << "," << y;
		s.ExpectPaddingUntouched();
	}
}

// Overlay pixels alone, in pairs and in runs, beside transparent ones, over
// every picture byte value, on rows on and off word boundaries.
TEST(BlendPicture, MixedRunsOfOverlayAndTransparentPixels)
{
	std::vector<uint8_t> picture(PICTURE_PIXELS);
	std::vector<uint32_t> overlay(PICTURE_PIXELS);
	for(int i = 0; i < PICTURE_PIXELS; ++i)
	{
		picture[i] = uint8_t(i * 53 + i / 320);
		const int x = i % PICTURE_WIDTH;
		overlay[i] = (x % 7 == 3 || (x / 9) % 3 == 1) ? 0x01000000u * uint32_t(i % 9) + uint32_t(i * 2654435761u >> 8) : 0;
	}
	for(int pad : { 5, 6 })
	{
		Surface s(pad);
		BlendPicture(picture.data(), overlay.data(), s.pixels.data(), s.pitch);
		for(int y = 0; y < PICTURE_HEIGHT; ++y)
			for(int x = 0; x < PICTURE_WIDTH; ++x)
			{
				const int i = y * PICTURE_WIDTH + x;
				const uint16_t want = overlay[i] ? BlendPixel(picture[i], overlay[i]) : palette16[picture[i] & INDEX_MASK];
				ASSERT_EQ(s.At(x, y), want) << pad << ": " << x << "," << y;
			}
		s.ExpectPaddingUntouched();
	}
}

TEST(BlendPicture, OverlayPixelsMeetTheirPicturePixels)
{
	const std::vector<uint8_t> picture = Pattern();
	std::vector<uint32_t> overlay(PICTURE_PIXELS, 0);
	struct Mark { int x, y; uint32_t value; };
	static const Mark marks[] =
	{
		{ 0, 0, 0x08FF8040 }, { 319, 0, 0x01000010 }, { 0, 239, 0x00010203 }, { 319, 239, 0x02003000 }, { 123, 45, 0x08000000 },
	};
	for(const Mark& m : marks)
		overlay[m.y * PICTURE_WIDTH + m.x] = m.value;
	Surface s;
	BlendPicture(picture.data(), overlay.data(), s.pixels.data(), s.pitch);
	for(int y = 0; y < PICTURE_HEIGHT; ++y)
		for(int x = 0; x < PICTURE_WIDTH; ++x)
		{
			const int i = y * PICTURE_WIDTH + x;
			ASSERT_EQ(s.At(x, y), BlendPixel(picture[i], overlay[i])) << x << "," << y;
		}
	EXPECT_EQ(s.At(123, 45), 0x0000); // shift 8, nothing added: black
	EXPECT_EQ(s.At(0, 0), 0x441F);
	s.ExpectPaddingUntouched();
}

// Only the rows the caller names are blended: every other row is converted
// as without an overlay, even where the overlay there is not transparent (so
// a row wrongly left out or wrongly taken in shows). The range is clamped to
// the picture and an inverted one blends nothing.
TEST(BlendPicture, RowsOutsideTheUsedRangeAreConvertedPlain)
{
	std::vector<uint8_t> picture(PICTURE_PIXELS);
	std::vector<uint32_t> overlay(PICTURE_PIXELS);
	for(int i = 0; i < PICTURE_PIXELS; ++i)
	{
		picture[i] = uint8_t(i * 29 + i / 320);
		// Every row carries overlay runs and transparent gaps.
		overlay[i] = (i % 11 < 6) ? 0x01000000u * uint32_t(i % 9) + uint32_t(i * 2246822519u >> 8) : 0;
	}
	struct Case { const char* what; int first, end; int blend_first, blend_end; };
	static const Case cases[] =
	{
		{ "whole picture", 0, PICTURE_HEIGHT, 0, PICTURE_HEIGHT },
		{ "status line at the bottom", 226, PICTURE_HEIGHT, 226, PICTURE_HEIGHT },
		{ "dialog in the middle", 37, 203, 37, 203 },
		{ "first row only", 0, 1, 0, 1 },
		{ "last row only", 239, 240, 239, 240 },
		{ "one odd row", 101, 102, 101, 102 },
		{ "empty range", 120, 120, 0, 0 },
		{ "inverted range", 150, 90, 0, 0 },
		{ "clamped above and below", -40, 400, 0, PICTURE_HEIGHT },
		{ "entirely below the picture", 300, 320, 0, 0 },
		{ "entirely above the picture", -20, -1, 0, 0 },
	};
	for(const Case& c : cases)
		for(int pad : { 5, 6 })
		{
			SCOPED_TRACE(testing::Message() << c.what << ", pad " << pad);
			Surface s(pad);
			BlendPicture(picture.data(), overlay.data(), s.pixels.data(), s.pitch, c.first, c.end);
			for(int y = 0; y < PICTURE_HEIGHT; ++y)
			{
				const bool blended = y >= c.blend_first && y < c.blend_end;
				for(int x = 0; x < PICTURE_WIDTH; ++x)
				{
					const int i = y * PICTURE_WIDTH + x;
					const uint16_t plain = palette16[picture[i] & INDEX_MASK];
					const uint16_t want = blended && overlay[i] ? BlendPixel(picture[i], overlay[i]) : plain;
					ASSERT_EQ(s.At(x, y), want) << x << "," << y << (blended ? " blended" : " plain");
				}
			}
			s.ExpectPaddingUntouched();
		}
}

// Panels and text are opaque (a shift of 8 or more): runs of one such value,
// of every length from one to past eight pixels and at every start within an
// eight-pixel group, next to runs of a value just short of opaque, over every
// colour. Each pixel must be what BlendPixel makes of it.
TEST(BlendPicture, RunsOfOpaqueValuesOverEveryColour)
{
	static const uint32_t values[] = { 0x08282828, 0x08FFFFFF, 0x09123456, 0xFF000000, 0x07FFFFFF, 0x08000090 };
	const int kinds = int(sizeof(values) / sizeof(values[0]));
	std::vector<uint8_t> picture(PICTURE_PIXELS);
	std::vector<uint32_t> overlay(PICTURE_PIXELS, 0);
	for(int i = 0; i < PICTURE_PIXELS; ++i)
		picture[i] = uint8_t(i * 13 + i / 320 * 5);
	for(int y = 0; y < PICTURE_HEIGHT; ++y)
	{
		const int length = 1 + y % 19, start = y / 19 % 8;
		for(int x = start, run = 0; x < PICTURE_WIDTH; ++run)
		{
			const uint32_t v = values[(y + run) % kinds];
			for(int k = 0; k < length && x < PICTURE_WIDTH; ++k, ++x)
				overlay[y * PICTURE_WIDTH + x] = v;
			x += run % 3;   // transparent gaps of 0 to 2 pixels
		}
	}
	for(int pad : { 5, 6 })
	{
		Surface s(pad);
		BlendPicture(picture.data(), overlay.data(), s.pixels.data(), s.pitch);
		for(int y = 0; y < PICTURE_HEIGHT; ++y)
			for(int x = 0; x < PICTURE_WIDTH; ++x)
			{
				const int i = y * PICTURE_WIDTH + x;
				const uint16_t want = overlay[i] ? BlendPixel(picture[i], overlay[i]) : palette16[picture[i] & INDEX_MASK];
				ASSERT_EQ(s.At(x, y), want) << pad << ": " << x << "," << y;
			}
		s.ExpectPaddingUntouched();
	}
	// Opaque means the colour below does not matter.
	for(const uint32_t v : values)
	{
		if(v >> OVERLAY_SHIFT_BIT < CHANNEL_BITS)
			continue;
		for(int i = 1; i < COLOUR_COUNT; ++i)
			EXPECT_EQ(BlendPixel(uint8_t(i), v), BlendPixel(0, v)) << std::hex << v << " " << i;
	}
}

// Given the rows drawn, only those are converted; the others keep what the
// display held. Runs of rows, single rows, the first and the last.
TEST(ConvertPicture, OnlyTheRowsNamedAreConverted)
{
	const std::vector<uint8_t> picture = Pattern();
	struct Case { const char* what; std::vector<int> rows; };
	const Case cases[] = {
		{ "none", {} },
		{ "the first and the last", { 0, 239 } },
		{ "a run and a single row", { 10, 11, 12, 13, 100 } },
		{ "every other row", { 1, 3, 5, 7, 9, 11, 13, 15 } },
	};
	for(const Case& c : cases)
		for(int pad : { 5, 6 })
		{
			SCOPED_TRACE(testing::Message() << c.what << ", pad " << pad);
			std::vector<uint8_t> drawn(PICTURE_HEIGHT, 0);
			for(int y : c.rows)
				drawn[y] = 1;
			Surface s(pad);
			ConvertPicture(picture.data(), s.pixels.data(), s.pitch, drawn.data());
			for(int y = 0; y < PICTURE_HEIGHT; ++y)
				for(int x = 0; x < PICTURE_WIDTH; ++x)
				{
					const uint16_t want = drawn[y] ? palette16[picture[y * PICTURE_WIDTH + x]] : uint16_t(Surface::SENTINEL);
					ASSERT_EQ(s.At(x, y), want) << x << "," << y;
				}
			s.ExpectPaddingUntouched();
		}
}

// With rows given, the blend converts only those: within the overlay's
// rows blended, outside them plain; every other row keeps what it held.
TEST(BlendPicture, OnlyTheRowsNamedAreConvertedAroundTheOverlayRows)
{
	std::vector<uint8_t> picture(PICTURE_PIXELS);
	std::vector<uint32_t> overlay(PICTURE_PIXELS);
	for(int i = 0; i < PICTURE_PIXELS; ++i)
	{
		picture[i] = uint8_t(i * 31 + i / 320);
		overlay[i] = (i % 13 < 7) ? 0x01000000u * uint32_t(i % 9) + uint32_t(i * 2246822519u >> 8) : 0;
	}
	struct Case { const char* what; int first, end; std::vector<int> rows; };
	const Case cases[] = {
		{ "none named", 100, 140, {} },
		{ "runs across both edges of the overlay", 100, 140, { 98, 99, 100, 101, 138, 139, 140, 141 } },
		{ "only rows above and below it", 100, 140, { 0, 50, 99, 140, 239 } },
		{ "only rows inside it", 100, 140, { 100, 120, 139 } },
		{ "a run holding all of it", 100, 140, { 90, 91, 92, 93, 94, 95, 96, 97, 98, 99, 100, 101, 102, 103, 104, 105,
		  106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126,
		  127, 128, 129, 130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 140, 141, 142 } },
		{ "an empty overlay range", 120, 120, { 119, 120, 121 } },
		{ "the first and last rows, overlay at the bottom", 226, 240, { 0, 225, 226, 239 } },
	};
	for(const Case& c : cases)
		for(int pad : { 5, 6 })
		{
			SCOPED_TRACE(testing::Message() << c.what << ", pad " << pad);
			std::vector<uint8_t> named(PICTURE_HEIGHT, 0);
			for(int y : c.rows)
				named[y] = 1;
			Surface s(pad);
			BlendPicture(picture.data(), overlay.data(), s.pixels.data(), s.pitch, c.first, c.end, named.data());
			for(int y = 0; y < PICTURE_HEIGHT; ++y)
				for(int x = 0; x < PICTURE_WIDTH; ++x)
				{
					const int i = y * PICTURE_WIDTH + x;
					const bool blended = y >= c.first && y < c.end;
					uint16_t want = uint16_t(Surface::SENTINEL);
					if(named[y])
						want = blended && overlay[i] ? BlendPixel(picture[i], overlay[i]) : palette16[picture[i] & INDEX_MASK];
					ASSERT_EQ(s.At(x, y), want) << x << "," << y;
				}
			s.ExpectPaddingUntouched();
		}
}
