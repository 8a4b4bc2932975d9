// Arbitrary bytes opened as a TRD or SCL image in drive 0 and read back
// through the controller's ports: the system sector and one more sector of
// the first track must arrive whole, error-free and equal to what the drive
// holds. The first input byte chooses the format (bit 7: SCL) and the sector
// (bits 0-3); the rest is the image.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/memory.h"
#include "core/rom.h"
#include "disk/wd1793.h"
#include "machine/dazuzo.h"

namespace
{
enum
{
	SYSTEM = 0xFF, STATUS = 0x1F, SECTOR = 0x5F, DATA = 0x7F,
	SIDE_0 = 0x3C, RESET_OFF = 0x04, INTRQ = 0x80, DRQ = 0x40,
	READ_SECTOR = 0x80, RESTORE = 0x00,
	REVOLUTION = eFloppyDrive::CLOCK / eFloppyDrive::REVOLUTIONS,
	// Start a read this many bytes ahead of the sector's ID, so the search is short.
	LEAD_BYTES = 24,
	POLL = 56,          // T-states between polls of a transfer: two to a byte
	POLL_TYPE_I = 1000, // a head movement moves no data
	ERROR_BITS = 0x1C,  // record not found, CRC error, lost data
};

byte In(eWD1793& fdc, byte port, qword t)
{
	byte v = 0xFF;
	fdc.IoRead(port, &v, int(t));
	return v;
}

// Polls until INTRQ; the bytes of DRQ go to got. False when it never ends.
bool Transfer(eWD1793& fdc, qword& t, int step, byte* got, size_t room, size_t* count)
{
	*count = 0;
	const qword end = t + 3 * qword(REVOLUTION);
	for(; t < end; t += qword(step))
	{
		const byte r = In(fdc, SYSTEM, t);
		if(r & INTRQ)
			return true;
		if((r & DRQ) && *count < room)
			got[(*count)++] = In(fdc, DATA, t);
	}
	return false;
}

// Reads sector `number` of cylinder 0, side 0 through the ports and checks it.
void ReadAndCheck(eWD1793& fdc, qword& t, int number)
{
	eFloppyDrive& drive = fdc.Drive(0);
	byte direct[eFloppyDrive::SECTOR_SIZE];
	if(!drive.ReadSector(0, 0, number, direct))
		return;
	const eSectorRef* ref = drive.FindSector(0, 0, number);
	const eTrack* track = drive.Track();
	const int id = track->Offset(ref->id) - 1;
	const int lead = id > LEAD_BYTES ? id - LEAD_BYTES : 0;
	t = (t / REVOLUTION + 1) * REVOLUTION + qword(lead) * qword(drive.byte_time);
	fdc.IoWrite(SECTOR, byte(number), int(t));
	fdc.IoWrite(STATUS, READ_SECTOR, int(t));
	byte got[eFloppyDrive::SECTOR_SIZE + 16];
	size_t count = 0;
	if(!Transfer(fdc, t, POLL, got, sizeof(got), &count))
		__builtin_trap();
	if(In(fdc, STATUS, t) & ERROR_BITS)
		__builtin_trap();
	if(count != sizeof(direct) || memcmp(got, direct, sizeof(direct)))
		__builtin_trap();
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if(size < 1)
		return 0;
	// One controller for every input, so the drive's disk is formatted anew
	// in place rather than allocated; the reset line clears the controller
	// before each run.
	static eDazuzo machine;
	eRom* rom = machine.Get<eRom>();
	rom->SetPage(eMemory::P_ROM_DOS);
	static eWD1793 fdc(machine.Clock(), rom);
	fdc.Init();
	qword t = 0;
	fdc.IoWrite(SYSTEM, SIDE_0 & ~RESET_OFF, int(t));
	const char* type = (data[0] & 0x80) ? "scl" : "trd";
	if(!fdc.Open(0, type, data + 1, size - 1))
		return 0;
	fdc.IoWrite(SYSTEM, SIDE_0, int(t));
	fdc.IoWrite(STATUS, RESTORE, int(t));
	size_t none = 0;
	if(!Transfer(fdc, t, POLL_TYPE_I, nullptr, 0, &none))
		__builtin_trap();
	ReadAndCheck(fdc, t, eFloppyDrive::SYSTEM_SECTOR);
	ReadAndCheck(fdc, t, (data[0] & 15) + 1);
	return 0;
}
