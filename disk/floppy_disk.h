// A floppy disk held as raw tracks, exactly as the bytes pass under the head.
//
// Every cylinder and side holds 6250 raw bytes (250 kbit/s MFM at 300 rpm)
// and one mark bit per byte that tells a sync byte written with a missing
// clock (A1, C2) from an ordinary byte of the same value. A per-track table
// of the ID fields lets the controller find sectors without scanning bytes.
// Position 0 of a track is the index hole. Tracks are circular: positions
// are taken modulo the track length wherever a field runs past its end.
#pragma once

#include "core/device.h"

class eStateReader;
class eStateWriter;

// One sector as the ID field and its data field lie on the track.
struct eSectorRef
{
	byte* id;     // C, H, R, N, then the ID CRC high byte first
	byte* data;   // first byte after the data mark FB or F8; null if none
};

struct eTrack
{
	enum { SECTOR_SLOTS = 32 };

	int length;
	byte* data;
	byte* marks;   // bit (p & 7) of marks[p >> 3] is the mark of position p
	eSectorRef sectors[SECTOR_SLOTS];
	int sector_count;

	void Clear();
	// Stores a byte and its mark bit; positions outside the track are dropped.
	void Write(int position, byte value, bool mark);
	int Wrap(int position) const
	{
		// Positions are rarely more than a turn off the track: no division
		// (a library call on the console) for those.
		if(position >= 0 && position < length)
			return position;
		if(position >= length && position - length < length)
			return position - length;
		if(position < 0 && position + length >= 0)
			return position + length;
		position %= length;
		return position < 0 ? position + length : position;
	}
	byte At(int position) const { return data[Wrap(position)]; }
	bool Mark(int position) const
	{
		position = Wrap(position);
		return (marks[position >> 3] >> (position & 7)) & 1;
	}
	int Offset(const byte* p) const { return int(p - data); }
	// Rebuilds the sector table from the raw bytes (after a Write Track).
	void Parse();
	// True when s is one of this track's valid table entries.
	bool Holds(const eSectorRef* s) const;
};

struct eFloppyDisk
{
	enum
	{
		CYLINDERS = 86,
		SIDES = 2,
		TRACK_LENGTH = 6250,
		MARK_BYTES = (TRACK_LENGTH + 7) / 8,
		RAW_TRACK = TRACK_LENGTH + MARK_BYTES,   // 7032
		DOUBLE_PITCH_FLAG = 0x80,                // in the saved sides byte
	};

	// pitch: steps of the drive's head from one of the disk's tracks to the
	// next. 1 for a disk written in an 80-track drive, 2 for a 40-track disk
	// in one: the head over step p reads the disk's track p / 2 (the disk's
	// tracks are twice as wide, and the odd steps find the same track).
	eFloppyDisk(int cylinders, int sides, int pitch = 1);
	~eFloppyDisk();

	// Null outside the disk: the head may stand on a cylinder past the last.
	eTrack* Track(int cylinder, int side)
	{
		if(cylinder < 0 || cylinder >= cylinders || side < 0 || side >= sides)
			return nullptr;
		return &tracks[cylinder][side];
	}
	// The track under the head standing on step `head` of an 80-track drive.
	eTrack* UnderHead(int head, int side) { return Track(pitch == 2 ? head >> 1 : head, side); }

	// Every raw byte, mark and sector table of the disk.
	void SaveState(eStateWriter& out) const;
	// A new disk from what SaveState wrote; null when anything is out of range.
	static eFloppyDisk* LoadState(eStateReader& in);

	int cylinders;
	int sides;
	int pitch;     // 1 or 2
	eTrack tracks[CYLINDERS][SIDES];
	byte* raw;

private:
	eFloppyDisk(const eFloppyDisk&) = delete;
	eFloppyDisk& operator=(const eFloppyDisk&) = delete;
};
