#include "core/ula.h"

#include <climits>
#include <cstring>

// For each screen byte, RAY_WORDS words with 0xFF in the bytes whose pixel
// is set, leftmost pixel (bit 7) in the first byte in memory: 8 pixels in one
// store on a 64-bit host, two on a 32-bit one.
struct ePixelMasks
{
	eUla::eRayWord m[256][eUla::RAY_WORDS];
	ePixelMasks()
	{
		for(int v = 0; v < 256; ++v)
		{
			byte bytes[8];
			for(int b = 0; b < 8; ++b)
				bytes[b] = (v & (0x80 >> b)) ? 0xFF : 0x00;
			memcpy(m[v], bytes, 8);
		}
	}
};
static const ePixelMasks kPixelMasks;
// A byte value times this fills all bytes of a word with it.
static const eUla::eRayWord kAllBytes = eUla::eRayWord(0x0101010101010101ull);

// Far beyond the last visible T-state (66292): walks every remaining segment.
static const int kFrameComplete = 0x7FFF0000;

eUla::eUla(eMemory* m)
	: memory(m), watch_from(0), watch_bytes(0), line_tacts(LINE_TACTS), paper_tact(PAPER_TACT), border(0), screen_normal(true),
	  screen(nullptr), colours(nullptr), segment(nullptr), read_segment(nullptr), rendered_tact(0), flash_counter(0),
	  mode_48k(false)
{
	// Held as words: the paper is drawn in word stores.
	buffer_words = new eRayWord[WIDTH * HEIGHT / sizeof(eRayWord)]();
	buffer = reinterpret_cast<byte*>(buffer_words);
	memset(segments, 0, sizeof(segments));
	memset(drawn_pixels, 0, sizeof(drawn_pixels));
	memset(drawn_attrs, 0, sizeof(drawn_attrs));
	memset(drawn_border, BORDER_MIXED, sizeof(drawn_border));
	memset(drawn_rows, 1, sizeof(drawn_rows));
}

eUla::~eUla()
{
	delete[] buffer_words;
}

void eUla::Init()
{
	line_tacts = LINE_TACTS;
	paper_tact = PAPER_TACT;
	for(int y = 0; y < 256; ++y)
	{
		// The usual Spectrum interleave: third, pixel row in the cell, cell row.
		pixel_offsets[y] = (y & 0xC0) * 32 + (y & 7) * 256 + ((y >> 3) & 7) * 32;
		attr_offsets[y] = 0x1800 + (y >> 3) * 32;
	}
	for(int a = 0; a < 256; ++a)
	{
		int ink = a & 7;
		int paper = (a >> 3) & 7;
		// Bright black stays index 0: the palette has no separate bright black.
		if(a & 0x40)
		{
			if(ink)
				ink += 8;
			if(paper)
				paper += 8;
		}
		const eRayWord ink_word = eRayWord(ink) * kAllBytes, paper_word = eRayWord(paper) * kAllBytes;
		colour_words[0][a] = { paper_word, ink_word ^ paper_word };
		// Flashing attributes swap ink and paper in the second phase.
		colour_words[1][a] = (a & 0x80) ? eColourWords{ ink_word, ink_word ^ paper_word } : colour_words[0][a];
	}
	FlashPhase(false);
	BuildSegments();
	segment = read_segment = segments;
	rendered_tact = 0;
	ScreenNormal(true);
}

void eUla::AddSegment(int& n, byte* dst, int tact, int kind, int line)
{
	eSegment& s = segments[n++];
	s.dst = dst;
	s.tact = tact;
	s.kind = kind;
	s.pixel_offset = kind == S_PAPER ? pixel_offsets[line] : 0;
	s.attr_offset = kind == S_PAPER ? attr_offsets[line] : 0;
	s.drawn_offset = kind == S_PAPER ? line * (SCREEN_WIDTH / 8) : 0;
	s.index = n - 1;
	s.row = dst ? int((dst - buffer) / WIDTH) : 0;
}

// Flashing swaps ink and paper, which draws the same as the inverted pixels
// would: the picture of a flashing byte drawn in the other phase is the one
// of its inverted screen byte in this phase, and the record says so.
void eUla::FlashPhase(bool inverted)
{
	const eColourWords* wanted = colour_words[inverted ? 1 : 0];
	if(colours && colours != wanted)
	{
		for(int i = 0; i < DRAWN_BYTES; ++i)
			if(drawn_attrs[i] & 0x80)
				drawn_pixels[i] = byte(~drawn_pixels[i]);
	}
	colours = wanted;
}

