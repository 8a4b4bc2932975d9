#include "disk/wd1793.h"

#include "core/memory.h"
#include "core/rom.h"
#include "disk/crc16.h"

namespace
{
// Status register. Type I commands show the head's state, Type II and III
// the transfer's: the same bits mean different things.
enum
{
	ST_BUSY = 0x01,
	ST_INDEX = 0x02,         // Type I
	ST_DRQ = 0x02,           // Type II / III
	ST_TRACK0 = 0x04,        // Type I
	ST_LOST_DATA = 0x04,     // Type II / III
	ST_CRC_ERROR = 0x08,
	ST_NOT_FOUND = 0x10,     // seek error after a Type I verify
	ST_HEAD_LOADED = 0x20,   // Type I
	ST_RECORD_TYPE = 0x20,   // Type II: deleted-data mark
	ST_WRITE_PROTECT = 0x40,
	ST_NOT_READY = 0x80,
	// Cleared as a Type II or III command starts; NOT READY and CRC ERROR stay.
	TYPE2_CLEARED = ST_DRQ | ST_LOST_DATA | ST_NOT_FOUND | ST_RECORD_TYPE | ST_WRITE_PROTECT,
};

// The request lines as the system port shows them.
enum
{
	RQ_DRQ = 0x40,
	RQ_INTRQ = 0x80,
	RQ_UNUSED_BITS = 0x3F,   // read as 1
	// Not lines: what a Force Interrupt left for INTRQ until the next
	// command. Their bits read as 1 like the unused ones.
	RQ_HELD = 0x01,          // INTRQ stays down
	RQ_ON_INDEX = 0x02,      // INTRQ rises at the next index pulse
};

// System register bits.
enum
{
	SYS_DRIVE = 0x03,
	SYS_NOT_RESET = 0x04,
	SYS_HEAD_LOAD = 0x08,
	SYS_SIDE_0 = 0x10,
};

// Command register bits.
enum
{
	CMD_TYPE_II_III = 0x80,
	CMD_STEP_RATE = 0x03,
	CMD_VERIFY = 0x04,       // Type I
	CMD_HEAD_LOAD = 0x08,    // Type I: h, the head loaded from the start
	CMD_UPDATE = 0x10,       // Step commands
	CMD_SEEK = 0x10,         // Restore / Seek: set for Seek
	CMD_DELAY = 0x04,        // Type II / III: 15 ms before the command
	CMD_MULTIPLE = 0x10,
	CMD_SIDE_COMPARE = 0x02,
	CMD_SIDE = 0x08,
	CMD_DELETED_MARK = 0x01,
	CMD_WRITE = 0x20,        // Write Sector among the Type II commands
	CMD_FORCE_INTERRUPT = 0xD0,
	CMD_INTERRUPT_ON_INDEX = 0x04,    // Force Interrupt conditions
	CMD_INTERRUPT_NOW = 0x08,
};

// Timing in T-states. The Beta interface clocks the controller at 1 MHz,
// half the datasheet's reference clock: every delay the chip counts itself
// (step rate, head settle, the E flag's delay) takes twice its 2 MHz figure.
const dword REVOLUTION = 700000;
const qword INDEX_PULSE = 14000;
const dword STANDARD_BYTE_TIME = eFloppyDrive::CLOCK / (eFloppyDrive::REVOLUTIONS * eFloppyDisk::TRACK_LENGTH);
const qword MOTOR_RUN_ON = 7000000;
// The head stays loaded through this many index pulses after a command.
const qword HEAD_UNLOAD_PULSES = 15;
const qword NO_DISK_WAIT = 7000000;
// A Type I command decodes and compares before its first step pulse (or
// its end, when the head is already there): a few of the chip's cycles.
const qword TYPE1_DECODE = 70;
// With the verify flag, after the last step: 30 ms for the head to settle.
const qword HEAD_SETTLE = 105000;
// The E flag of Type II and III commands: 30 ms before the command starts.
const qword COMMAND_DELAY = 105000;
const qword SEARCH_WINDOW = 3500000;
const qword VERIFY_WINDOW = 4200000;
const qword step_rates[4] = {21000, 42000, 70000, 105000};
const int WRITE_TRACK_DRQ_BYTES = 3;

// Track bytes.
enum
{
	SYNC_A1 = 0xA1,
	SYNC_C2 = 0xC2,
	MARK_ID = 0xFE,
	MARK_DATA = 0xFB,
	MARK_DELETED = 0xF8,
	WRITE_TRACK_A1 = 0xF5,
	WRITE_TRACK_C2 = 0xF6,
	WRITE_TRACK_CRC = 0xF7,
	ID_BYTES = 6,            // C H R N and the CRC
	// Write Sector counts this many bytes (MFM) from the ID's CRC before it
	// turns the write gate on: the length of gap 2 in the standard format.
	GAP2_BYTES = 22,
	// So the new data field starts where the standard format has its gap 2
	// sync, 28 bytes after C, and the data itself 44 bytes after C.
	WRITE_SECTOR_SYNC_OFFSET = ID_BYTES + GAP2_BYTES,
	SYNC_ZEROS = 12,
	SYNC_MARKS = 3,
	DATA_FIELD_LEAD = SYNC_ZEROS + SYNC_MARKS + 1,   // then the data mark
	WRITE_SECTOR_TRAILER = 3,   // the CRC and an FF after the data
};

int SectorLength(byte n)
{
	return 128 << (n & 3);
}

bool IsReadSector(byte c) { return (c & 0xE0) == 0x80; }
bool IsReadOrWriteSector(byte c) { return (c & 0xC0) == 0x80; }
bool IsReadAddress(byte c) { return (c & 0xF0) == 0xC0; }
bool IsReadTrack(byte c) { return (c & 0xF8) == 0xE0; }
bool IsWriteTrack(byte c) { return (c & 0xF8) == 0xF0; }
bool IsRestoreOrSeek(byte c) { return (c & 0xE0) == 0x00; }
bool IsRestore(byte c) { return (c & 0xF0) == 0x00; }
bool IsStepIn(byte c) { return (c & 0xE0) == 0x40; }
bool IsStepOut(byte c) { return (c & 0xE0) == 0x60; }
bool IsForceInterrupt(byte c) { return (c & 0xF0) == CMD_FORCE_INTERRUPT; }
// Type I commands show the head's state in the status register, and so does
// a Force Interrupt that found no command to end; Type II and III, and a
// Force Interrupt that ended one of them, show the transfer's.
bool TypeOneStatus(byte c) { return !(c & CMD_TYPE_II_III) || IsForceInterrupt(c); }

bool OnDisk(const eFloppyDisk& disk, const eSectorRef* s)
{
	for(const auto& cylinder : disk.tracks)
	{
		for(const eTrack& t : cylinder)
		{
			if(t.Holds(s))
				return true;
		}
	}
	return false;
}
}

