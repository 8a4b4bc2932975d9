#include "disk/floppy_drive.h"

#include <cstring>
#include <zlib.h>

#include "core/state_stream.h"

#include "disk/crc16.h"

namespace
{
enum
{
	GAP_BYTE = 0x4E,
	SYNC_A1 = 0xA1,
	SYNC_C2 = 0xC2,
	MARK_INDEX = 0xFC,
	MARK_ID = 0xFE,
	MARK_DATA = 0xFB,
	SIZE_CODE_256 = 1,
};

// Standard track layout: gap 4a, sync, index mark, then 16 sectors.
enum
{
	GAP_4A = 80,
	SYNC_ZEROS = 12,
	SYNC_MARKS = 3,
	FIRST_SECTOR = GAP_4A + SYNC_ZEROS + SYNC_MARKS + 1,   // 96
	GAP_1 = 40,
	GAP_2 = 22,
	SECTOR_SPAN = 358,
};

// Sector numbers in the order they pass the head: every other one, so that
// TR-DOS has a sector's time to handle the previous one.
const byte interleave[eFloppyDrive::SECTORS_PER_TRACK] = {1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15, 8, 16};

// Writes count copies of a byte from pos on; returns the position after them.
int Fill(eTrack& t, int pos, int count, byte value, bool mark)
{
	for(int i = 0; i < count; ++i)
		t.Write(pos++, value, mark);
	return pos;
}
}

eFloppyDrive::eFloppyDrive()
	: motor_off(0), cylinder(0), side(0), byte_time(0), disk(nullptr), image_size(0), image_crc(0), changed(false)
{
}

eFloppyDrive::~eFloppyDrive()
{
	Replace(nullptr);
}

void eFloppyDrive::Replace(eFloppyDisk* d)
{
	// The same disk again is a new disk in the old one's memory.
	if(d != disk)
		delete disk;
	disk = d;
	image_size = image_crc = 0;
	changed = false;
}

void eFloppyDrive::Insert(eFloppyDisk* d, dword size, dword crc, bool was_changed)
{
	Replace(d);
	image_size = size;
	image_crc = crc;
	changed = was_changed;
	Seek(cylinder, side);
}

void eFloppyDrive::SaveState(eStateWriter& out) const
{
	out.U64(motor_off);
	out.U8(byte(cylinder));
	out.U8(byte(side));
	out.S32(byte_time);
	out.Bool(disk != nullptr);
	out.U32(image_size);
	out.U32(image_crc);
	out.Bool(changed);
}

bool eFloppyDrive::LoadState(eStateReader& in, bool apply, bool* same_disk)
{
	const qword motor = in.U64();
	const int c = in.U8();
	const int s = in.U8();
	const int32_t bt = in.S32();
	const bool present = in.Bool();
	const dword size = in.U32();
	const dword crc = in.U32();
	const bool was_changed = in.Bool();
	in.Check(c <= eFloppyDisk::CYLINDERS && s <= 1 && bt >= 0 && bt <= CLOCK);
	*same_disk = present == (disk != nullptr) && size == image_size && crc == image_crc && was_changed == changed;
	if(!in.Ok() || !apply)
		return in.Ok();
	motor_off = motor;
	cylinder = c;
	side = s;
	byte_time = bt;
	return true;
}

void eFloppyDrive::Seek(int c, int s)
{
	cylinder = c;
	side = s;
	if(!disk)
		return;
	// Past the last cylinder there is no track; the disk still turns at the
	// speed of a standard one.
	const eTrack* t = Track();
	const int length = t ? t->length : eFloppyDisk::TRACK_LENGTH;
	// Standard tracks divide by a constant: no library call on the console.
	byte_time = length == eFloppyDisk::TRACK_LENGTH ? CLOCK / (REVOLUTIONS * eFloppyDisk::TRACK_LENGTH)
	                                               : CLOCK / (REVOLUTIONS * length);
}

eSectorRef* eFloppyDrive::FindSector(int c, int s, int number)
{
	Seek(c, s);
	eTrack* t = Track();
	if(!t)
		return nullptr;
	for(int i = 0; i < t->sector_count; ++i)
	{
		eSectorRef& ref = t->sectors[i];
		if(ref.id[2] == number && (ref.id[3] & 3) == SIZE_CODE_256)
			return &ref;
	}
	return nullptr;
}

bool eFloppyDrive::WriteSector(int c, int s, int number, const byte* source)
{
	eSectorRef* ref = FindSector(c, s, number);
	if(!ref || !ref->data)
		return false;
	eTrack& t = *Track();
	const int start = t.Offset(ref->data);
	word crc = Crc16(CRC_AFTER_SYNC, t.At(start - 1));
	for(int i = 0; i < SECTOR_SIZE; ++i)
	{
		t.Write(t.Wrap(start + i), source[i], false);
		crc = Crc16(crc, source[i]);
	}
	t.Write(t.Wrap(start + SECTOR_SIZE), byte(crc >> 8), false);
	t.Write(t.Wrap(start + SECTOR_SIZE + 1), byte(crc), false);
	return true;
}

bool eFloppyDrive::ReadSector(int c, int s, int number, byte* dest)
{
	eSectorRef* ref = FindSector(c, s, number);
	if(!ref || !ref->data)
		return false;
	const eTrack& t = *Track();
	const int start = t.Offset(ref->data);
	for(int i = 0; i < SECTOR_SIZE; ++i)
		dest[i] = t.At(start + i);
	return true;
}

