// Rewind: the machine's recent past, kept as states taken every few frames,
// so that the player can step back in time.
//
// Each state is the fixed-size machine state (machine/machine_state.h). The
// newest one is kept whole; each older one only as its difference from the
// next newer (their exclusive-or, mostly zeros), zlib-compressed into a ring
// of bounded size. Going back undoes differences from the newest down; when
// the ring is full the oldest difference goes. Everything is allocated when
// the first state is taken (and again only if the state size changes, when
// the memory size is switched): taking a state allocates nothing.
// The disks' contents are not part of it: a disk keeps what was written to
// it, as a real one would when the machine is put back.
#pragma once

#include <cstddef>

#include "core/device.h"

class eDazuzo;
struct z_stream_s;

class eRewind
{
public:
	enum
	{
		FRAMES_PER_SECOND = 50,
		DEFAULT_INTERVAL = 5,            // frames between two states
		DEFAULT_BUDGET = 8 * 1024 * 1024,// bytes for everything, buffers included
		MAX_ENTRIES = 4096,
	};

	explicit eRewind(size_t budget = DEFAULT_BUDGET, int interval = DEFAULT_INTERVAL);
	~eRewind();

	// Call after every frame the machine runs; takes a state every interval frames.
	void Frame(const eDazuzo& machine);
	// Puts the machine back at the newest kept state at least frames before
	// the current frame (or the oldest kept one). False, with the machine
	// unchanged, when there is nothing to go back to or the state does not load.
	bool StepBack(eDazuzo& machine, int frames);
	// Forgets the past (a new program, a reset, a loaded state).
	void Clear();

	// Frames between the current frame and the oldest state kept.
	int Reach() const;
	// Bytes the ring and buffers take; never above the budget.
	size_t Used() const;
	size_t Budget() const { return budget; }
	int Entries() const { return count; }

private:
	eRewind(const eRewind&) = delete;
	eRewind& operator=(const eRewind&) = delete;

	struct eEntry
	{
		size_t offset;
		size_t size;
		int frame;   // the frame of the state this difference gives back
	};

	bool Allocate(size_t state_size);
	void Release();
	void Push(size_t size);
	void DropOldest();
	// Turns head into its difference from scratch and compresses that into
	// packed; returns the packed size, 0 when it does not fit.
	size_t PackDifference();
	bool Expand(const eEntry& e, byte* out);

	size_t budget;
	int interval;
	size_t state_size;
	byte* head;          // the newest state, whole
	byte* scratch;       // the state being taken; a difference being undone
	byte* packed;        // one compressed difference on its way into the ring
	size_t packed_room;
	byte* ring;
	size_t ring_size;
	size_t write_pos;
	eEntry entries[MAX_ENTRIES];
	int first;           // the oldest entry
	int count;
	bool have_head;
	int head_frame;
	int frame;           // frames run since the last Clear
	z_stream_s* deflater;
	z_stream_s* inflater;
};