eWD1793::eWD1793(const eFrameClock& c, eRom* r)
	: clock(c), rom(r), now(0), next(0), quiet_from(0), quiet_span(0), state(S_IDLE), next_state(S_IDLE), command(0), data(0), track(0), side(0),
	  sector(0), direction(0), requests(0), status(0), system(0), search_end(0), found(nullptr), position(0),
	  remaining(0), crc(0), crc_start(-1), head_unload(0), drive(&drives[0])
{
}

void eWD1793::Init()
{
	drive = &drives[0];
	quiet_span = 0;
}

bool eWD1793::Open(int d, const char* type, const void* image, size_t size)
{
	if(d < 0 || d >= DRIVES)
		return false;
	// A search in progress may point into the disk that is about to go; a
	// disk put into another drive leaves it alone.
	if(found && drives[d].disk && OnDisk(*drives[d].disk, found))
		found = nullptr;
	quiet_span = 0;
	return drives[d].Open(type, image, size);
}

void eWD1793::Eject(int d)
{
	if(d < 0 || d >= DRIVES)
		return;
	if(found && drives[d].disk && OnDisk(*drives[d].disk, found))
		found = nullptr;
	quiet_span = 0;
	drives[d].Eject();
}

void eWD1793::Insert(int d, eFloppyDisk* disk, dword size, dword image_crc, bool changed)
{
	if(d < 0 || d >= DRIVES)
	{
		delete disk;
		return;
	}
	if(found && drives[d].disk && OnDisk(*drives[d].disk, found))
		found = nullptr;
	quiet_span = 0;
	drives[d].Insert(disk, size, image_crc, changed);
}