void eFloppyDrive::FormatTrack()
{
	eTrack* tp = Track();
	if(!tp)
		return;
	eTrack& t = *tp;
	memset(t.data, 0, size_t(t.length));
	memset(t.marks, 0, eFloppyDisk::MARK_BYTES);
	t.Clear();
	int p = Fill(t, 0, GAP_4A, GAP_BYTE, false);
	p = Fill(t, p, SYNC_ZEROS, 0x00, false);
	p = Fill(t, p, SYNC_MARKS, SYNC_C2, true);
	t.Write(p++, MARK_INDEX, false);
	for(int k = 0; k < SECTORS_PER_TRACK; ++k)
	{
		p = FIRST_SECTOR + SECTOR_SPAN * k;
		p = Fill(t, p, GAP_1, GAP_BYTE, false);
		p = Fill(t, p, SYNC_ZEROS, 0x00, false);
		p = Fill(t, p, SYNC_MARKS, SYNC_A1, true);
		// The ID names the disk's own cylinder, not the head's step.
		const int disk_cylinder = disk->pitch == 2 ? cylinder >> 1 : cylinder;
		const byte id[5] = {MARK_ID, byte(disk_cylinder), byte(side), interleave[k], SIZE_CODE_256};
		word crc = CRC_AFTER_SYNC;
		for(byte b : id)
		{
			t.Write(p++, b, false);
			crc = Crc16(crc, b);
		}
		t.sectors[k].id = t.data + p - 4;
		t.Write(p++, byte(crc >> 8), false);
		t.Write(p++, byte(crc), false);
		p = Fill(t, p, GAP_2, GAP_BYTE, false);
		p = Fill(t, p, SYNC_ZEROS, 0x00, false);
		p = Fill(t, p, SYNC_MARKS, SYNC_A1, true);
		t.Write(p++, MARK_DATA, false);
		crc = Crc16(CRC_AFTER_SYNC, MARK_DATA);
		t.sectors[k].data = t.data + p;
		for(int i = 0; i < SECTOR_SIZE; ++i)
			crc = Crc16(crc, 0x00);   // the cleared data bytes
		p += SECTOR_SIZE;
		t.Write(p++, byte(crc >> 8), false);
		t.Write(p++, byte(crc), false);
	}
	// Gap 4b up to the index; the very last byte stays 00.
	Fill(t, p, t.length - 1 - p, GAP_BYTE, false);
	t.sector_count = SECTORS_PER_TRACK;
}

// Makes `to` a copy of the formatted track `from` with the IDs naming
// cylinder c and side s: the same bytes FormatTrack would write there.
static void CopyFormattedTrack(const eTrack& from, eTrack& to, int c, int s)
{
	memcpy(to.data, from.data, size_t(from.length));
	memcpy(to.marks, from.marks, eFloppyDisk::MARK_BYTES);
	to.sector_count = from.sector_count;
	for(int k = 0; k < from.sector_count; ++k)
	{
		const eSectorRef& f = from.sectors[k];
		eSectorRef& r = to.sectors[k];
		r = f;
		r.id = to.data + from.Offset(f.id);
		r.data = to.data + from.Offset(f.data);
		r.id[0] = byte(c);
		r.id[1] = byte(s);
		word crc = Crc16(CRC_AFTER_SYNC, MARK_ID);
		for(int i = 0; i < 4; ++i)
			crc = Crc16(crc, r.id[i]);
		r.id[4] = byte(crc >> 8);
		r.id[5] = byte(crc);
	}
}

void eFloppyDrive::LogicalTrack(int t, int& head, int& s) const
{
	const bool two_sides = !disk || disk->sides == 2;
	const int c = two_sides ? t >> 1 : t;
	s = two_sides ? t & 1 : 0;
	head = disk && disk->pitch == 2 ? c * 2 : c;
}

int eFloppyDrive::TrdTracks() const
{
	if(!disk)
		return 0;
	return (disk->pitch == 2 ? 40 : 80) * disk->sides;
}

void eFloppyDrive::NewDisk(int cylinders_wanted, int sides_wanted, int pitch_wanted)
{
	// A disk of the standard size already in the drive is formatted anew in
	// place; one track is formatted byte by byte and the others copied from
	// it. Every byte, mark and sector entry is rewritten either way, and an
	// image opens in a fraction of the time (which the fuzzing of images needs).
	const bool reusable =
		disk && disk->cylinders == cylinders_wanted && disk->sides == sides_wanted && disk->pitch == pitch_wanted;
	if(!reusable)
		Replace(nullptr);
	Replace(reusable ? disk : new eFloppyDisk(cylinders_wanted, sides_wanted, pitch_wanted));
	Seek(0, 0);
	FormatTrack();
	const eTrack* first = Track();
	for(int c = 0; c < disk->cylinders; ++c)
	{
		for(int s = 0; s < disk->sides; ++s)
		{
			eTrack* t = disk->Track(c, s);
			if(t && t != first && first && t->length == first->length)
				CopyFormattedTrack(*first, *t, c, s);
		}
	}
	Seek((disk->cylinders - 1) * disk->pitch, disk->sides - 1);
}

bool eFloppyDrive::Open(const char* type, const void* image, size_t size)
{
	if(!type)
		return false;
	const byte* bytes = static_cast<const byte*>(image);
	bool ok = false;
	if(!strcmp(type, "trd"))
		ok = OpenTrd(bytes, size);
	else if(!strcmp(type, "scl"))
		ok = OpenScl(bytes, size);
	if(ok && bytes && size)
	{
		image_size = dword(size);
		image_crc = dword(crc32(0, bytes, uInt(size)));
	}
	return ok;
}
