// The disk interface's part of a machine state.
#include "disk/wd1793.h"

namespace
{
const byte NO_SECTOR = 0xFF;
const int STATE_COUNT = 19;   // S_IDLE .. S_WRITE_SECTOR_DRQ

// Where a sector table entry lies: drive, cylinder, side, slot.
struct eSectorPlace
{
	byte drive, cylinder, side, slot;
};
}

void eWD1793::SaveState(eStateWriter& out) const
{
	out.U64(now);
	out.U64(next);
	out.U8(byte(state));
	out.U8(byte(next_state));
	out.U8(command);
	out.U8(data);
	out.S32(track);
	out.U8(byte(side));
	out.S32(sector);
	out.S32(direction);
	out.U8(requests);
	out.U8(status);
	out.U8(system);
	out.U64(search_end);
	eSectorPlace place = { NO_SECTOR, 0, 0, 0 };
	for(int d = 0; d < DRIVES && found && place.drive == NO_SECTOR; ++d)
	{
		const eFloppyDisk* disk = drives[d].disk;
		if(!disk)
			continue;
		for(int c = 0; c < disk->cylinders; ++c)
			for(int s = 0; s < disk->sides; ++s)
			{
				const eTrack& t = disk->tracks[c][s];
				for(int i = 0; i < t.sector_count; ++i)
					if(&t.sectors[i] == found)
						place = { byte(d), byte(c), byte(s), byte(i) };
			}
	}
	out.Bytes(&place, sizeof(place));
	out.S32(position);
	out.S32(remaining);
	out.U16(crc);
	out.S32(crc_start);
	out.U8(byte(drive - drives));
	for(const eFloppyDrive& d : drives)
		d.SaveState(out);
	// Added after the drives: states from before it end there.
	out.U64(head_unload);
}

bool eWD1793::LoadState(eStateReader& in, bool apply, unsigned replaced)
{
	const qword new_now = in.U64();
	const qword new_next = in.U64();
	const int new_state = in.U8();
	const int new_next_state = in.U8();
	const byte new_command = in.U8();
	const byte new_data = in.U8();
	const int32_t new_track = in.S32();
	const int new_side = in.U8();
	const int32_t new_sector = in.S32();
	const int32_t new_direction = in.S32();
	const byte new_requests = in.U8();
	const byte new_status = in.U8();
	const byte new_system = in.U8();
	const qword new_search_end = in.U64();
	eSectorPlace place;
	in.Bytes(&place, sizeof(place));
	const int32_t new_position = in.S32();
	const int32_t new_remaining = in.S32();
	const word new_crc = in.U16();
	const int32_t new_crc_start = in.S32();
	const int new_drive = in.U8();
	eStateReader drives_in = in;
	bool same[DRIVES];
	for(int d = 0; d < DRIVES; ++d)
	{
		drives[d].LoadState(in, false, &same[d]);
		same[d] = same[d] || (replaced & (1u << d));
	}
	// A state without the head line had the head loaded while the
	// selected drive's motor ran.
	const bool head_saved = !in.AtEnd();
	qword new_head_unload = head_saved ? in.U64() : 0;
	in.Check(new_state < STATE_COUNT && new_next_state < STATE_COUNT && new_side <= 1);
	in.Check(new_drive < DRIVES && (new_direction == 1 || new_direction == -1 || new_direction == 0));
	in.Check(new_track >= -256 && new_track <= 512 && new_sector >= -256 && new_sector <= 512);
	// Track positions beyond any track are dropped or wrapped where used;
	// the bound keeps the arithmetic on them far from overflow.
	const int32_t far = 1 << 20;
	in.Check(new_position > -far && new_position < far && new_remaining > -far && new_remaining < far);
	in.Check(new_crc_start >= -1 && new_crc_start < far);
	// A command under way needs the disk it was working on.
	if(in.Ok() && new_state != S_IDLE)
		in.Check(same[new_drive]);
	eSectorRef* new_found = nullptr;
	if(in.Ok() && place.drive != NO_SECTOR)
	{
		eFloppyDisk* disk = place.drive < DRIVES && same[place.drive] ? drives[place.drive].disk : nullptr;
		eTrack* t = disk ? disk->Track(place.cylinder, place.side) : nullptr;
		if(in.Check(t && place.slot < t->sector_count))
			new_found = &t->sectors[place.slot];
	}
	if(!in.Ok() || !apply)
		return in.Ok();
	now = new_now;
	next = new_next;
	quiet_span = 0;
	state = eState(new_state);
	next_state = eState(new_next_state);
	command = new_command;
	data = new_data;
	track = new_track;
	side = new_side;
	sector = new_sector;
	direction = new_direction;
	requests = new_requests;
	status = new_status;
	system = new_system;
	search_end = new_search_end;
	found = new_found;
	position = new_position;
	remaining = new_remaining;
	crc = new_crc;
	crc_start = new_crc_start;
	drive = &drives[new_drive];
	for(int d = 0; d < DRIVES; ++d)
		drives[d].LoadState(drives_in, true, &same[d]);
	if(!head_saved && drive->motor_off)
		new_head_unload = state == S_IDLE ? drive->motor_off : HEAD_HELD;
	head_unload = new_head_unload;
	return true;
}
