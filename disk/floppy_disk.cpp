#include "disk/floppy_disk.h"

#include <cstring>

#include "core/state_stream.h"

namespace
{
enum
{
	SYNC_A1 = 0xA1,
	MARK_ID = 0xFE,
	MARK_DATA = 0xFB,
	MARK_DELETED = 0xF8,
	// The ID field is C H R N and two CRC bytes after A1 FE; its data mark
	// must start within 51 bytes of the A1, past the ID's own bytes.
	ID_TAIL = 8,
	DATA_SEARCH_FROM = 8,
	DATA_SEARCH_WINDOW = 51,
};
}

void eTrack::Clear()
{
	for(eSectorRef& s : sectors)
		s = eSectorRef{nullptr, nullptr};
	sector_count = 0;
}

void eTrack::Write(int position, byte value, bool mark)
{
	if(!data || position < 0 || position >= length)
		return;
	data[position] = value;
	const byte bit = byte(1 << (position & 7));
	if(mark)
		marks[position >> 3] |= bit;
	else
		marks[position >> 3] &= byte(~bit);
}

void eTrack::Parse()
{
	Clear();
	if(!data)
		return;
	const int end = length - ID_TAIL;
	int p = 0;
	// A track may carry more ID fields than the table holds: the first ones
	// in track order are kept, the rest cannot be found.
	while(sector_count < SECTOR_SLOTS)
	{
		while(p < end && !(data[p] == SYNC_A1 && data[p + 1] == MARK_ID && Mark(p)))
			++p;
		if(p >= end)
			break;
		eSectorRef& s = sectors[sector_count++];
		s.id = data + p + 2;
		s.data = nullptr;
		const int window = (p + DATA_SEARCH_WINDOW < end) ? p + DATA_SEARCH_WINDOW : end;
		int resume = window;
		for(int q = p + DATA_SEARCH_FROM; q < window; ++q)
		{
			if(data[q] != SYNC_A1 || !Mark(q))
				continue;
			if(Mark(q + 1))
				continue;   // more sync bytes follow: the mark comes after them
			if(data[q + 1] == MARK_DATA || data[q + 1] == MARK_DELETED)
				s.data = data + q + 2;
			resume = q;
			break;
		}
		p = resume;
	}
}

bool eTrack::Holds(const eSectorRef* s) const
{
	for(int i = 0; i < sector_count; ++i)
	{
		if(&sectors[i] == s)
			return true;
	}
	return false;
}

eFloppyDisk::eFloppyDisk(int c, int s, int p)
	: cylinders(c < 0 ? 0 : (c > CYLINDERS ? CYLINDERS : c)), sides(s < 0 ? 0 : (s > SIDES ? SIDES : s)),
	  pitch(p == 2 ? 2 : 1), raw(nullptr)
{
	const size_t size = size_t(cylinders) * size_t(sides) * RAW_TRACK;
	raw = new byte[size ? size : 1];
	memset(raw, 0, size);
	for(int cyl = 0; cyl < CYLINDERS; ++cyl)
	{
		for(int side = 0; side < SIDES; ++side)
		{
			eTrack& t = tracks[cyl][side];
			t.Clear();
			if(cyl < cylinders && side < sides)
			{
				t.length = TRACK_LENGTH;
				t.data = raw + size_t(cyl * sides + side) * RAW_TRACK;
				t.marks = t.data + TRACK_LENGTH;
			}
			else
			{
				t.length = 0;
				t.data = nullptr;
				t.marks = nullptr;
			}
		}
	}
}

eFloppyDisk::~eFloppyDisk()
{
	delete[] raw;
}

namespace
{
// An absent sector table pointer.
const dword NO_OFFSET = 0xFFFFFFFFu;
dword OffsetOf(const eTrack& t, const byte* p)
{
	return p ? dword(t.Offset(p)) : NO_OFFSET;
}
}

void eFloppyDisk::SaveState(eStateWriter& out) const
{
	out.U8(byte(cylinders));
	// A 40-track disk sets bit 7 of the sides byte: states of the disks
	// that existed before stay exactly as they were.
	out.U8(byte(sides | (pitch == 2 ? DOUBLE_PITCH_FLAG : 0)));
	out.Bytes(raw, size_t(cylinders) * size_t(sides) * RAW_TRACK);
	for(int c = 0; c < cylinders; ++c)
		for(int s = 0; s < sides; ++s)
		{
			const eTrack& t = tracks[c][s];
			out.U8(byte(t.sector_count));
			for(int i = 0; i < t.sector_count; ++i)
			{
				out.U32(OffsetOf(t, t.sectors[i].id));
				out.U32(OffsetOf(t, t.sectors[i].data));
			}
		}
}

eFloppyDisk* eFloppyDisk::LoadState(eStateReader& in)
{
	const int c = in.U8();
	const int shape = in.U8();
	const int s = shape & ~DOUBLE_PITCH_FLAG;
	if(!in.Check(c >= 1 && c <= CYLINDERS && s >= 1 && s <= SIDES))
		return nullptr;
	const size_t size = size_t(c) * size_t(s) * RAW_TRACK;
	if(!in.Check(in.Left() >= size))
		return nullptr;
	eFloppyDisk* disk = new eFloppyDisk(c, s, shape & DOUBLE_PITCH_FLAG ? 2 : 1);
	in.Bytes(disk->raw, size);
	for(int cyl = 0; cyl < c && in.Ok(); ++cyl)
		for(int side = 0; side < s && in.Ok(); ++side)
		{
			eTrack& t = disk->tracks[cyl][side];
			const int count = in.U8();
			in.Check(count <= eTrack::SECTOR_SLOTS);
			for(int i = 0; i < count && in.Ok(); ++i)
			{
				const dword id = in.U32();
				const dword data = in.U32();
				// An ID's six bytes are read in place; a data field wraps.
				in.Check(id + 6 <= dword(t.length) && id != NO_OFFSET);
				in.Check(data == NO_OFFSET || data < dword(t.length));
				if(!in.Ok())
					break;
				t.sectors[i].id = t.data + id;
				t.sectors[i].data = data == NO_OFFSET ? nullptr : t.data + data;
			}
			t.sector_count = in.Ok() ? count : 0;
		}
	if(!in.Ok())
	{
		delete disk;
		return nullptr;
	}
	return disk;
}