int eWD1793::TrackLength(const eTrack* t) const
{
	return t ? t->length : eFloppyDisk::TRACK_LENGTH;
}

eTrack* eWD1793::SelectTrack()
{
	drive->Seek(drive->cylinder, side);
	return drive->Track();
}

void eWD1793::OfferByte()
{
	requests |= RQ_DRQ;
	status |= ST_DRQ;
}

bool eWD1793::LostData()
{
	if(!(requests & RQ_DRQ))
		return false;
	status |= ST_LOST_DATA;
	return true;
}

void eWD1793::IoRead(word port, byte* value, int tact)
{
	if(rom->Page() != eMemory::P_ROM_DOS)
		return;
	Process(tact);
	const byte p = byte(port);
	if(p & PORT_SYSTEM)
	{
		*value = requests | RQ_UNUSED_BITS;
		return;
	}
	switch(p)
	{
	case PORT_COMMAND:
		*value = status;
		requests &= byte(~RQ_INTRQ);
		quiet_span = 0;
		break;
	case PORT_TRACK:
		*value = byte(track);
		break;
	case PORT_SECTOR:
		*value = byte(sector);
		break;
	default:   // PORT_DATA
		*value = data;
		status &= byte(~ST_DRQ);
		requests &= byte(~RQ_DRQ);
		// Under a Type I command the bit just cleared is INDEX, which the
		// next catch-up sets again; DRQ stays as it is until a step.
		if(TypeOneStatus(command))
			quiet_span = 0;
		break;
	}
}

void eWD1793::IoWrite(word port, byte value, int tact)
{
	if(rom->Page() != eMemory::P_ROM_DOS)
		return;
	Process(tact);
	quiet_span = 0;
	const byte p = byte(port);
	if(p & PORT_SYSTEM)
	{
		system = value;
		drive = &drives[value & SYS_DRIVE];
		side = (value & SYS_SIDE_0) ? 0 : 1;
		if(!(value & SYS_NOT_RESET))
		{
			requests = RQ_INTRQ;
			status = ST_NOT_READY;
			state = S_IDLE;
			drive->motor_off = 0;
			head_unload = 0;
		}
		return;
	}
	switch(p)
	{
	case PORT_COMMAND:
		if(IsForceInterrupt(value))
		{
			ForceInterrupt(value);
			break;
		}
		if(status & ST_BUSY)
			break;
		command = value;
		next = now;
		status |= ST_BUSY;
		requests = 0;
		if(!(value & CMD_TYPE_II_III))
			state = S_TYPE1_START;
		else if(status & ST_NOT_READY)
		{
			// Ends at once; the bits left from a Type I status would read
			// as LOST DATA and RECORD TYPE now.
			status &= byte(~TYPE2_CLEARED);
			requests = RQ_INTRQ;
			state = S_IDLE;
		}
		else
		{
			// The head loads, and on this interface the line that loads
			// it runs the drive's motor.
			head_unload = HEAD_HELD;
			if(drive->motor_off < now + MOTOR_RUN_ON)
				drive->motor_off = now + MOTOR_RUN_ON;
			state = S_COMMAND_DELAY;
		}
		break;
	case PORT_TRACK:
		track = value;
		break;
	case PORT_SECTOR:
		sector = value;
		break;
	default:   // PORT_DATA
		data = value;
		status &= byte(~ST_DRQ);
		requests &= byte(~RQ_DRQ);
		break;
	}
}

