#include "machine/rewind.h"

#include <cstdint>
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
// A difference is compressed in blocks: only blocks that changed go through
// zlib, behind a bitmap that names them. Most of a state (the RAM pages a
// program leaves alone) is the same a few frames later, and scanning it for
// zeros costs a fraction of what deflating it does, on the console's ARM
// most of all.
const size_t BLOCK = 256;
const size_t BLOCK_WORDS = BLOCK / sizeof(dword);

size_t Blocks(size_t size)
{
	return (size + BLOCK - 1) / BLOCK;
}
size_t BitmapBytes(size_t size)
{
	return (Blocks(size) + 7) / 8;
}
bool Marked(const byte* bitmap, size_t b)
{
	return (bitmap[b / 8] >> (b % 8)) & 1;
}
// Whether two whole blocks differ, eight bytes at a time: on the console's
// ARM the pairs of words load in one instruction each.
bool Differ(const byte* a, const byte* b)
{
	const uint64_t* x = static_cast<const uint64_t*>(__builtin_assume_aligned(static_cast<const void*>(a), 8));
	const uint64_t* y = static_cast<const uint64_t*>(__builtin_assume_aligned(static_cast<const void*>(b), 8));
	uint64_t any = 0;
	for(size_t i = 0; i < BLOCK / 8; i += 2)
		any |= (x[i] ^ y[i]) | (x[i + 1] ^ y[i + 1]);
	return any != 0;
}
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
	const size_t room = BitmapBytes(size) + compressBound(uLong(size));
	// Two whole states, one compressed difference and zlib's own tables come
	// out of the budget first; the ring must still hold a few differences.
	const size_t buffers = 2 * size + room + ZLIB_MEMORY;
	if(buffers + room > budget)
		return false;
	// The console has little memory: a ring that cannot be had means no rewind, not a crash.
	try
	{
		head = new byte[size];
		scratch = new byte[size];
		packed = new byte[room];
		ring_size = budget - buffers;
		ring = new byte[ring_size];
		deflater = new z_stream_s();
		inflater = new z_stream_s();
	}
	catch(const std::bad_alloc&)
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

size_t eRewind::PackDifference()
{
	// The bitmap of the blocks where head and scratch differ, and head ^=
	// scratch in those blocks. The rest of head is left as it is: only the
	// marked blocks go into the difference, and head is done with after.
	byte* const bitmap = packed;
	const size_t bitmap_bytes = BitmapBytes(state_size);
	memset(bitmap, 0, bitmap_bytes);
	const size_t blocks = Blocks(state_size);
	// new[] gives memory aligned for any type: whole blocks go a word at a time.
	dword* const h = static_cast<dword*>(__builtin_assume_aligned(static_cast<void*>(head), sizeof(dword)));
	const dword* const n = static_cast<const dword*>(__builtin_assume_aligned(static_cast<void*>(scratch), sizeof(dword)));
	for(size_t b = 0; b < blocks; ++b)
	{
		const size_t offset = b * BLOCK;
		dword any = 0;
		if(state_size - offset >= BLOCK)
		{
			if(!Differ(head + offset, scratch + offset))
				continue;
			dword* hw = h + b * BLOCK_WORDS;
			const dword* nw = n + b * BLOCK_WORDS;
			for(size_t i = 0; i < BLOCK_WORDS; ++i)
				hw[i] ^= nw[i];
			any = 1;
		}
		else
		{
			for(size_t i = offset; i < state_size; ++i)
			{
				head[i] ^= scratch[i];
				any |= head[i];
			}
		}
		if(any)
			bitmap[b / 8] |= byte(1 << (b % 8));
	}

	// The changed blocks, run by run, as one deflate stream.
	deflateReset(deflater);
	deflater->next_out = packed + bitmap_bytes;
	deflater->avail_out = uInt(packed_room - bitmap_bytes);
	for(size_t b = 0; b < blocks;)
	{
		if(!Marked(bitmap, b))
		{
			++b;
			continue;
		}
		const size_t start = b;
		while(b < blocks && Marked(bitmap, b))
			++b;
		const size_t end = b * BLOCK < state_size ? b * BLOCK : state_size;
		deflater->next_in = head + start * BLOCK;
		deflater->avail_in = uInt(end - start * BLOCK);
		if(deflate(deflater, Z_NO_FLUSH) != Z_OK || deflater->avail_in)
			return 0;
	}
	if(deflate(deflater, Z_FINISH) != Z_STREAM_END)
		return 0;
	return packed_room - deflater->avail_out;
}

bool eRewind::Expand(const eEntry& e, byte* out)
{
	const byte* const bitmap = ring + e.offset;
	const size_t bitmap_bytes = BitmapBytes(state_size);
	if(e.size < bitmap_bytes)
		return false;
	inflateReset(inflater);
	inflater->next_in = ring + e.offset + bitmap_bytes;
	inflater->avail_in = uInt(e.size - bitmap_bytes);
	inflater->next_out = out;
	inflater->avail_out = uInt(state_size);
	if(inflate(inflater, Z_FINISH) != Z_STREAM_END)
		return false;
	const size_t produced = state_size - inflater->avail_out;
	const size_t blocks = Blocks(state_size);
	size_t expected = 0;
	for(size_t b = 0; b < blocks; ++b)
	{
		if(Marked(bitmap, b))
			expected += b + 1 < blocks ? BLOCK : state_size - b * BLOCK;
	}
	if(produced != expected)
		return false;
	// The changed blocks lie packed at the start: moved to their places from
	// the last one down, each lands at or beyond where it lies, so nothing
	// still to move is overwritten; the blocks between become zeros.
	size_t pos = produced;
	for(size_t b = blocks; b-- > 0;)
	{
		const size_t offset = b * BLOCK;
		const size_t length = b + 1 < blocks ? BLOCK : state_size - offset;
		if(Marked(bitmap, b))
		{
			pos -= length;
			if(pos != offset)
				memmove(out + offset, out + pos, length);
		}
		else
			memset(out + offset, 0, length);
	}
	return true;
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
		const size_t n = PackDifference();
		if(n)
			Push(n);
		else
			first = count = 0;
	}
	// The new state becomes the head; the old head's buffer takes the next state.
	byte* const taken = scratch;
	scratch = head;
	head = taken;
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