// The bytes of a host word at b, in one load. b is word-aligned (the screen
// pages, the paper rows and the record all are): told so, an ARMv5 compiler
// loads the word instead of calling memcpy for the bytes.
static inline eUla::eRayWord Group(const byte* b)
{
	eUla::eRayWord v;
	memcpy(&v, __builtin_assume_aligned(b, sizeof(v)), sizeof(v));
	return v;
}

void eUla::BuildSegments()
{
	const int L = line_tacts;
	const int V = paper_tact - BORDER_LEFT / 2 - BORDER_TOP * L;
	const int visible = WIDTH / 2; // T-states of one visible row
	int n = 0;
	AddSegment(n, nullptr, 0, S_SKIP, 0);
	for(int r = 0; r < HEIGHT; ++r)
	{
		byte* row = buffer + r * WIDTH;
		int t = V + r * L;
		if(r < BORDER_TOP || r >= BORDER_TOP + SCREEN_HEIGHT)
			AddSegment(n, row, t, S_BORDER, 0);
		else
		{
			AddSegment(n, row, t, S_BORDER, 0);
			AddSegment(n, row + BORDER_LEFT, t + BORDER_LEFT / 2, S_PAPER, r - BORDER_TOP);
			AddSegment(n, row + BORDER_LEFT + SCREEN_WIDTH, t + (BORDER_LEFT + SCREEN_WIDTH) / 2, S_BORDER, 0);
		}
		AddSegment(n, nullptr, t + visible, S_SKIP, 0);
	}
	AddSegment(n, nullptr, INT_MAX, S_SKIP, 0);
}

void eUla::UpdateRay(int tact)
{
	int p = rendered_tact;
	while(p < tact)
	{
		const eSegment* s = segment;
		const int next = s[1].tact;
		const int e = next < tact ? next : tact;
		switch(s->kind)
		{
		case S_BORDER:
		{
			// A border without changes is the common case: a whole segment
			// already showing the colour is left as it is.
			byte& drawn = drawn_border[s->index];
			const bool whole = p == s->tact && e == next;
			if(whole && drawn == border)
			{
				p = e;
				break;
			}
			drawn = whole ? border : byte(BORDER_MIXED);
			byte* d = s->dst + 2 * (p - s->tact);
			const int count = 2 * (e - p);
			memset(d, border, count);
			drawn_rows[s->row] = 1;
			p = e;
			break;
		}
		case S_PAPER:
		{
			// Paper segments start and end on screen bytes (4 T-states), and the
			// picture's rows and its paper start on 8-byte boundaries, so each
			// byte's eight pixels are aligned word stores.
			const int col = (p - s->tact) >> 2;
			const byte* pixels = screen + s->pixel_offset + col;
			const byte* attrs = screen + s->attr_offset + col;
			byte* drawn_pixel = drawn_pixels + s->drawn_offset + col;
			byte* drawn_attr = drawn_attrs + s->drawn_offset + col;
			eRayWord* d = reinterpret_cast<eRayWord*>(s->dst) + RAY_WORDS * col;
			const eColourWords* const c = colours;
			const int n = (e - p + 3) >> 2;
			p += 4 * n;
			bool painted = false;
			auto draw = [&](int i) {
				const byte pixel = pixels[i], attr = attrs[i];
				if(pixel == drawn_pixel[i] && attr == drawn_attr[i])
					return;
				drawn_pixel[i] = pixel;
				drawn_attr[i] = attr;
				painted = true;
				// Every load before the stores: the compiler cannot know the
				// stores leave the tables alone.
				const eRayWord* mask = kPixelMasks.m[pixel];
				const eColourWords& w = c[attr];
				const eRayWord paper = w.paper, ink_xor_paper = w.ink_xor_paper;
				eRayWord out[RAY_WORDS];
				for(int k = 0; k < RAY_WORDS; ++k)
					out[k] = paper ^ (ink_xor_paper & mask[k]);
				eRayWord* to = d + RAY_WORDS * i;
				for(int k = 0; k < RAY_WORDS; ++k)
					to[k] = out[k];
			};
			int i = 0;
			const int group = sizeof(eRayWord);
			for(; i < n && ((col + i) & (group - 1)); ++i)
				draw(i);
			// A word's worth of bytes that read as they were drawn, in one comparison.
			for(; i + group <= n; i += group)
			{
				if(Group(pixels + i) == Group(drawn_pixel + i) && Group(attrs + i) == Group(drawn_attr + i))
					continue;
				for(int k = 0; k < group; ++k)
					draw(i + k);
			}
			for(; i < n; ++i)
				draw(i);
			if(painted)
				drawn_rows[s->row] = 1;
			break;
		}
		default:
			p = next;
			break;
		}
		if(p == next)
			++segment;
	}
	rendered_tact = p;
}

