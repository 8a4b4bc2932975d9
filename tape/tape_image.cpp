// Building the pulse stream, the length table and the block table.
#include "tape/tape_image.h"

#include <cstdlib>
#include <cstring>

eTapeImage::eTapeImage() : length_count(0), stream(nullptr), size(0), capacity(0), blocks(nullptr),
	block_count(0), block_capacity(0), pulse_entry_open(false), entries_dropped(false)
{
	memset(lengths, 0, sizeof(lengths));
}

eTapeImage::~eTapeImage()
{
	Clear();
}

void eTapeImage::Clear()
{
	free(stream);
	free(blocks);
	stream = nullptr;
	blocks = nullptr;
	size = capacity = 0;
	block_count = block_capacity = 0;
	length_count = 0;
	pulse_entry_open = false;
	entries_dropped = false;
}

static dword Distance(dword a, dword b)
{
	return a > b ? a - b : b - a;
}

byte eTapeImage::PulseIndex(dword length)
{
	for(dword i = 0; i < length_count; ++i)
		if(lengths[i] == length)
			return byte(i);
	if(length_count < PULSE_LENGTHS)
	{
		lengths[length_count] = length;
		return byte(length_count++);
	}
	// The table is full: later lengths are approximated by the nearest one,
	// the lowest index winning a tie. Distances are unsigned, so the stop
	// marker never stands in for a short pulse.
	dword best = 0;
	for(dword i = 1; i < PULSE_LENGTHS; ++i)
		if(Distance(lengths[i], length) < Distance(lengths[best], length))
			best = i;
	return byte(best);
}

bool eTapeImage::Reserve(dword k)
{
	if(k > STREAM_LIMIT - size)
		return false;
	const dword needed = size + k;
	if(capacity > needed)
		return true;
	// Half as much again as now, at least the next whole step past what is
	// needed, and never more than a step past the limit.
	dword wanted = capacity + capacity / 2;
	if(wanted < needed + 1)
		wanted = needed + 1;
	if(wanted > STREAM_LIMIT)
		wanted = STREAM_LIMIT;
	wanted = (wanted + STREAM_STEP) / STREAM_STEP * STREAM_STEP;
	byte* grown = static_cast<byte*>(realloc(stream, wanted));
	if(!grown)
		return false;
	stream = grown;
	capacity = wanted;
	return true;
}

bool eTapeImage::AppendPulse(dword length)
{
	// The capacity may run a step past the limit; the stream itself never does,
	// so every later reservation still measures against it.
	if(size >= STREAM_LIMIT || (size == capacity && !Reserve(1)))
		return false;
	stream[size++] = PulseIndex(length);
	return true;
}

bool eTapeImage::AppendPulses(dword length, dword count)
{
	if(!Reserve(count))
		return false;
	if(!count)
		return true;
	const byte index = PulseIndex(length);
	memset(stream + size, index, count);
	size += count;
	return true;
}

bool eTapeImage::ExtendLastPulse(dword length)
{
	const dword last = lengths[stream[size - 1]];
	const dword longest = STOP_MARKER - 1;
	stream[size - 1] = PulseIndex(length < longest - last ? last + length : longest);
	return true;
}

bool eTapeImage::RepeatPulses(dword from, dword times)
{
	const dword run = size - from;
	if(!run || !times)
		return true;
	if(run > STREAM_LIMIT / times || !Reserve(run * times))
		return false;
	for(dword i = 0; i < times; ++i)
	{
		memcpy(stream + size, stream + from, run);
		size += run;
	}
	return true;
}

void eTapeImage::AddBlockEntry(const char* text, bool keep_open)
{
	if(block_count >= BLOCK_LIMIT)
	{
		entries_dropped = true;
		return;
	}
	if(block_count == block_capacity)
	{
		dword wanted = block_capacity ? block_capacity + block_capacity / 2 : dword(BLOCK_STEP);
		if(wanted > BLOCK_LIMIT)
			wanted = BLOCK_LIMIT;
		eBlock* grown = static_cast<eBlock*>(realloc(blocks, wanted * sizeof(eBlock)));
		if(!grown)
		{
			entries_dropped = true;
			return;
		}
		blocks = grown;
		block_capacity = wanted;
	}
	eBlock& b = blocks[block_count++];
	memset(&b, 0, sizeof(b));
	strncpy(b.text, text, TEXT_MAX);
	b.start = size;
	b.duration = 0;
	pulse_entry_open = keep_open;
}

void eTapeImage::OpenPulseEntry()
{
	// Pulse-only blocks at the very start of a tape get no entry of their own.
	if(block_count && !pulse_entry_open)
		AddBlockEntry("set of pulses", true);
}

bool eTapeImage::AppendBlockPulses(const byte* data, dword n, dword pilot, dword sync1, dword sync2,
	dword zero, dword one, dword pilot_count, dword pause_ms, dword last_bits)
{
	const bool has_pilot = pilot_count != NO_PILOT;
	const qword wanted = (has_pilot ? qword(pilot_count) : 0) + 16 * qword(n) + 3;
	if(wanted > STREAM_LIMIT || !Reserve(dword(wanted)))
		return false;
	if(has_pilot)
	{
		AppendPulses(pilot, pilot_count);
		AppendPulse(sync1);
		AppendPulse(sync2);
	}
	// Lengths enter the table in playing order, so a bit value is looked up
	// only when it first occurs.
	int index[2] = { -1, -1 };
	const dword length[2] = { zero, one };
	const dword tail_bits = last_bits > 8 ? 8 : last_bits;
	for(dword i = 0; i < n; ++i)
	{
		const dword bits = i + 1 < n ? 8 : tail_bits;
		for(dword b = 0; b < bits; ++b)
		{
			const int bit = (data[i] >> (7 - b)) & 1;
			if(index[bit] < 0)
				index[bit] = PulseIndex(length[bit]);
			stream[size++] = byte(index[bit]);
			stream[size++] = byte(index[bit]);
		}
	}
	if(pause_ms)
		AppendPulse(pause_ms * TACTS_PER_MS);
	return true;
}

dword eTapeImage::BlockAt(dword position) const
{
	dword found = 0;
	for(dword i = 0; i < block_count && blocks[i].start <= position; ++i)
		found = i;
	return found;
}

void eTapeImage::FinishBlocks()
{
	for(dword i = 0; i < block_count; ++i)
	{
		const dword end = i + 1 < block_count ? blocks[i + 1].start : size;
		dword duration = 0;
		for(dword p = blocks[i].start; p < end; ++p)
			duration += lengths[stream[p]];
		blocks[i].duration = duration;
	}
}