void eWD1793::CatchUp()
{
	FollowDrive();
	bool stepped = false;
	for(;;)
	{
		switch(state)
		{
		case S_IDLE:
			Idle();
			Quiet(stepped);
			return;
		case S_WAITING:
			if(now < next)
			{
				Quiet(stepped);
				return;
			}
			state = next_state;
			break;
		case S_COMMAND_DELAY: CommandDelay(); break;
		case S_COMMAND_START: CommandStart(); break;
		case S_ID_FOUND: IdFound(); break;
		case S_READING: Reading(); break;
		case S_WRITE_SECTOR_PREPARE: WriteSectorPrepare(); break;
		case S_WRITING_SECTOR: WritingSector(); break;
		case S_WRITE_TRACK_PREPARE: WriteTrackPrepare(); break;
		case S_WRITING_TRACK: WritingTrack(); break;
		case S_TYPE1_START: Type1Start(); break;
		case S_SEEK_PREPARE: SeekPrepare(); break;
		case S_SEEK_COMPARE: SeekCompare(); break;
		case S_STEPPING: Stepping(); break;
		case S_VERIFY_TRACK: VerifyTrack(); break;
		case S_VERIFY_SEARCH: VerifySearch(); break;
		case S_WRITE_SECTOR_END: WriteSectorEnd(); break;
		case S_READ_FIRST: ReadNextByte(SelectTrack()); break;
		case S_WRITE_SECTOR_DRQ: WriteSectorRequest(); break;
		}
		stepped = true;
	}
}

// The quiet span from now on. A catch-up that took no step left the drive
// status as the next ones would make it; after a step the status must be
// checked: the step may have moved the head or started the motor.
void eWD1793::Quiet(bool stepped)
{
	quiet_from = now;
	quiet_span = 0;
	if(stepped)
	{
		const byte was_status = status;
		const qword was_motor = drive->motor_off;
		FollowDrive();
		const bool same = status == was_status && drive->motor_off == was_motor;
		status = was_status;
		drive->motor_off = was_motor;
		if(!same)
			return;
	}
	quiet_span = QuietSpan();
}

// Nothing steps before the wait ends; the drive status changes when the
// motor stops (once now passes motor_off, with the head loaded), when the
// head lifts and, under a Type I command, at each edge of the index pulse.
qword eWD1793::QuietSpan() const
{
	qword until = state == S_WAITING ? next : ~qword(0);
	const eFloppyDrive& d = *drive;
	if(d.motor_off && (system & SYS_HEAD_LOAD) && d.motor_off + 1 < until)
		until = d.motor_off + 1;
	if(head_unload > now && head_unload < until)
		until = head_unload;
	if((TypeOneStatus(command) || (requests & RQ_ON_INDEX)) && d.disk && d.motor_off)
	{
		const qword phase = index_phase.Of(now, REVOLUTION);
		const qword edge = now - phase + (phase < INDEX_PULSE ? INDEX_PULSE : REVOLUTION);
		if(edge < until)
			until = edge;
	}
	return until > now ? until - now : 0;
}

// The status bits that follow the drive rather than the command: motor and
// head, ready, and for Type I commands track 0 and the index hole.
void eWD1793::FollowDrive()
{
	eFloppyDrive& d = *drive;
	if(d.motor_off < now && (system & SYS_HEAD_LOAD))
		d.motor_off = 0;
	if(d.disk)
		status &= byte(~ST_NOT_READY);
	else
		status |= ST_NOT_READY;
	if(TypeOneStatus(command))
	{
		status &= byte(~(ST_INDEX | ST_TRACK0 | ST_HEAD_LOADED));
		// The head's line and the interface's head-load bit together.
		if(now < head_unload && (system & SYS_HEAD_LOAD))
			status |= ST_HEAD_LOADED;
		if(d.cylinder == 0)
			status |= ST_TRACK0;
		if(IndexPulse())
			status |= ST_INDEX;
	}
}

// Ends the command under way, if any, at once. Like any command write it
// takes INTRQ down; without conditions (0xD0) it stays down until the next
// command. A command ended this way leaves its status bits as they are; with
// none running the status shows the drive as a Type I command would. The
// head stays as it is: a command ended here starts its count of pulses.
void eWD1793::ForceInterrupt(byte value)
{
	if(state == S_IDLE)
	{
		command = value;
		status = 0;
		FollowDrive();
	}
	else
		CommandEnded(now);
	status &= byte(~(ST_BUSY | (TypeOneStatus(command) ? 0 : ST_DRQ)));
	state = S_IDLE;
	if(value & CMD_INTERRUPT_NOW)
		requests = RQ_INTRQ;
	else if(value & CMD_INTERRUPT_ON_INDEX)
		requests = RQ_HELD | RQ_ON_INDEX;
	else
		requests = RQ_HELD;
}