void eUla::FrameUpdate()
{
	UpdateRay(kFrameComplete);
	segment = read_segment = segments;
	rendered_tact = 0;
	if(++flash_counter >= FLASH_FRAMES)
	{
		flash_counter = 0;
		FlashPhase(colours == colour_words[0]);
	}
}

void eUla::Reset()
{
	lock.Reset();
	if(!screen_normal)
		ScreenNormal(true);
}

void eUla::ScreenNormal(bool normal)
{
	screen_normal = normal;
	screen = memory->Get(eMemory::P_RAM0 + (normal ? 5 : 7));
	watch_from = uintptr_t(screen);
	watch_bytes = SCREEN_BYTES;
}

void eUla::Watch(const byte* first, dword bytes)
{
	// One range holding both: from the lower start to the higher end.
	const uintptr_t from = uintptr_t(first), to = from + bytes;
	const uintptr_t screen_to = uintptr_t(screen) + SCREEN_BYTES;
	watch_from = from < uintptr_t(screen) ? from : uintptr_t(screen);
	watch_bytes = (to > screen_to ? to : screen_to) - watch_from;
}

// The segment UpdateRay(tact) would leave current, found without drawing:
// a read changes nothing on screen, so the picture can wait for the next
// write (a disk loop polls its status port thousands of times a frame).
// Drawing ends at tact, but a paper byte is drawn whole and a retrace is
// crossed whole, so those can move on to the segment after.
const eUla::eSegment* eUla::SegmentAt(int tact)
{
	const eSegment* s = segment;
	if(tact <= rendered_tact)
		return s;
	// Reads come in time order within a frame: the walk goes on from where
	// the last one stopped while that lies ahead of the drawing.
	if(read_segment > s && read_segment->tact <= tact)
		s = read_segment;
	while(s[1].tact <= tact)
		++s;
	read_segment = s;
	if(tact > s->tact)
	{
		if(s->kind == S_SKIP || (s->kind == S_PAPER && s->tact + ((tact - s->tact + 3) & ~3) >= s[1].tact))
			++s;
	}
	return s;
}

void eUla::IoRead(word port, byte* value, int tact)
{
	(void)port;
	const eSegment* s = SegmentAt(tact);
	if(s->kind == S_PAPER)
	{
		int col = (tact - s->tact) / 4;
		col = col < 0 ? 0 : col > 31 ? 31 : col;
		*value = screen[s->attr_offset + col];
	}
	else
		*value = 0xFF;
}

void eUla::IoWrite(word port, byte value, int tact)
{
	if(xPorts::IsUla(port) && (value & 7) != border)
	{
		CatchUp(tact);
		border = value & 7;
	}
	// A 48K machine has no shadow screen: in 48K mode a port such as 0x7FFC
	// reaches the ULA for its border bit only.
	if(!mode_48k && xPorts::IsPaging(port) && lock.Take(value))
	{
		const bool normal = !(value & 8);
		if(normal != screen_normal)
		{
			CatchUp(tact);
			ScreenNormal(normal);
		}
	}
}

void eUla::SaveState(eStateWriter& out) const
{
	out.U8(border);
	out.Bool(screen_normal);
	out.U8(byte(flash_counter));
	out.Bool(colours != colour_words[0]);
	out.S32(rendered_tact);
	out.U16(word(segment - segments));
}

bool eUla::LoadState(eStateReader& in, bool apply)
{
	const byte new_border = in.U8();
	const bool normal = in.Bool();
	const int flash = in.U8();
	const bool inverted = in.Bool();
	const int32_t tact = in.S32();
	const int index = in.U16();
	in.Check(new_border < 8 && flash < FLASH_FRAMES);
	// The drawing position must lie in its segment, and on a byte boundary
	// within paper: the raster walk relies on both. A ray past the last
	// visible row stands on the list's end mark, which has no segment after
	// it: its position is that mark's own T-state.
	if(in.Check(index < SEGMENT_COUNT && tact >= 0))
	{
		const eSegment& s = segments[index];
		const bool last = index == SEGMENT_COUNT - 1;
		in.Check(tact >= s.tact && (last || tact <= segments[index + 1].tact));
		in.Check(s.kind != S_PAPER || (tact - s.tact) % 4 == 0);
	}
	if(!in.Ok() || !apply)
		return in.Ok();
	border = new_border;
	ScreenNormal(normal);
	flash_counter = flash;
	FlashPhase(inverted);
	rendered_tact = tact;
	segment = read_segment = segments + index;
	return true;
}
