// The plain conversion runs every host frame. Where the display row is
// word-aligned (an SDL surface's rows always are) two pixels go out in one
// 32-bit store from a table of colour pairs, four source pixels read as one
// word; other rows take one pixel at a time. The blend converts eight pixels
// of transparent overlay the same way and reuses the last blended pixel
// while overlay value and colour repeat, and fills eight pixels of one
// opaque overlay value at once; rows the caller says hold no
// overlay take the plain conversion without looking at the overlay at all.
#include "host/picture.h"

#include <cstring>

namespace xHost
{

namespace
{

static_assert(PICTURE_WIDTH % 8 == 0, "rows are converted eight pixels at a time");

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
const bool kPairs = true;
#else
const bool kPairs = false;   // the pair table and the word reads assume little-endian order
#endif

// Entry i: the pixel of colour i & 15 in the low half (first in memory) and of
// colour i >> 4 in the high half.
struct ePairTable
{
	uint32_t pair[COLOUR_COUNT * COLOUR_COUNT];
	ePairTable() : pair()
	{
		for(int i = 0; i < COLOUR_COUNT * COLOUR_COUNT; ++i)
			pair[i] = uint32_t(palette16[i & INDEX_MASK]) | uint32_t(palette16[i >> 4]) << 16;
	}
};
const ePairTable kPairTable;

bool Aligned(const void* p)
{
	return (reinterpret_cast<uintptr_t>(p) & 3) == 0;
}

// Four pixels read as one little-endian word: their low nibbles side by side
// in bits 0-7 (first two pixels) and 16-23 (last two).
inline uint32_t Nibbles(const uint8_t* picture)
{
	uint32_t w;
	memcpy(&w, __builtin_assume_aligned(picture, 4), 4);
	w &= 0x0F0F0F0Fu;
	return w | w >> 4;
}

// Eight pixels, four stores.
// Inlined by force: called out of line, the blend loses a quarter of its speed on ARM.
inline __attribute__((always_inline)) void PairsOfEight(const uint32_t* pair, const uint8_t* picture, uint32_t* dst)
{
	const uint32_t a = Nibbles(picture), b = Nibbles(picture + 4);
	const uint32_t p0 = pair[a & 0xFF], p1 = pair[(a >> 16) & 0xFF];
	const uint32_t p2 = pair[b & 0xFF], p3 = pair[(b >> 16) & 0xFF];
	dst[0] = p0;
	dst[1] = p1;
	dst[2] = p2;
	dst[3] = p3;
}

void PairRow(const uint8_t* picture, uint32_t* dst)
{
	const uint32_t* const pair = kPairTable.pair;
	for(int x = 0; x < PICTURE_WIDTH; x += 8, picture += 8, dst += 4)
		PairsOfEight(pair, picture, dst);
}

void PixelRow(const uint8_t* picture, uint16_t* dst)
{
	for(int x = 0; x < PICTURE_WIDTH; x += 4)
	{
		dst[x + 0] = palette16[picture[x + 0] & INDEX_MASK];
		dst[x + 1] = palette16[picture[x + 1] & INDEX_MASK];
		dst[x + 2] = palette16[picture[x + 2] & INDEX_MASK];
		dst[x + 3] = palette16[picture[x + 3] & INDEX_MASK];
	}
}

// An overlay value shifting the picture by CHANNEL_BITS or more leaves
// nothing of it: the pixel is the overlay's colour whatever lies below.
const uint32_t kOpaque = uint32_t(CHANNEL_BITS) << OVERLAY_SHIFT_BIT;

// A dialog is drawn in runs of one overlay value over runs of one colour:
// the last blend is kept and reused while both repeat. The panels and the
// text are opaque, so their pixel is kept apart and reused whatever the
// colour below.
class eBlendMemo
{
public:
	uint16_t Pixel(uint8_t index, uint32_t overlay)
	{
		if(!overlay)
			return palette16[index & INDEX_MASK];
		if(overlay >= kOpaque)
			return Opaque(overlay);
		const uint32_t colour = index & INDEX_MASK;
		if(overlay != last_overlay || colour != last_colour)
		{
			last_overlay = overlay;
			last_colour = colour;
			last_pixel = BlendPixel(index, overlay);
		}
		return last_pixel;
	}
	uint16_t Opaque(uint32_t overlay)
	{
		if(overlay != last_opaque)
		{
			last_opaque = overlay;
			opaque_pixel = BlendPixel(0, overlay);
		}
		return opaque_pixel;
	}

private:
	uint32_t last_overlay = 0;   // never compared while 0: a transparent pixel returns first
	uint32_t last_colour = 0;
	uint16_t last_pixel = 0;
	uint32_t last_opaque = 0;    // never an opaque value: the first one is blended
	uint16_t opaque_pixel = 0;
};

// Rows from y up to end, without the overlay.
void ConvertRows(const uint8_t* picture, uint8_t* pixels, int pitch, int y, int end)
{
	const bool pairs = kPairs && Aligned(picture);
	picture += y * PICTURE_WIDTH;
	uint8_t* row = pixels + y * pitch;
	for(; y < end; ++y, row += pitch, picture += PICTURE_WIDTH)
	{
		if(pairs && Aligned(row))
			PairRow(picture, reinterpret_cast<uint32_t*>(row));
		else
			PixelRow(picture, reinterpret_cast<uint16_t*>(row));
	}
}

// Rows from y up to end with the overlay blended in.
void BlendRows(const uint8_t* picture, const uint32_t* overlay, uint8_t* pixels, int pitch, int y, int end)
{
	const uint32_t* const pair = kPairTable.pair;
	const bool pairs = kPairs && Aligned(picture);
	picture += y * PICTURE_WIDTH;
	overlay += y * PICTURE_WIDTH;
	uint8_t* row = pixels + y * pitch;
	eBlendMemo memo;
	for(; y < end; ++y, row += pitch, picture += PICTURE_WIDTH, overlay += PICTURE_WIDTH)
	{
		if(pairs && Aligned(row))
		{
			uint32_t* dst = reinterpret_cast<uint32_t*>(row);
			for(int x = 0; x < PICTURE_WIDTH; x += 8, dst += 4)
			{
				// Most of the overlay is transparent, outside the dialogs:
				// eight such pixels are converted as without an overlay.
				const uint32_t* v = overlay + x;
				if(!(v[0] | v[1] | v[2] | v[3] | v[4] | v[5] | v[6] | v[7]))
				{
					PairsOfEight(pair, picture + x, dst);
					continue;
				}
				// Inside a panel: eight pixels of one opaque value.
				const uint32_t o = v[0];
				if(o >= kOpaque && !((o ^ v[1]) | (o ^ v[2]) | (o ^ v[3]) | (o ^ v[4]) | (o ^ v[5]) | (o ^ v[6]) | (o ^ v[7])))
				{
					const uint32_t two = uint32_t(memo.Opaque(o)) * 0x10001u;
					dst[0] = two;
					dst[1] = two;
					dst[2] = two;
					dst[3] = two;
					continue;
				}
				for(int k = 0; k < 8; k += 2)
					dst[k / 2] = uint32_t(memo.Pixel(picture[x + k], v[k])) |
					             uint32_t(memo.Pixel(picture[x + k + 1], v[k + 1])) << 16;
			}
		}
		else
		{
			uint16_t* dst = reinterpret_cast<uint16_t*>(row);
			for(int x = 0; x < PICTURE_WIDTH; ++x)
				dst[x] = memo.Pixel(picture[x], overlay[x]);
		}
	}
}

int Clamped(int y)
{
	return y < 0 ? 0 : y > PICTURE_HEIGHT ? PICTURE_HEIGHT : y;
}

// Calls f(from, to) for each run of rows flagged in rows[], so that a run
// is converted as one stretch.
template<class F> void ForEachRun(const uint8_t* rows, F f)
{
	for(int y = 0; y < PICTURE_HEIGHT;)
	{
		if(!rows[y])
		{
			++y;
			continue;
		}
		const int from = y;
		while(y < PICTURE_HEIGHT && rows[y])
			++y;
		f(from, y);
	}
}

}//namespace

void ConvertPicture(const uint8_t* picture, void* pixels, int pitch, const uint8_t* rows)
{
	uint8_t* const display = static_cast<uint8_t*>(pixels);
	if(!rows)
	{
		ConvertRows(picture, display, pitch, 0, PICTURE_HEIGHT);
		return;
	}
	ForEachRun(rows, [&](int from, int to) { ConvertRows(picture, display, pitch, from, to); });
}

// A status line or a small dialog covers a few rows: the rest of the
// picture costs no more than without the overlay.
void BlendPicture(const uint8_t* picture, const uint32_t* overlay, void* pixels, int pitch, int first_row, int end_row,
                  const uint8_t* rows)
{
	uint8_t* const display = static_cast<uint8_t*>(pixels);
	const int first = Clamped(first_row);
	const int end = Clamped(end_row) < first ? first : Clamped(end_row);
	// Rows from..to: plain above and below the overlay's, blended within.
	auto span = [&](int from, int to) {
		const int a = from < first ? first : from > end ? end : from;
		const int b = to < first ? first : to > end ? end : to;
		ConvertRows(picture, display, pitch, from, a < to ? a : to);
		BlendRows(picture, overlay, display, pitch, a, b);
		ConvertRows(picture, display, pitch, b > from ? b : from, to);
	};
	if(!rows)
	{
		span(0, PICTURE_HEIGHT);
		return;
	}
	ForEachRun(rows, span);
}

}//namespace xHost