// No command under way: INTRQ up, not busy, unless a Force Interrupt holds
// INTRQ down (until an index pulse when it asked for one).
void eWD1793::Idle()
{
	if(status & ST_BUSY)
		CommandEnded(next);
	if((requests & RQ_ON_INDEX) && IndexPulse())
		requests = RQ_INTRQ;
	else if(requests & RQ_HELD)
		requests = byte(requests & (RQ_HELD | RQ_ON_INDEX));
	else
		requests = RQ_INTRQ;
	status &= byte(~ST_BUSY);
	// The status DRQ bit follows the line; for Type I the bit is INDEX.
	if(!TypeOneStatus(command))
		status &= byte(~ST_DRQ);
}

// A head still held by the command stays loaded through the next index
// pulses and unloads as the last of them begins; the motor runs as long.
void eWD1793::CommandEnded(qword at)
{
	if(head_unload != HEAD_HELD)
		return;
	head_unload = at - index_phase.Of(at, REVOLUTION) + HEAD_UNLOAD_PULSES * REVOLUTION;
	eFloppyDrive& d = *drive;
	if(d.motor_off && d.motor_off < head_unload)
		d.motor_off = head_unload;
}

bool eWD1793::IndexPulse() const
{
	const eFloppyDrive& d = *drive;
	return d.disk && d.motor_off && index_phase.Of(now, REVOLUTION) < INDEX_PULSE;
}

// Type II and III: busy at once, the 15 ms delay when the command asks for it.
void eWD1793::CommandDelay()
{
	if(command & CMD_DELAY)
		next += COMMAND_DELAY;
	status = byte((status | ST_BUSY) & ~TYPE2_CLEARED);
	Wait(0, S_COMMAND_START);
}

// Write Track: the whole track from the index hole on.
void eWD1793::WriteTrackPrepare()
{
	if(LostData())
	{
		state = S_IDLE;
		return;
	}
	const dword turn = dword(TrackLength(SelectTrack())) * dword(drive->byte_time);
	crc_start = -1;
	position = 0;
	remaining = TrackLength(drive->Track());
	// Writing starts at the index hole.
	Wait(turn ? turn - track_phase.Of(next, turn) : 0, S_WRITING_TRACK);
}

// Type I: busy, the motor on, then Restore / Seek compare the track while the
// Step commands step once in their direction.
void eWD1793::Type1Start()
{
	status = byte((status | ST_BUSY) & ~(ST_INDEX | ST_CRC_ERROR | ST_NOT_FOUND | ST_WRITE_PROTECT));
	requests = 0;
	// Without h the head lifts at once (and loads again for a verify).
	head_unload = (command & CMD_HEAD_LOAD) ? HEAD_HELD : 0;
	if(drive->motor_off < next + MOTOR_RUN_ON)
		drive->motor_off = next + MOTOR_RUN_ON;
	if(IsRestoreOrSeek(command))
	{
		Wait(TYPE1_DECODE, S_SEEK_PREPARE);
		return;
	}
	if(IsStepIn(command))
		direction = 1;
	else if(IsStepOut(command))
		direction = -1;
	Wait(TYPE1_DECODE, S_STEPPING);
}

// Restore is a Seek to track 0 from a track register of 255.
void eWD1793::SeekPrepare()
{
	if(IsRestore(command))
	{
		track = 255;
		data = 0;
	}
	state = S_SEEK_COMPARE;
}

// Seek: the data register holds the wanted track; step towards it.
void eWD1793::SeekCompare()
{
	if(data == track)
	{
		state = S_VERIFY_TRACK;
		return;
	}
	direction = data < track ? -1 : 1;
	state = S_STEPPING;
}

