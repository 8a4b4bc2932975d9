// The Beta disk interface: a WD1793 floppy controller, its system register
// and four drives (TR-DOS drives A to D).
//
// Ports, only while the TR-DOS ROM is paged in, low byte xxx11111:
//   0x1F command / status, 0x3F track, 0x5F sector, 0x7F data (bit 7 = 0);
//   1xx11111 (0xFF conventionally) the system register: write bits 0-1
//   drive, 2 = 0 reset, 3 head load, 4 = 0 side 1; read bit 7 INTRQ, bit 6 DRQ.
// Time unit: absolute 64-bit T-states. Nothing runs between port accesses;
// Process brings the state machine up to the access's T-state first. A
// catch-up that finds nothing due also works out how long nothing will be
// (the quiet span): the status polls of a disk routine inside it cost a time
// comparison only.
// Data moves as the track's bytes pass the head (one every byte_time
// T-states from the index): a byte read is in the data register as its last
// bit has passed; a byte written goes out at its place, asked for as the one
// before it starts. Write Sector asks for its first byte once the ID field
// has passed and opens the write gate 22 bytes later, where gap 2 ends.
// The head load line: Type II and III commands load the head, Type I ones
// with their h flag (or for a verify); it lifts as the 15th index pulse
// after the last command begins. The interface runs the selected drive's
// motor from it, so a read starts a stopped motor; HEAD LOADED shows the
// line while the system register's head-load bit is set.
// Not emulated: write protection, density (FM disks), the head-load delay,
// the 255-step limit of Restore. Writing a changed disk back to its image
// file is the program's business: the drive only flags the change.
#pragma once

#include "core/devices.h"
#include "core/frame_clock.h"
#include "core/state_stream.h"
#include "disk/floppy_drive.h"
#include "disk/turn_phase.h"

class eRom;

class eWD1793 : public eDevice
{
public:
	enum { DRIVES = 4 };

	eWD1793(const eFrameClock& clock, eRom* rom);
	static eDeviceId Id() { return D_WD1793; }

	void Init() override;
	bool HandlesRead(word port) const override { return (port & PORT_MASK) == PORT_MASK; }
	bool HandlesWrite(word port) const override { return (port & PORT_MASK) == PORT_MASK; }
	void IoRead(word port, byte* value, int tact) override;
	void IoWrite(word port, byte value, int tact) override;
	int IoFlags() const override { return IO_READ | IO_WRITE; }
	bool DiskRomPorts() const override { return true; }

	// Builds a disk from an image in drive 0-3; type "trd" or "scl".
	// The image stays the caller's: the drive copies what it needs.
	bool Open(int drive, const char* type, const void* image, size_t size);
	// Whatever the caller does to the drive, the next access catches up in full.
	eFloppyDrive& Drive(int index)
	{
		quiet_span = 0;
		return drives[index & (DRIVES - 1)];
	}
	// A command is under way.
	bool Busy() const { return state != S_IDLE; }
	// Takes the disk out of a drive; a search on it loses its sector.
	void Eject(int drive);
	// Puts a disk restored from a state into a drive (see eFloppyDrive::Insert).
	void Insert(int drive, eFloppyDisk* disk, dword size, dword image_crc, bool changed);

	// Registers, state machine, timers, the sector in hand and every drive's
	// head and disk identity. The disks' contents are not part of it (see
	// eFloppyDisk::SaveState). A drive that now holds another disk than the
	// state names keeps it, unless the controller was busy on that drive:
	// then the state does not load. Drives in the replaced mask (bit d for
	// drive d) get their disk from the state itself and count as the same.
	void SaveState(eStateWriter& out) const;
	bool LoadState(eStateReader& in, bool apply, unsigned replaced = 0);

private:
	enum
	{
		PORT_MASK = 0x1F,
		PORT_SYSTEM = 0x80,   // port bit 7: the system register
		PORT_COMMAND = 0x1F,
		PORT_TRACK = 0x3F,
		PORT_SECTOR = 0x5F,
		PORT_DATA = 0x7F,
	};
	static constexpr qword HEAD_HELD = ~qword(0);
	enum eState
	{
		S_IDLE,
		S_WAITING,
		S_COMMAND_DELAY,
		S_COMMAND_START,
		S_ID_FOUND,
		S_READING,
		S_WRITE_SECTOR_PREPARE,
		S_WRITING_SECTOR,
		S_WRITE_TRACK_PREPARE,
		S_WRITING_TRACK,
		S_TYPE1_START,
		S_STEPPING,
		S_SEEK_PREPARE,
		S_SEEK_COMPARE,
		S_VERIFY_TRACK,
		S_VERIFY_SEARCH,
		S_WRITE_SECTOR_END,
		S_READ_FIRST,
		S_WRITE_SECTOR_DRQ,
	};

	// Brings the state machine up to tact: at once inside the quiet span,
	// else through CatchUp.
	void Process(int tact)
	{
		now = clock.T() + qword(int64_t(tact));
		if(now - quiet_from >= quiet_span)
			CatchUp();
	}
	// One named step per state up to now.
	void CatchUp();
	// Sets the quiet span at the end of a catch-up.
	void Quiet(bool stepped);
	// How long from now on the drive status and the state stay as they are.
	qword QuietSpan() const;
	void FollowDrive();
	void Idle();
	void ForceInterrupt(byte value);
	// A command has ended at `at`: the head starts counting index pulses.
	void CommandEnded(qword at);
	// The index hole passes under the drive's sensor.
	bool IndexPulse() const;
	void CommandDelay();
	void WriteTrackPrepare();
	void Type1Start();
	void SeekPrepare();
	void SeekCompare();
	void VerifyTrack();
	void VerifySearch();
	void Wait(qword tacts, eState resume)
	{
		next += tacts;
		next_state = resume;
		state = S_WAITING;
	}
	eTrack* SelectTrack();
	void OfferByte();
	bool LostData();
	void FindNextId();
	void StartRead(qword delay);
	void ReadNextByte(const eTrack* t);
	void WriteSectorRequest();
	void IdFound();
	void CommandStart();
	void Reading();
	void WriteSectorPrepare();
	void WritingSector();
	void WriteSectorEnd();
	void WritingTrack();
	void Stepping();
	int TrackLength(const eTrack* t) const;

	const eFrameClock& clock;
	eRom* rom;
	qword now;
	qword next;
	// A catch-up at any time in [quiet_from, quiet_from + quiet_span) would
	// change nothing; 0 when the last access changed something.
	qword quiet_from;
	qword quiet_span;
	// The index hole's phase (of now) and the track's (of next): caches,
	// right for any time.
	mutable eTurnPhase index_phase;
	eTurnPhase track_phase;
	eState state;
	eState next_state;
	byte command;
	byte data;
	int track;
	int side;
	int sector;
	int direction;
	byte requests;
	byte status;
	byte system;
	qword search_end;
	eSectorRef* found;
	int position;
	int remaining;
	word crc;
	int crc_start;
	// The head load line (HLD): on before this T-state, off from it on;
	// HEAD_HELD while the command under way keeps it on.
	qword head_unload;
	eFloppyDrive* drive;
	eFloppyDrive drives[DRIVES];
};
