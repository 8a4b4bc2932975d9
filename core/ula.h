// The ULA: the 320 x 240 picture, the border, the screen page and flash.
//
// Ports: IN from any port whose low byte is 0xFF reads the floating bus (the
// attribute being displayed, 0xFF outside paper); OUT with A0 = 0 sets the
// border; OUT with A15 = 0, A1 = 0 (not in 48K mode) takes bit 3 as the
// screen page (RAM page 5 or the shadow screen in RAM page 7) unless bit 5
// of an earlier value locked that port (see core/paging_lock.h).
// The picture is drawn lazily in T-states from a fixed raster list built once
// at Init: callers bring it up to "now" with UpdateRay before anything it
// shows changes. One T-state is 2 pixels; a screen byte takes 4 T-states.
// Not emulated: memory contention, the ULA's own snow effect.
#pragma once

#include "core/devices.h"
#include "core/memory.h"
#include "core/paging_lock.h"
#include "core/ports.h"
#include "core/state_stream.h"

#include <cstdint>
#include <cstring>

class eUla : public eDevice
{
public:
	enum
	{
		WIDTH = 320,
		HEIGHT = 240,
		LINE_TACTS = 224,
		PAPER_TACT = 17989,          // first pixel of the 256 x 192 screen
		BORDER_LEFT = 32,
		BORDER_TOP = 24,
		SCREEN_WIDTH = 256,
		SCREEN_HEIGHT = 192,
		// Picture row 0 starts 16 T-states (32 border pixels) and 24 rows before the paper.
		FIRST_ROW_TACT = PAPER_TACT - BORDER_LEFT / 2 - BORDER_TOP * LINE_TACTS,
		FLASH_FRAMES = 15,
		SEGMENT_COUNT = 866,
		SCREEN_BYTES = 0x1B00,       // 6144 bytes of pixels, 768 of attributes
	};
	enum eSegmentKind { S_SKIP = 0, S_BORDER = 1, S_PAPER = 2 };
	// The paper is drawn in the host's natural word: a screen byte's eight
	// pixels are RAY_WORDS of them.
	typedef uintptr_t eRayWord;
	enum { RAY_WORDS = 8 / sizeof(eRayWord) };
	struct eSegment
	{
		byte* dst;
		int tact;
		int kind;
		int pixel_offset;
		int attr_offset;
		int drawn_offset;    // the row's first entry in the drawn-bytes record
		int index;           // its own place in the list, for the border record
		int row;             // the picture row it draws in
	};

	explicit eUla(eMemory* m);
	~eUla() override;
	static eDeviceId Id() { return D_ULA; }

	void Init() override;
	void Reset() override;
	void FrameUpdate() override;
	bool HandlesRead(word port) const override { return xPorts::IsFloatingBus(port); }
	bool HandlesWrite(word port) const override
	{
		return xPorts::IsUla(port) || (!mode_48k && xPorts::IsPaging(port));
	}
	void IoRead(word port, byte* value, int tact) override;
	void IoWrite(word port, byte value, int tact) override;
	int IoFlags() const override { return IO_READ | IO_WRITE; }

	// Draws the picture up to tact; a paper byte is always drawn whole.
	void UpdateRay(int tact);
	int RenderedTact() const { return rendered_tact; }

	const byte* Screen() const { return buffer; }
	// Per picture row, nonzero when anything in it was drawn since the last
	// ForgetDrawnRows; every other row holds the pixels it held then. All
	// rows count as drawn at first. A host that converts the picture keeps
	// its own copy of those rows instead of converting them again.
	const byte* DrawnRows() const { return drawn_rows; }
	void ForgetDrawnRows() { memset(drawn_rows, 0, sizeof(drawn_rows)); }
	// The CPU brings the ray up to date before a store at p when this holds:
	// for every store into the pixels and attributes of the screen page shown
	// (a store anywhere else leaves the picture as it is).
	bool Watches(const byte* p) const { return uintptr_t(p) - watch_from < watch_bytes; }
	// Widens that to bytes from first on, as well as the screen, until the
	// screen page changes: instruction tests see the moment of each store in
	// RenderedTact.
	void Watch(const byte* first, dword bytes);
	byte Border() const { return border; }
	void Border(byte b) { border = b & 7; }
	bool ScreenNormal() const { return screen_normal; }
	void ScreenNormal(bool normal);
	bool Mode48k() const { return mode_48k; }
	void Mode48k(bool on) { mode_48k = on; }
	bool PagingLocked() const { return lock.Locked(); }
	void PagingLocked(bool on) { lock.Locked(on); }
	const eSegment* Segments() const { return segments; }

	// Border, screen page, flash phase and how far this frame is drawn. The
	// picture itself is not kept: the next frame draws all of it again.
	void SaveState(eStateWriter& out) const;
	bool LoadState(eStateReader& in, bool apply);

private:
	eUla(const eUla&) = delete;
	eUla& operator=(const eUla&) = delete;
	void BuildSegments();
	const eSegment* SegmentAt(int tact);
	void AddSegment(int& n, byte* dst, int tact, int kind, int line);
	void FlashPhase(bool inverted);
	void CatchUp(int tact)
	{
		if(tact > rendered_tact)
			UpdateRay(tact);
	}

	eMemory* memory;
	uintptr_t watch_from;   // see Watches
	uintptr_t watch_bytes;
	int line_tacts;
	int paper_tact;
	byte border;
	bool screen_normal;
	byte* screen;
	eRayWord* buffer_words;
	byte* buffer;
	int pixel_offsets[256];
	int attr_offsets[256];
	// Per attribute byte, normal and flash-inverted: the paper colour in all
	// bytes of a word, and ink XOR paper likewise, so that a pixel mask
	// turns paper into ink in its set bytes with one AND and one XOR.
	struct eColourWords
	{
		eRayWord paper;
		eRayWord ink_xor_paper;
	};
	eColourWords colour_words[2][256];
	const eColourWords* colours;
	// The screen and attribute byte each paper byte of the picture was last
	// drawn from, per picture row: a byte that reads the same again needs no
	// drawing, and a host word's worth of such bytes is passed over in one
	// comparison. The picture starts all black, which is what zero pixels on
	// a zero attribute draw, so the record starts at zero too.
	enum { DRAWN_BYTES = SCREEN_HEIGHT * SCREEN_WIDTH / 8 };
	alignas(sizeof(eRayWord)) byte drawn_pixels[DRAWN_BYTES];
	alignas(sizeof(eRayWord)) byte drawn_attrs[DRAWN_BYTES];
	eSegment segments[SEGMENT_COUNT];
	// Per segment, the border colour it was last drawn in whole, or
	// BORDER_MIXED when it was last drawn in pieces (which may differ): a
	// border segment drawn whole again in that colour needs no drawing.
	enum { BORDER_MIXED = 0xFF };
	byte drawn_border[SEGMENT_COUNT];
	byte drawn_rows[HEIGHT];   // see DrawnRows
	const eSegment* segment;
	const eSegment* read_segment;   // where the last floating bus read found the ray
	int rendered_tact;
	int flash_counter;
	bool mode_48k;
	ePagingLock lock;
};