// Without the verify flag the command ends with its last step. With it the
// head settles first; then an ID field of the track under the head must
// turn up within the verify window.
void eWD1793::VerifyTrack()
{
	if(!(command & CMD_VERIFY))
	{
		state = S_IDLE;
		return;
	}
	head_unload = HEAD_HELD;
	Wait(HEAD_SETTLE, S_VERIFY_SEARCH);
}

void eWD1793::VerifySearch()
{
	search_end = next + VERIFY_WINDOW;
	SelectTrack();
	FindNextId();
}

void eWD1793::Stepping()
{
	eFloppyDrive& d = *drive;
	if(IsRestore(command) && d.cylinder == 0)
	{
		track = 0;
		state = S_VERIFY_TRACK;
		return;
	}
	const bool seeking = IsRestoreOrSeek(command);
	if(seeking || (command & CMD_UPDATE))
		track += direction;
	d.cylinder += direction;
	if(d.cylinder < 0)
		d.cylinder = 0;
	if(d.cylinder > eFloppyDisk::CYLINDERS)
		d.cylinder = eFloppyDisk::CYLINDERS;
	Wait(step_rates[command & CMD_STEP_RATE], seeking ? S_SEEK_COMPARE : S_VERIFY_TRACK);
}

void eWD1793::CommandStart()
{
	if(IsReadOrWriteSector(command) || (command & 0xF8) == 0xC0)
	{
		search_end = next + SEARCH_WINDOW;
		FindNextId();
	}
	else if(IsWriteTrack(command))
	{
		OfferByte();
		Wait(qword(WRITE_TRACK_DRQ_BYTES) * qword(drive->byte_time), S_WRITE_TRACK_PREPARE);
	}
	else if(IsReadTrack(command))
	{
		const eTrack* t = SelectTrack();
		position = 0;
		remaining = TrackLength(t);
		// Reading starts at the index hole; the first byte is in the data
		// register once it has passed the head.
		const dword turn = dword(remaining) * dword(drive->byte_time);
		Wait(turn ? turn - track_phase.Of(next, turn) + dword(drive->byte_time) : 0, S_READ_FIRST);
	}
	else
		state = S_IDLE;
}

void eWD1793::FindNextId()
{
	eFloppyDrive& d = *drive;
	eTrack* t = SelectTrack();
	found = nullptr;
	qword wait = NO_DISK_WAIT;
	if(d.disk && d.motor_off && t && t->sector_count && d.byte_time)
	{
		const int length = t->length;
		const dword b = dword(d.byte_time);
		const dword phase = track_phase.Of(next, dword(length) * b);
		// Standard tracks divide by a constant: a multiplication.
		const int head = int(b == STANDARD_BYTE_TIME ? phase / STANDARD_BYTE_TIME : phase / b);
		int best = length + 1;
		for(int i = 0; i < t->sector_count; ++i)
		{
			const int id = t->Offset(t->sectors[i].id);
			// An ID right under the head has just gone by: a full turn away.
			const int distance = id > head ? id - head : id + length - head;
			if(distance < best)
			{
				best = distance;
				found = &t->sectors[i];
			}
		}
		wait = qword(b) * qword(best);
	}
	next += wait;
	if(d.disk && next > search_end)
	{
		next = search_end;
		found = nullptr;
	}
	Wait(0, S_ID_FOUND);
}

// The field's first byte (at position, after its address mark) reaches the
// data register `delay` T-states from now, as its last bit leaves the head.
void eWD1793::StartRead(qword delay)
{
	const eTrack* t = drive->Track();
	crc = Crc16(CRC_AFTER_SYNC, t ? t->At(position - 1) : 0);
	Wait(delay, S_READ_FIRST);
}

// The byte that has just passed the head goes to the data register with a
// DRQ; the next one is in a byte time later.
void eWD1793::ReadNextByte(const eTrack* t)
{
	data = t ? t->At(position) : 0;
	position += 1;
	crc = Crc16(crc, data);
	OfferByte();
	remaining -= 1;
	Wait(qword(drive->byte_time), S_READING);
}

