#include "machine/rewind.h"

#include <cstring>
#include <new>
#include <zlib.h>

#include "machine/dazuzo.h"

namespace
{
const int WINDOW_BITS = 13;
const int MEMORY_LEVEL = 6;
// What deflate (2^(w+2) + 2^(m+9) bytes) and inflate (a 32 KB window and its
// state) allocate for themselves, rounded up.
const size_t ZLIB_MEMORY = 128 * 1024;
}

eRewind::eRewind(size_t _budget, int _interval)
	: budget(_budget), interval(_interval > 0 ? _interval : 1), state_size(0), head(nullptr), scratch(nullptr),
	  packed(nullptr), packed_room(0), ring(nullptr), ring_size(0), write_pos(0), entries(), first(0), count(0),
	  have_head(false), head_frame(0), frame(0), deflater(nullptr), inflater(nullptr)
{
}

eRewind::~eRewind()
{
	Release();
}

void eRewind::Release()
{
	if(deflater)
		deflateEnd(deflater);
	if(inflater)
		inflateEnd(inflater);
	delete deflater;
	delete inflater;
	deflater = inflater = nullptr;
	delete[] head;
	delete[] scratch;
	delete[] packed;
	delete[] ring;
	head = scratch = packed = ring = nullptr;
	state_size = ring_size = packed_room = 0;
	Clear();
}

void eRewind::Clear()
{
	first = count = 0;
	write_pos = 0;
	have_head = false;
	head_frame = frame = 0;
}

bool eRewind::Allocate(size_t size)
{
	Release();
	const size_t room = compressBound(uLong(size));
	// Two whole states, one compressed difference and zlib's own tables come
	// out of the budget first; the ring must still hold a few differences.
	const size_t buffers = 2 * size + room + ZLIB_MEMORY;
	if(buffers + room > budget)
		return false;
	head = new(std::nothrow) byte[size];
	scratch = new(std::nothrow) byte[size];
	packed = new(std::nothrow) byte[room];
	ring_size = budget - buffers;
	ring = new(std::nothrow) byte[ring_size];
	deflater = new(std::nothrow) z_stream_s();
	inflater = new(std::nothrow) z_stream_s();
	if(!head || !scratch || !packed || !ring || !deflater || !inflater)
	{
		Release();
		return false;
	}
	// The fastest level and a small window: a difference is mostly zeros
	// and takes both well; the compressor then needs 64 KB of its own.
	if(deflateInit2(deflater, 1, Z_DEFLATED, WINDOW_BITS, MEMORY_LEVEL, Z_DEFAULT_STRATEGY) != Z_OK)
	{
		delete deflater;
		deflater = nullptr;
		Release();
		return false;
	}
	if(inflateInit(inflater) != Z_OK)
	{
		delete inflater;
		inflater = nullptr;
		Release();
		return false;
	}
	state_size = size;
	packed_room = room;
	return true;
}

size_t eRewind::Compress(const byte* in, size_t size)
{
	deflateReset(deflater);
	deflater->next_in = const_cast<Bytef*>(in);
	deflater->avail_in = uInt(size);
	deflater->next_out = packed;
	deflater->avail_out = uInt(packed_room);
	if(deflate(deflater, Z_FINISH) != Z_STREAM_END)
		return 0;
	return packed_room - deflater->avail_out;
}

bool eRewind::Expand(const eEntry& e, byte* out)
{
	inflateReset(inflater);
	inflater->next_in = ring + e.offset;
	inflater->avail_in = uInt(e.size);
	inflater->next_out = out;
	inflater->avail_out = uInt(state_size);
	return inflate(inflater, Z_FINISH) == Z_STREAM_END && inflater->avail_out == 0;
}

void eRewind::DropOldest()
{
	first = (first + 1) % MAX_ENTRIES;
	--count;
}

void eRewind::Push(size_t size)
{
	if(size > ring_size)
	{
		// The chain of differences cannot pass this one: start afresh from the head.
		first = count = 0;
		write_pos = 0;
		return;
	}
	if(write_pos + size > ring_size)
		write_pos = 0;
	// The entries after the write position in the ring are the oldest ones.
	while(count)
	{
		const eEntry& old = entries[first];
		if(old.offset < write_pos + size && write_pos < old.offset + old.size)
			DropOldest();
		else
			break;
	}
	if(count == MAX_ENTRIES)
		DropOldest();
	memcpy(ring + write_pos, packed, size);
	entries[(first + count) % MAX_ENTRIES] = eEntry{ write_pos, size, head_frame };
	++count;
	write_pos += size;
}

void eRewind::Frame(const eDazuzo& machine)
{
	++frame;
	if(have_head && frame - head_frame < interval)
		return;
	const size_t size = machine.StateSize();
	if(size != state_size && !Allocate(size))
		return;
	if(!machine.SaveState(scratch, state_size))
		return;
	if(have_head)
	{
		// The head becomes the difference that gives it back from the new state.
		for(size_t i = 0; i < state_size; ++i)
			head[i] ^= scratch[i];
		const size_t n = Compress(head, state_size);
		if(n)
			Push(n);
		else
			first = count = 0;
	}
	memcpy(head, scratch, state_size);
	have_head = true;
	head_frame = frame;
}

bool eRewind::StepBack(eDazuzo& machine, int frames)
{
	if(!have_head || machine.StateSize() != state_size)
		return false;
	const int target = frame - frames;
	while(count && head_frame > target)
	{
		const eEntry& e = entries[(first + count - 1) % MAX_ENTRIES];
		if(!Expand(e, scratch))
		{
			Clear();
			return false;
		}
		for(size_t i = 0; i < state_size; ++i)
			head[i] ^= scratch[i];
		head_frame = e.frame;
		write_pos = e.offset;
		--count;
	}
	if(head_frame >= frame)
		return false;
	if(!machine.LoadState(head, state_size))
	{
		Clear();
		return false;
	}
	frame = head_frame;
	return true;
}

int eRewind::Reach() const
{
	if(!have_head)
		return 0;
	return frame - (count ? entries[first].frame : head_frame);
}

size_t eRewind::Used() const
{
	if(!state_size)
		return 0;
	return 2 * state_size + packed_room + ZLIB_MEMORY + ring_size;
}
