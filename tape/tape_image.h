// A tape image as the deck plays it: pulses (half-periods of the tape
// signal, in 3.5 MHz T-states) stored one byte each as an index into a table
// of at most 256 distinct lengths, plus a table of described blocks, each
// naming the stretch of pulses from its start to the next block's start.
#pragma once

#include "core/device.h"

class eTapeImage
{
public:
	enum
	{
		PULSE_LENGTHS = 256,
		TEXT_SIZE = 280,                // NUL included: at most 279 characters
		TEXT_MAX = TEXT_SIZE - 1,
		// The stream's room is a multiple of this many pulses; it grows by
		// half again each time it must, so a tape of many small blocks costs
		// a few dozen moves of the stream, not one per block.
		STREAM_STEP = 16384,
		BLOCK_STEP = 16,                // the block table's first room, growing the same way
		// Far more than any real tape holds (about three hours of the densest
		// loader); keeps a hostile loop or length from exhausting memory and
		// the 32-bit positions from wrapping.
		STREAM_LIMIT = 64 * 1024 * 1024,
		// Entries are 288 bytes each and any one-byte TZX block can make one:
		// the bound keeps a hostile file from outgrowing memory or a 32-bit
		// table size. Real tapes list a few hundred at most.
		BLOCK_LIMIT = 16384,
		// Standard ROM timings, T-states.
		PILOT_PULSE = 2168,
		SYNC1_PULSE = 667,
		SYNC2_PULSE = 735,
		ZERO_PULSE = 855,
		ONE_PULSE = 1710,
		HEADER_PILOT_COUNT = 8064,      // flag byte 0-3: a header
		DATA_PILOT_COUNT = 3220,
		HEADER_FLAG_LAST = 3,
		TACTS_PER_MS = 3500,
		TAP_PAUSE_MS = 1000,
		CLOSING_PULSE = 350000,         // 100 ms of silence after the last edge
	};
	// A pulse of this length stops the tape.
	static constexpr dword STOP_MARKER = 0xFFFFFFFFu;
	// Pilot count meaning "no pilot and no sync pulses".
	static constexpr dword NO_PILOT = 0xFFFFFFFFu;

	struct eBlock
	{
		char text[TEXT_SIZE];
		dword start;      // index of the block's first pulse
		dword duration;   // T-states up to the next block (wraps at 2^32)
	};

	eTapeImage();
	~eTapeImage();

	// Releases everything: no pulses, no lengths, no blocks.
	void Clear();

	// The table index for a pulse length. Once all 256 lengths are taken,
	// the nearest stored length stands in and the table stays as it is.
	byte PulseIndex(dword length);
	// Makes room for k more pulses. False when the stream would pass STREAM_LIMIT.
	bool Reserve(dword k);
	// Appends one pulse; false (and nothing appended) past STREAM_LIMIT.
	bool AppendPulse(dword length);
	// Appends count pulses of one length.
	bool AppendPulses(dword length, dword count);
	// Lengthens the last pulse by length T-states, held below the stop marker;
	// the stream must not be empty.
	bool ExtendLastPulse(dword length);
	// Appends the pulses [from, Size()) times more times.
	bool RepeatPulses(dword from, dword times);
	// A block starting at the current end of the stream. Texts longer than
	// 279 characters are cut. keep_open leaves a following run of pulse-only
	// blocks sharing this entry (group names and text descriptions). Past
	// BLOCK_LIMIT entries, or when memory runs out, nothing is added and
	// EntriesDropped becomes true.
	void AddBlockEntry(const char* text, bool keep_open = false);
	bool EntriesDropped() const { return entries_dropped; }
	// Pilot, syncs, the bits of n bytes (only the top last_bits of the last
	// byte) and a pause. pilot_count NO_PILOT leaves out pilot and syncs.
	bool AppendBlockPulses(const byte* data, dword n, dword pilot, dword sync1, dword sync2,
		dword zero, dword one, dword pilot_count, dword pause_ms, dword last_bits);
	// The "set of pulses" entry that a run of pulse-only blocks shares.
	void OpenPulseEntry();
	// Works out every block's duration.
	void FinishBlocks();

	dword Size() const { return size; }
	dword Capacity() const { return capacity; }
	const byte* Stream() const { return stream; }
	dword Pulse(dword i) const { return lengths[stream[i]]; }
	dword LengthCount() const { return length_count; }
	dword Length(dword index) const { return lengths[index]; }
	dword BlockCount() const { return block_count; }
	dword BlockCapacity() const { return block_capacity; }
	const eBlock& Block(dword i) const { return blocks[i]; }
	eBlock& Block(dword i) { return blocks[i]; }
	bool PulseEntryOpen() const { return pulse_entry_open; }
	// The last block whose start is at or before a stream position.
	dword BlockAt(dword position) const;

private:
	eTapeImage(const eTapeImage&) = delete;
	eTapeImage& operator=(const eTapeImage&) = delete;

	dword lengths[PULSE_LENGTHS];
	dword length_count;
	byte* stream;
	dword size;
	dword capacity;
	eBlock* blocks;
	dword block_count;
	dword block_capacity;
	bool pulse_entry_open;
	bool entries_dropped;
};

// The entry text of a data block whose first byte is the flag and whose last
// byte is the checksum: a header's type, name, start and length, or the
// block's flag and size, then ", crc ok" or ", crc bad". text holds
// eTapeImage::TEXT_SIZE bytes.
void DescribeDataBlock(const byte* data, dword n, char* text);

// The readers: each empties the image first and converts the data; on
// failure the blocks converted before the fault stay.
bool ParseTap(eTapeImage& image, const byte* data, size_t size);
bool ParseCsw(eTapeImage& image, const byte* data, size_t size);
bool ParseTzx(eTapeImage& image, const byte* data, size_t size);