void eWD1793::IdFound()
{
	eFloppyDrive& d = *drive;
	if(!d.disk)
	{
		// Nothing to read: wait for a disk until one is opened or the
		// command is interrupted.
		search_end = next + SEARCH_WINDOW;
		FindNextId();
		return;
	}
	if(next >= search_end || !found)
	{
		status |= ST_NOT_FOUND;
		state = S_IDLE;
		return;
	}
	status &= byte(~ST_CRC_ERROR);
	eTrack* t = SelectTrack();
	if(!t || !t->Holds(found))
	{
		// The side or drive changed while the search ran: look on the
		// track that is under the head now.
		FindNextId();
		return;
	}
	const byte* id = found->id;
	const byte c = id[0], h = id[1], r = id[2], n = id[3];
	word id_crc = Crc16(CRC_AFTER_SYNC, MARK_ID);
	for(int i = 0; i < 4; ++i)
		id_crc = Crc16(id_crc, id[i]);
	const int id_pos = t->Offset(id);
	const bool ok = id_crc == word((t->At(id_pos + 4) << 8) | t->At(id_pos + 5));
	// The search stops as C comes under the head; the chip has the whole
	// ID field once its CRC has passed too.
	const qword id_field = qword(ID_BYTES) * qword(d.byte_time);

	if(!(command & CMD_TYPE_II_III))
	{
		if(c != track)
			FindNextId();
		else if(ok)
			Wait(id_field, S_IDLE);
		else
		{
			status |= ST_CRC_ERROR;
			FindNextId();
		}
		return;
	}
	if(IsReadAddress(command))
	{
		position = id_pos;
		remaining = ID_BYTES;
		StartRead(qword(d.byte_time));
		return;
	}
	if(c != track || r != sector ||
	   ((command & CMD_SIDE_COMPARE) && (h & 1) != ((command & CMD_SIDE) ? 1 : 0)))
	{
		FindNextId();
		return;
	}
	if(!ok)
	{
		status |= ST_CRC_ERROR;
		FindNextId();
		return;
	}
	if(command & CMD_WRITE)
	{
		position = id_pos;
		remaining = SectorLength(n);
		Wait(id_field, S_WRITE_SECTOR_DRQ);
		return;
	}
	if(!found->data)
	{
		FindNextId();
		return;
	}
	position = t->Offset(found->data);
	if(t->At(position - 1) == MARK_DELETED)
		status |= ST_RECORD_TYPE;
	else
		status &= byte(~ST_RECORD_TYPE);
	remaining = SectorLength(n);
	// The data field lies where the track has it, after the ID (the table
	// only holds a data mark found close behind the ID).
	const int ahead = t->Wrap(position - id_pos);
	StartRead(qword(ahead + 1) * qword(d.byte_time));
}

void eWD1793::Reading()
{
	const eTrack* t = SelectTrack();
	if(remaining > 0)
	{
		LostData();
		ReadNextByte(t);
		return;
	}
	// Read Sector ends once the two CRC bytes have passed the head too: a
	// byte time after the last byte's DRQ, the first is in; one more, and
	// the second.
	if(IsReadSector(command) && remaining == 0)
	{
		remaining = -1;
		Wait(qword(drive->byte_time), S_READING);
		return;
	}
	if(IsReadSector(command))
	{
		const word stored = t ? word((t->At(position) << 8) | t->At(position + 1)) : word(~crc);
		if(crc != stored)
			status |= ST_CRC_ERROR;
		if(command & CMD_MULTIPLE)
		{
			sector += 1;
			state = S_COMMAND_START;
			return;
		}
	}
	else if(IsReadAddress(command))
	{
		// position is past the ID's six bytes.
		if(t)
		{
			word id_crc = Crc16(CRC_AFTER_SYNC, MARK_ID);
			for(int i = 0; i < 4; ++i)
				id_crc = Crc16(id_crc, t->At(position - ID_BYTES + i));
			if(id_crc != word((t->At(position - 2) << 8) | t->At(position - 1)))
				status |= ST_CRC_ERROR;
		}
		else
			status |= ST_CRC_ERROR;
	}
	state = S_IDLE;
}

// The ID field has passed: the first byte is asked for, and has to be in
// when the gap after the ID has gone by.
void eWD1793::WriteSectorRequest()
{
	OfferByte();
	Wait(qword(GAP2_BYTES) * qword(drive->byte_time), S_WRITE_SECTOR_PREPARE);
}

// The write gate opens: the zeros, the sync and the mark go out, and the
// first data byte follows them.
void eWD1793::WriteSectorPrepare()
{
	eTrack* t = SelectTrack();
	if(LostData())
	{
		state = S_IDLE;
		return;
	}
	const int id_pos = position;
	int p = id_pos + WRITE_SECTOR_SYNC_OFFSET;
	const byte mark = (command & CMD_DELETED_MARK) ? MARK_DELETED : MARK_DATA;
	if(t)
	{
		for(int i = 0; i < SYNC_ZEROS; ++i)
			t->Write(t->Wrap(p++), 0x00, false);
		for(int i = 0; i < SYNC_MARKS; ++i)
			t->Write(t->Wrap(p++), SYNC_A1, true);
		t->Write(t->Wrap(p++), mark, false);
		p = t->Wrap(p);
		// The new data field replaces whatever the sector had: later reads
		// must find it there, even on a track of non-standard layout.
		if(found && t->Holds(found) && t->Offset(found->id) == id_pos)
			found->data = t->data + p;
	}
	else
		p += SYNC_ZEROS + SYNC_MARKS + 1;
	position = p;
	crc = Crc16(CRC_AFTER_SYNC, mark);
	Wait(qword(DATA_FIELD_LEAD) * qword(drive->byte_time), S_WRITING_SECTOR);
}

void eWD1793::WritingSector()
{
	eTrack* t = SelectTrack();
	if(LostData())
		data = 0;
	if(t)
	{
		position = t->Wrap(position);
		t->Write(position, data, false);
		drive->changed = true;
	}
	position += 1;
	crc = Crc16(crc, data);
	remaining -= 1;
	if(t && position >= t->length)
		position = 0;
	if(remaining > 0)
	{
		OfferByte();
		Wait(qword(drive->byte_time), S_WRITING_SECTOR);
		return;
	}
	if(t)
	{
		t->Write(t->Wrap(position), byte(crc >> 8), false);
		t->Write(t->Wrap(position + 1), byte(crc), false);
		t->Write(t->Wrap(position + 2), 0xFF, false);
	}
	// The command goes on while the last byte, the two CRC bytes and the
	// closing FF pass under the head.
	Wait(qword(1 + WRITE_SECTOR_TRAILER) * qword(drive->byte_time), S_WRITE_SECTOR_END);
}

void eWD1793::WriteSectorEnd()
{
	if(command & CMD_MULTIPLE)
	{
		sector += 1;
		state = S_COMMAND_START;
	}
	else
		state = S_IDLE;
}

void eWD1793::WritingTrack()
{
	if(LostData())
		data = 0;
	eTrack* t = SelectTrack();
	// Write Track ends at the index hole: bytes past the track's end
	// (the second byte of a CRC begun on the last position) are dropped.
	byte b = data;
	bool mark = false;
	switch(data)
	{
	case WRITE_TRACK_A1:
		b = SYNC_A1;
		mark = true;
		crc_start = position + 1;
		break;
	case WRITE_TRACK_C2:
		b = SYNC_C2;
		mark = true;
		break;
	case WRITE_TRACK_CRC:
		if(t)
			t->Write(position, byte(crc >> 8), false);
		position += 1;
		remaining -= 1;
		crc_start = -1;
		b = byte(crc);
		break;
	default:
		break;
	}
	if(crc_start >= 0 && position >= crc_start)
		crc = position == crc_start ? Crc16(CRC_AFTER_SYNC, b) : Crc16(crc, b);
	if(t)
	{
		t->Write(position, b, mark);
		drive->changed = true;
	}
	position += 1;
	remaining -= 1;
	if(remaining <= 0)
	{
		if(t)
			t->Parse();
		// The command ends at the index, as the last byte has gone out.
		Wait(qword(drive->byte_time), S_IDLE);
		return;
	}
	OfferByte();
	Wait(qword(drive->byte_time), S_WRITING_TRACK);
}
