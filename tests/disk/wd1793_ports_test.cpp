// Protects the WD1793 as the CPU sees it through its ports: command timing, transfers, errors, drives and sides.
#include "tests/disk/beta_ports.h"

#include <cstring>

using namespace beta;

namespace
{
// At the interface's 1 MHz clock: a Type I command's decoding before its
// first step, and the head's settling before a verify.
enum { DECODE = 70, SETTLE = 105000 };

Bytes Pattern(int seed)
{
	Bytes b(256);
	for(int i = 0; i < 256; ++i)
		b[i] = byte(seed * 31 + i * 7 + (i >> 3));
	return b;
}

// Write Track takes F5, F6 and F7 as commands: data written with it avoids them.
Bytes FormatPattern(int seed)
{
	Bytes b = Pattern(seed);
	for(byte& v : b)
	{
		if(v >= 0xF5 && v <= 0xF7)
			v = 0xE5;
	}
	return b;
}

// The byte stream a formatter sends to Write Track for a standard track:
// F5 writes a marked A1 and starts the CRC, F6 a marked C2, F7 the CRC.
Bytes FormatStream(int cylinder, int side, bool interleaved, bool patterned)
{
	Bytes s;
	auto put = [&s](int count, byte v) { s.insert(s.end(), size_t(count), v); };
	put(80, 0x4E);
	put(12, 0x00);
	put(3, 0xF6);
	put(1, 0xFC);
	for(int k = 0; k < 16; ++k)
	{
		const int number = interleaved ? Interleave(k) : k + 1;
		put(40, 0x4E);
		put(12, 0x00);
		put(3, 0xF5);
		s.insert(s.end(), {0xFE, byte(cylinder), byte(side), byte(number), 0x01, 0xF7});
		put(22, 0x4E);
		put(12, 0x00);
		put(3, 0xF5);
		put(1, 0xFB);
		const Bytes data = patterned ? FormatPattern(number) : Bytes(256, 0);
		s.insert(s.end(), data.begin(), data.end());
		put(1, 0xF7);
	}
	// Two F7 per sector stand for four bytes: the stream is 32 bytes short
	// of the track; gap 4b and the final 00 follow.
	put(6250 - 1 - int(s.size()) - 32, 0x4E);
	put(1, 0x00);
	return s;
}
}

TEST_F(Ports, RequestPortOfAFreshController)
{
	// The access runs the idle state first, which raises INTRQ.
	EXPECT_EQ(In(SYSTEM, 0), 0xBF);
	// No disk in drive 0, head on cylinder 0.
	EXPECT_EQ(In(STATUS, 0), 0x84);
	fdc.Drive(0).NewTrdosDisk();
	EXPECT_EQ(In(STATUS, 10), 0x04);
}

TEST_F(Ports, IntrqStaysClearedOnlyWhileACommandRuns)
{
	fdc.Drive(0).NewTrdosDisk();
	Out(SYSTEM, SIDE_0, 0);
	In(STATUS, 10);
	EXPECT_EQ(In(SYSTEM, 20), 0xBF);
	fdc.Drive(0).cylinder = 5;
	Out(STATUS, 0x00, 100);
	EXPECT_EQ(In(STATUS, 200) & 0x01, 0x01);
	EXPECT_EQ(In(SYSTEM, 300), 0x3F);
}

TEST_F(Ports, TypeOneTiming)
{
	struct Case
	{
		const char* what;
		int cylinder, track_register, data;
		byte command;
		qword duration;
		int end_cylinder, end_track;
	};
	const Case cases[] = {
		{"restore from 5, 6 ms", 5, 5, 0, 0x00, DECODE + 5 * 21000, 0, 0},
		{"restore from 5, 12 ms", 5, 5, 0, 0x01, DECODE + 5 * 42000, 0, 0},
		{"restore from 5, 20 ms", 5, 9, 0, 0x02, DECODE + 5 * 70000, 0, 0},
		{"restore from 5, 30 ms", 5, 0, 0, 0x0B, DECODE + 5 * 105000, 0, 0},
		{"restore on cylinder 0", 0, 7, 0, 0x08, DECODE, 0, 0},
		{"seek beyond the last cylinder", 0, 0, 90, 0x18, DECODE + 90 * 21000, 86, 90},
		{"seek outwards", 10, 10, 3, 0x11, DECODE + 7 * 42000, 3, 3},
		{"seek to the current track", 4, 4, 4, 0x10, DECODE, 4, 4},
		{"step in, update", 2, 2, 0, 0x50, DECODE + 21000, 3, 3},
		{"step in, no update", 2, 2, 0, 0x40, DECODE + 21000, 3, 2},
		{"step out, update", 2, 2, 0, 0x70, DECODE + 21000, 1, 1},
		{"step out on cylinder 0", 0, 0, 0, 0x60, DECODE + 21000, 0, 0},
		{"step in on cylinder 86", 86, 86, 0, 0x53, DECODE + 105000, 86, 87},
	};
	for(const Case& c : cases)
	{
		Ports::TearDown();
		machine.reset(new eDazuzo);
		eWD1793& f = *machine->Get<eWD1793>();
		machine->Get<eRom>()->SetPage(eMemory::P_ROM_DOS);
		f.Drive(0).NewTrdosDisk();
		f.Drive(0).cylinder = c.cylinder;
		const qword t0 = 1000;
		Out(SYSTEM, SIDE_0, t0 - 10);
		Out(TRACK, byte(c.track_register), t0 - 10);
		Out(DATA, byte(c.data), t0 - 10);
		Out(STATUS, c.command, t0);
		EXPECT_EQ(In(SYSTEM, t0 + c.duration - 1), 0x3F) << c.what;
		EXPECT_EQ(In(SYSTEM, t0 + c.duration), 0xBF) << c.what;
		const byte st = In(STATUS, t0 + c.duration);
		EXPECT_EQ(st & 0x01, 0) << c.what;
		EXPECT_EQ(st & 0x04, c.end_cylinder == 0 ? 0x04 : 0) << c.what;
		// HEAD LOADED: the command's h flag, with the head load bit set.
		EXPECT_EQ(st & 0x20, c.command & 0x08 ? 0x20 : 0) << c.what;
		EXPECT_EQ(st & 0x18, 0) << c.what;
		EXPECT_EQ(In(TRACK, t0 + c.duration), byte(c.end_track)) << c.what;
		EXPECT_EQ(f.Drive(0).cylinder, c.end_cylinder) << c.what;
	}
}

TEST_F(Ports, StepKeepsTheLastDirection)
{
	fdc.Drive(0).NewTrdosDisk();
	fdc.Drive(0).cylinder = 10;
	qword t = 0;
	Out(SYSTEM, SIDE_0, t);
	Out(TRACK, 10, t);
	Command(t, 0x70);   // step out
	EXPECT_EQ(fdc.Drive(0).cylinder, 9);
	Command(t, 0x30);
	Command(t, 0x30);
	EXPECT_EQ(fdc.Drive(0).cylinder, 7);
	EXPECT_EQ(In(TRACK, t), 7);
	Command(t, 0x50);   // step in
	Command(t, 0x20);   // no update
	EXPECT_EQ(fdc.Drive(0).cylinder, 9);
	EXPECT_EQ(In(TRACK, t), 8);
}

TEST_F(Ports, VerifyFindsTheNextIdOrGivesUp)
{
	struct Case
	{
		const char* what;
		int cylinder, track_register, data;
		byte command;
		qword stepping;   // decoding, steps and the head settling before the verify starts
		bool found;
	};
	const Case cases[] = {
		{"restore from 5", 5, 5, 0, 0x04, DECODE + SETTLE + 5 * 21000, true},
		// No step to take: the head still settles before the verify.
		{"restore on cylinder 0", 0, 3, 0, 0x04, DECODE + SETTLE, true},
		{"seek to the current track, 30 ms steps", 6, 6, 6, 0x17, DECODE + SETTLE, true},
		{"seek to 7", 0, 0, 7, 0x14, DECODE + SETTLE + 7 * 21000, true},
		// The track register says 5 while the head is on 0: the head moves
		// to 2 and looks for IDs of cylinder 7.
		{"seek with a wrong track register", 0, 5, 7, 0x14, DECODE + SETTLE + 2 * 21000, false},
		{"seek to cylinder 86, past the disk", 0, 0, 86, 0x14, DECODE + SETTLE + 86 * 21000, false},
	};
	for(const Case& c : cases)
	{
		machine.reset(new eDazuzo);
		eWD1793& f = *machine->Get<eWD1793>();
		machine->Get<eRom>()->SetPage(eMemory::P_ROM_DOS);
		f.Drive(0).NewTrdosDisk();
		f.Drive(0).cylinder = c.cylinder;
		const qword t0 = 123457;
		Out(SYSTEM, SIDE_0, t0 - 10);
		Out(TRACK, byte(c.track_register), t0 - 10);
		Out(DATA, byte(c.data), t0 - 10);
		Out(STATUS, c.command, t0);
		const qword verify = t0 + c.stepping;
		// A verified ID has passed the head, CRC and all.
		const qword end = c.found ? NextId(verify) + ID_FIELD * BYTE : verify + 4200000;
		EXPECT_EQ(In(SYSTEM, end - 1), 0x3F) << c.what;
		EXPECT_EQ(In(SYSTEM, end), 0xBF) << c.what;
		EXPECT_EQ(In(STATUS, end) & 0x19, c.found ? 0x00 : 0x10) << c.what;
	}
}

TEST_F(Ports, VerifyWaitsWhileTheDriveIsEmpty)
{
	qword t = 0;
	Out(SYSTEM, SIDE_0, t);
	Out(STATUS, 0x04, t);   // restore with verify, drive empty
	EXPECT_EQ(In(STATUS, 30000000) & 0x81, 0x81);
	eFloppyDrive image;
	image.NewTrdosDisk();
	Bytes trd(655360);
	for(int i = 0; i < 2560; ++i)
		image.ReadSector(i / 32, (i / 16) & 1, i % 16 + 1, &trd[size_t(i) * 256]);
	ASSERT_TRUE(fdc.Open(0, "trd", trd.data(), trd.size()));
	// The wait in progress ends with the 7000000 T-state step that began
	// without a disk; that step overran its search window: SEEK ERROR.
	t = 30000000;
	EXPECT_EQ(Transfer(t).size(), 0u);
	EXPECT_LE(t, qword(30000000 + 7000000 + 20));
	EXPECT_EQ(In(STATUS, t) & 0x91, 0x10);
}

TEST_F(Ports, IndexPulseAndMotor)
{
	struct Case
	{
		byte system, command;
		qword at;
		bool motor, index, head_loaded;
	};
	// A Restore at 0 runs the motor until 7000000. With h the head stays
	// loaded, and the motor runs, until the 15th index pulse after the
	// command's end begins (at 15 x 700000).
	const Case cases[] = {
		{SIDE_0, 0x00, 700000, true, true, false},
		{SIDE_0, 0x00, 713999, true, true, false},
		{SIDE_0, 0x00, 714000, true, false, false},
		{SIDE_0, 0x00, 6300000 + 13999, true, true, false},
		{SIDE_0, 0x00, 7000000, true, true, false},
		{SIDE_0, 0x00, 7000001, false, false, false},
		{SIDE_0, 0x00, 7700000, false, false, false},
		{0x34, 0x00, 7700000, true, true, false},   // no head load: the motor keeps running
		{0x34, 0x00, 70000000, true, true, false},
		{SIDE_0, 0x08, 700000, true, true, true},
		{SIDE_0, 0x08, 7700000, true, true, true},
		{SIDE_0, 0x08, 10499999, true, false, true},
		{SIDE_0, 0x08, 10500000, true, true, false},
		{SIDE_0, 0x08, 10500001, false, false, false},
		{SIDE_0, 0x08, 30000000, false, false, false},
		{0x34, 0x08, 700000, true, true, false},   // the head load bit hides it
		{0x34, 0x08, 70000000, true, true, false},
	};
	for(const Case& c : cases)
	{
		machine.reset(new eDazuzo);
		eWD1793& f = *machine->Get<eWD1793>();
		machine->Get<eRom>()->SetPage(eMemory::P_ROM_DOS);
		f.Drive(0).NewTrdosDisk();
		Out(SYSTEM, c.system, 0);
		Out(STATUS, c.command, 0);
		In(STATUS, 100000);
		In(STATUS, 200000);
		const byte st = In(STATUS, c.at);
		SCOPED_TRACE(std::to_string(c.system) + " " + std::to_string(c.command) + " " + std::to_string(c.at));
		EXPECT_EQ(f.Drive(0).motor_off != 0, c.motor);
		EXPECT_EQ((st & 0x02) != 0, c.index);
		EXPECT_EQ((st & 0x20) != 0, c.head_loaded);
	}
}

TEST_F(Ports, ReadSectorDeliversAByteEvery112TStates)
{
	struct Case
	{
		int late_byte;   // -1: none
		int delay;       // how long that byte stays unread after its DRQ
		bool lost;
	};
	const Case cases[] = {{-1, 0, false}, {0, 111, false}, {100, 111, false}, {100, 112, true}, {100, 400, true}, {255, 500, false}};
	for(const Case& c : cases)
	{
		machine.reset(new eDazuzo);
		eWD1793& f = *machine->Get<eWD1793>();
		machine->Get<eRom>()->SetPage(eMemory::P_ROM_DOS);
		f.Drive(0).NewTrdosDisk();
		const Bytes data = Pattern(9);
		ASSERT_TRUE(f.Drive(0).WriteSector(0, 0, 9, data.data()));
		qword t = 0;
		Spin(t);
		const qword t0 = 2 * REVOLUTION;   // the head is at the index
		Out(SECTOR, 9, t0);
		Out(STATUS, 0x80, t0);
		// Sector 9 is second on the track: its first data byte has passed
		// the head at byte 555 of the turn.
		const qword first = t0 + qword(DataPos(1) + 1) * BYTE;
		EXPECT_EQ(first, NextPass(NextPass(t0, IdPos(0)), IdPos(1)) + (ID_TO_DATA + 1) * BYTE);
		qword last_read = 0;
		for(int i = 0; i < 256; ++i)
		{
			const qword due = first + qword(i) * BYTE;
			if(last_read < due - 1)
			{
				EXPECT_EQ(In(SYSTEM, due - 1) & DRQ, 0) << i;
			}
			EXPECT_EQ(In(SYSTEM, due) & DRQ, DRQ) << i;
			const int delay = i == c.late_byte ? c.delay : 5;
			last_read = due + qword(delay);
			// Bytes that came while this one waited have replaced it.
			const int skipped = delay / BYTE;
			EXPECT_EQ(In(DATA, last_read), data[std::min(i + skipped, 255)]) << i;
			i += skipped;
		}
		// The command ends once the two CRC bytes after the last byte have
		// passed the head.
		const qword end = std::max(first + qword(SECTOR_BYTES - 1 + DATA_CRC) * BYTE, last_read);
		if(last_read < end - 1)
		{
			EXPECT_EQ(In(SYSTEM, end - 1) & INTRQ, 0);
		}
		EXPECT_EQ(In(SYSTEM, end) & INTRQ, INTRQ);
		EXPECT_EQ(In(STATUS, end), c.lost ? 0x04 : 0x00) << c.late_byte << " " << c.delay;
	}
}

TEST_F(Ports, ReadSectorFailures)
{
	struct Case
	{
		const char* what;
		byte command;
		int sector, track_register;
		bool corrupt_id, stop_motor;
		qword search_start;   // after the command's start
		byte status;
	};
	const Case cases[] = {
		{"absent sector", 0x80, 17, 0, false, false, 0, 0x10},
		{"30 ms delay first", 0x84, 17, 0, false, false, 105000, 0x10},
		{"track register does not match", 0x80, 1, 1, false, false, 0, 0x10},
		{"side compare expects side 1", 0x8A, 1, 0, false, false, 0, 0x10},
		{"bad ID CRC", 0x80, 9, 0, true, false, 0, 0x18},
		// The head load starts the motor again: still not there.
		{"motor stopped", 0x80, 17, 0, false, true, 0, 0x10},
	};
	for(const Case& c : cases)
	{
		machine.reset(new eDazuzo);
		eWD1793& f = *machine->Get<eWD1793>();
		machine->Get<eRom>()->SetPage(eMemory::P_ROM_DOS);
		f.Drive(0).NewTrdosDisk();
		if(c.corrupt_id)
			f.Drive(0).disk->tracks[0][0].data[IdPos(OrderOf(c.sector)) + 5] ^= 0x01;
		qword t = 0;
		Spin(t);
		if(c.stop_motor)
			t += 8000000;
		// A bad ID keeps its CRC ERROR only when no other ID follows it in
		// the window: start just after it passed, so it is seen last.
		const qword t0 = c.corrupt_id ? NextPass(t, IdPos(OrderOf(c.sector))) + 10 * BYTE : t + 1000;
		Out(TRACK, byte(c.track_register), t0);
		Out(SECTOR, byte(c.sector), t0);
		Out(STATUS, c.command, t0);
		const qword end = t0 + c.search_start + 3500000;
		EXPECT_EQ(In(STATUS, end - 1) & 0x01, 0x01) << c.what;
		EXPECT_EQ(In(SYSTEM, end - 1) & (INTRQ | DRQ), 0) << c.what;
		EXPECT_EQ(In(SYSTEM, end) & INTRQ, INTRQ) << c.what;
		EXPECT_EQ(In(STATUS, end), c.status) << c.what;
	}
}

TEST_F(Ports, ReadSectorWithSideCompareAndBadDataCrc)
{
	fdc.Drive(0).NewTrdosDisk();
	const Bytes data = Pattern(5);
	ASSERT_TRUE(fdc.Drive(0).WriteSector(0, 1, 5, data.data()));
	qword t = 0;
	Spin(t, SIDE_1);
	Out(SECTOR, 5, t);
	Bytes got;
	EXPECT_EQ(Command(t, 0x8A, nullptr, &got), 0x00);   // expects side 1
	EXPECT_EQ(got, data);
	// A data byte changed on the disk: delivered as it is, CRC ERROR at the end.
	fdc.Drive(0).disk->tracks[0][1].data[DataPos(OrderOf(5)) + 17] ^= 0x40;
	Bytes bad = data;
	bad[17] ^= 0x40;
	EXPECT_EQ(Command(t, 0x80, nullptr, &got), 0x08);
	EXPECT_EQ(got, bad);
}

TEST_F(Ports, ReadMultipleSectorsRunsToTheEndOfTheTrack)
{
	fdc.Drive(0).NewTrdosDisk();
	Bytes expect;
	for(int n = 1; n <= 16; ++n)
	{
		const Bytes d = Pattern(n);
		fdc.Drive(0).WriteSector(3, 0, n, d.data());
		expect.insert(expect.end(), d.begin(), d.end());
	}
	qword t = 0;
	Spin(t);
	Out(DATA, 3, t);
	Command(t, 0x10);   // seek to 3
	Out(SECTOR, 1, t);
	Bytes got;
	const byte st = Command(t, 0x90, nullptr, &got);
	EXPECT_EQ(got, expect);
	EXPECT_EQ(st, 0x10);   // sector 17 is not there
	EXPECT_EQ(In(SECTOR, t), 17);
}

TEST_F(Ports, WriteSectorThenReadItBack)
{
	struct Case
	{
		byte command;
		byte read_status;
	};
	const Case cases[] = {{0xA0, 0x00}, {0xA1, 0x20}};   // data mark FB, deleted-data mark F8
	for(const Case& c : cases)
	{
		machine.reset(new eDazuzo);
		eWD1793& f = *machine->Get<eWD1793>();
		machine->Get<eRom>()->SetPage(eMemory::P_ROM_DOS);
		f.Drive(0).NewTrdosDisk();
		const eTrack& track = f.Drive(0).disk->tracks[0][1];
		const Bytes before(track.data, track.data + 6250);
		const Bytes data = Pattern(3);
		qword t = 0;
		Spin(t, SIDE_1);
		Out(SECTOR, 3, t);
		EXPECT_EQ(Command(t, c.command, &data), 0x00);
		// Only the data field, its CRC and the byte after changed.
		const int k = OrderOf(3);
		for(int p = 0; p < 6250; ++p)
		{
			if(p < DataPos(k) - 1 || p > DataPos(k) + 258)
			{
				ASSERT_EQ(track.data[p], before[p]) << p;
			}
		}
		EXPECT_EQ(track.data[DataPos(k) - 1], c.command & 1 ? 0xF8 : 0xFB);
		EXPECT_EQ(track.data[DataPos(k) + 258], 0xFF);
		Bytes got;
		EXPECT_EQ(Command(t, 0x80, nullptr, &got), c.read_status);
		EXPECT_EQ(got, data);
	}
}

TEST_F(Ports, WriteSectorWithoutData)
{
	fdc.Drive(0).NewTrdosDisk();
	const Bytes old = Pattern(1);
	fdc.Drive(0).WriteSector(0, 0, 1, old.data());
	qword t = 0;
	Spin(t);
	// Nobody answers the first DRQ: the command stops, the sector stays.
	Out(SECTOR, 1, t);
	Out(STATUS, 0xA0, t);
	t += 2 * REVOLUTION;
	EXPECT_EQ(In(SYSTEM, t) & INTRQ, INTRQ);
	EXPECT_EQ(In(STATUS, t), 0x04);
	Bytes now(256);
	fdc.Drive(0).ReadSector(0, 0, 1, now.data());
	EXPECT_EQ(now, old);

	// A byte missed in the middle is written as 0.
	Out(STATUS, 0xA0, t);
	int written = 0;
	for(qword end = t + 2 * REVOLUTION; t < end; t += 20)
	{
		const byte r = In(SYSTEM, t);
		if(r & INTRQ)
			break;
		if(r & DRQ)
		{
			Out(DATA, 0x77, t);
			if(++written == 100)
				t += 300;
		}
	}
	EXPECT_EQ(In(STATUS, t), 0x04);
	fdc.Drive(0).ReadSector(0, 0, 1, now.data());
	EXPECT_EQ(now[99], 0x77);
	EXPECT_EQ(now[100], 0x00);
	EXPECT_EQ(now[101], 0x77);
	// The CRC covers what was stored: the sector reads back clean.
	Bytes got;
	EXPECT_EQ(Command(t, 0x80, nullptr, &got), 0x00);
	EXPECT_EQ(got, now);
}

TEST_F(Ports, TimeAllowedForTheFirstByteOfAWrite)
{
	struct Case
	{
		byte command;
		qword delay;   // from the first DRQ to the first byte
		bool lost;
	};
	// Write Sector checks as gap 2 after its ID has passed, Write Track 3
	// bytes after its start.
	const Case cases[] = {
		{0xA0, GAP2 * BYTE - 1, false}, {0xA0, GAP2 * BYTE, true},
		{0xF0, 3 * BYTE - 1, false}, {0xF0, 3 * BYTE, true},
	};
	for(const Case& c : cases)
	{
		machine.reset(new eDazuzo);
		eWD1793& f = *machine->Get<eWD1793>();
		machine->Get<eRom>()->SetPage(eMemory::P_ROM_DOS);
		f.Drive(0).NewTrdosDisk();
		qword t = 0;
		Spin(t);
		t = 3 * REVOLUTION;
		Out(SECTOR, 1, t);
		Out(STATUS, c.command, t);
		// Write Sector asks for its first byte once sector 1's ID has passed.
		const qword drq = c.command == 0xA0 ? t + qword(IdPos(0) + ID_FIELD) * BYTE : t;
		if(c.command == 0xA0)
		{
			EXPECT_EQ(In(SYSTEM, drq - 1) & DRQ, 0);
		}
		EXPECT_EQ(In(SYSTEM, drq) & DRQ, DRQ);
		t = drq + c.delay;
		Out(DATA, 0x11, t);
		// The rest comes at once at each DRQ; a lost first byte ended the command.
		const Bytes rest(6250, 0x22);
		Transfer(t, &rest);
		EXPECT_EQ(In(STATUS, t), c.lost ? 0x04 : 0x00) << int(c.command) << " " << c.delay;
	}
}

TEST_F(Ports, ReadAddressFollowsTheTrackOrder)
{
	fdc.Drive(0).NewTrdosDisk();
	qword t = 0;
	Spin(t, SIDE_1);
	Out(SECTOR, 0x77, t);
	for(int i = 0; i < 20; ++i)
	{
		const qword start = t;
		Bytes id;
		EXPECT_EQ(Command(t, 0xC0, nullptr, &id), 0x00);
		ASSERT_EQ(id.size(), 6u);
		EXPECT_EQ(id[0], 0);
		EXPECT_EQ(id[1], 1);
		EXPECT_EQ(id[2], Interleave(i % 16)) << i;
		EXPECT_EQ(id[3], 1);
		const eTrack& track = fdc.Drive(0).disk->tracks[0][1];
		EXPECT_EQ(id[4], track.data[IdPos(i % 16) + 4]);
		EXPECT_EQ(id[5], track.data[IdPos(i % 16) + 5]);
		// The ID's six bytes, each in as it has passed, and one more byte time.
		EXPECT_LE(t - NextId(start), qword((ID_FIELD + 1) * BYTE + 20));
		EXPECT_EQ(In(SECTOR, t), 0x77);
	}
	// A damaged ID is delivered as it is, with CRC ERROR.
	fdc.Drive(0).disk->tracks[0][1].data[IdPos(4) + 2] = 0x33;
	qword wait = NextPass(t, IdPos(4)) - 200;
	while(NextId(wait) != NextPass(wait, IdPos(4)))
		wait += 100;
	t = wait;
	Bytes id;
	EXPECT_EQ(Command(t, 0xC0, nullptr, &id), 0x08);
	EXPECT_EQ(id[2], 0x33);
}

TEST_F(Ports, ReadTrackStartsAtTheIndex)
{
	fdc.Drive(0).NewTrdosDisk();
	qword t = 0;
	Spin(t);
	const qword start = t + 1000;
	t = start;
	Out(STATUS, 0xE0, t);
	// No DRQ before the index.
	const qword index = (start / REVOLUTION + 1) * REVOLUTION;
	EXPECT_EQ(In(SYSTEM, index - 1) & DRQ, 0);
	t = index - 1;
	Bytes got = Transfer(t, nullptr, 0, 20);
	const eTrack& track = fdc.Drive(0).disk->tracks[0][0];
	EXPECT_EQ(got, Bytes(track.data, track.data + 6250));
	EXPECT_EQ(In(STATUS, t), 0x00);
}

TEST_F(Ports, WriteTrackOfTheStandardFormat)
{
	// Start from a disk whose track 0 holds other bytes.
	Bytes trd(655360, 0xE5);
	ASSERT_TRUE(fdc.Open(0, "trd", trd.data(), trd.size()));
	eTrack& track = fdc.Drive(0).disk->tracks[0][0];
	for(int p = 0; p < 6250; p += 3)
		track.Write(p, 0xA1, true);
	qword t = 0;
	Spin(t);
	const Bytes stream = FormatStream(0, 0, true, false);
	EXPECT_EQ(Command(t, 0xF0, &stream), 0x00);
	// Byte for byte and mark for mark what the formatter of the drive lays out.
	eFloppyDrive ref;
	ref.NewDisk();
	const eTrack& expect = ref.disk->tracks[0][0];
	EXPECT_EQ(Bytes(track.data, track.data + 6250), Bytes(expect.data, expect.data + 6250));
	EXPECT_EQ(Bytes(track.marks, track.marks + 782), Bytes(expect.marks, expect.marks + 782));
	ASSERT_EQ(track.sector_count, 16);
	for(int k = 0; k < 16; ++k)
		EXPECT_EQ(track.sectors[k].data - track.sectors[k].id, 44);
}

TEST_F(Ports, WriteTrackThenReadEverySector)
{
	fdc.Drive(0).NewTrdosDisk();
	qword t = 0;
	Spin(t, SIDE_1);
	Out(DATA, 2, t);
	Command(t, 0x10);
	const Bytes stream = FormatStream(2, 1, false, true);
	EXPECT_EQ(Command(t, 0xF0, &stream), 0x00);
	EXPECT_EQ(fdc.Drive(0).disk->tracks[2][1].sector_count, 16);
	for(int n = 1; n <= 16; ++n)
	{
		Out(SECTOR, byte(n), t);
		Bytes got;
		EXPECT_EQ(Command(t, 0x8A, nullptr, &got), 0x00) << n;
		EXPECT_EQ(got, FormatPattern(n)) << n;
	}
}

TEST_F(Ports, WriteTrackWithMoreIdFieldsThanTheTableHolds)
{
	fdc.Drive(0).NewTrdosDisk();
	qword t = 0;
	Spin(t);
	Bytes stream(80, 0x4E);
	for(int n = 1; n <= 40; ++n)
	{
		stream.insert(stream.end(), {0xF5, 0xF5, 0xF5, 0xFE, 0, 0, byte(n), 1, 0xF7});
		stream.insert(stream.end(), 30, 0x4E);
	}
	EXPECT_EQ(Command(t, 0xF0, &stream), 0x00);
	const eTrack& track = fdc.Drive(0).disk->tracks[0][0];
	ASSERT_EQ(track.sector_count, 32);
	for(int i = 0; i < 32; ++i)
		EXPECT_EQ(track.sectors[i].id[2], i + 1);
	// The IDs past the table cannot be found.
	Out(SECTOR, 35, t);
	EXPECT_EQ(Command(t, 0x80), 0x10);
}

TEST_F(Ports, FieldsThatReachTheEndOfTheTrack)
{
	fdc.Drive(0).NewTrdosDisk();
	qword t = 0;
	Spin(t);
	// One sector whose data field starts 54 bytes before the index and runs
	// on past it; the stream ends with a CRC byte pair on the last position.
	Bytes stream(6148, 0x4E);
	stream.insert(stream.end(), {0xF5, 0xF5, 0xF5, 0xFE, 0, 0, 1, 1, 0xF7});
	stream.insert(stream.end(), 22, 0x4E);
	stream.insert(stream.end(), 12, 0x00);
	stream.insert(stream.end(), {0xF5, 0xF5, 0xF5, 0xFB});
	stream.insert(stream.end(), 6249 - 6196, 0x00);
	stream.push_back(0xF7);
	EXPECT_EQ(Command(t, 0xF0, &stream), 0x00);
	const eTrack& track = fdc.Drive(0).disk->tracks[0][0];
	ASSERT_EQ(track.sector_count, 1);
	EXPECT_EQ(track.Offset(track.sectors[0].id), 6152);
	EXPECT_EQ(track.Offset(track.sectors[0].data), 6196);
	// The data CRC's first byte took the last position; the second is dropped.
	EXPECT_EQ(track.data[6248], 0x00);

	// Read before any write: the field's CRC is not valid yet.
	Out(SECTOR, 1, t);
	EXPECT_EQ(Command(t, 0x80) & 0x08, 0x08);
	// Written, the field wraps past the index and reads back whole.
	const Bytes data = Pattern(7);
	EXPECT_EQ(Command(t, 0xA0, &data), 0x00);
	EXPECT_EQ(Bytes(track.data + 6196, track.data + 6250), Bytes(data.begin(), data.begin() + 54));
	EXPECT_EQ(Bytes(track.data, track.data + 202), Bytes(data.begin() + 54, data.end()));
	EXPECT_EQ(track.data[204], 0xFF);
	Bytes got;
	EXPECT_EQ(Command(t, 0x80, nullptr, &got), 0x00);
	EXPECT_EQ(got, data);
}

TEST_F(Ports, WriteSectorMovesTheDataFieldToItsStandardPlace)
{
	fdc.Drive(0).NewTrdosDisk();
	qword t = 0;
	Spin(t);
	// A layout with a short gap 2: data 30 bytes after the ID instead of 44.
	Bytes stream(200, 0x4E);
	stream.insert(stream.end(), {0xF5, 0xF5, 0xF5, 0xFE, 0, 0, 1, 1, 0xF7});
	stream.insert(stream.end(), 8, 0x4E);
	stream.insert(stream.end(), 12, 0x00);
	stream.insert(stream.end(), {0xF5, 0xF5, 0xF5, 0xFB});
	const Bytes old = FormatPattern(2);
	stream.insert(stream.end(), old.begin(), old.end());
	stream.push_back(0xF7);
	EXPECT_EQ(Command(t, 0xF0, &stream), 0x00);
	const eTrack& track = fdc.Drive(0).disk->tracks[0][0];
	ASSERT_EQ(track.sector_count, 1);
	ASSERT_EQ(track.sectors[0].data - track.sectors[0].id, 30);
	Out(SECTOR, 1, t);
	Bytes got;
	EXPECT_EQ(Command(t, 0x80, nullptr, &got), 0x00);
	EXPECT_EQ(got, old);
	// The write lays a new field 44 bytes after the ID; reads must find it.
	const Bytes data = Pattern(8);
	EXPECT_EQ(Command(t, 0xA0, &data), 0x00);
	EXPECT_EQ(track.sectors[0].data - track.sectors[0].id, 44);
	EXPECT_EQ(Command(t, 0x80, nullptr, &got), 0x00);
	EXPECT_EQ(got, data);
}

TEST_F(Ports, ForceInterruptDuringARead)
{
	fdc.Drive(0).NewTrdosDisk();
	const Bytes data = Pattern(4);
	fdc.Drive(0).WriteSector(0, 0, 4, data.data());
	qword t = 0;
	Spin(t);
	Out(SECTOR, 4, t);
	Out(STATUS, 0x80, t);
	int got = 0;
	byte last = 0;
	while(got < 10)
	{
		t += 20;
		if(In(SYSTEM, t) & DRQ)
		{
			last = In(DATA, t);
			++got;
		}
	}
	EXPECT_EQ(last, data[9]);
	// 0xD0 ends it without an interrupt.
	Out(STATUS, 0xD0, t);
	EXPECT_EQ(In(SYSTEM, t), 0x3F);
	EXPECT_EQ(In(STATUS, t) & 0x01, 0);
	// Nothing more arrives; the data register keeps the last byte.
	EXPECT_EQ(In(SYSTEM, t + 5000) & DRQ, 0);
	EXPECT_EQ(In(DATA, t + 5000), data[9]);
	// Force Interrupt is taken while idle too; with its immediate
	// condition it interrupts.
	Out(STATUS, 0xDF, t + 6000);
	EXPECT_EQ(In(SYSTEM, t + 6000), 0xBF);
}

TEST_F(Ports, SystemPortSelectsDriveAndSide)
{
	for(int d = 0; d < 4; ++d)
	{
		fdc.Drive(d).NewTrdosDisk();
		for(int s = 0; s < 2; ++s)
		{
			const Bytes marker(256, byte(0x10 * d + s + 1));
			fdc.Drive(d).WriteSector(0, s, 1, marker.data());
		}
	}
	struct Case
	{
		byte system;
		int drive, side;
	};
	const Case cases[] = {{0x3C, 0, 0}, {0x2C, 0, 1}, {0x3D, 1, 0}, {0x2E, 2, 1}, {0x3F, 3, 0}, {0x6F, 3, 1}, {0x1C, 0, 0}};
	qword t = 0;
	for(const Case& c : cases)
	{
		Spin(t, c.system);
		Out(SECTOR, 1, t);
		Bytes got;
		EXPECT_EQ(Command(t, 0x80, nullptr, &got), 0x00) << int(c.system);
		ASSERT_EQ(got.size(), 256u);
		EXPECT_EQ(got[0], 0x10 * c.drive + c.side + 1) << int(c.system);
		Bytes id;
		Command(t, 0xC0, nullptr, &id);
		EXPECT_EQ(id[1], c.side) << int(c.system);
	}
}

TEST_F(Ports, EmptyDriveAndReset)
{
	fdc.Drive(0).NewTrdosDisk();
	qword t = 0;
	Spin(t);
	// Drive 1 is empty: NOT READY, and a Type II command ends at once.
	Out(SYSTEM, 0x3D, t);
	EXPECT_EQ(In(STATUS, t) & 0x80, 0x80);
	Out(SECTOR, 1, t);
	Out(STATUS, 0x80, t);
	EXPECT_EQ(In(SYSTEM, t + 1), 0xBF);
	EXPECT_EQ(In(STATUS, t + 1), 0x80);   // nothing left of the Type I bits

	// A reset during a read stops it and the motor.
	Out(SYSTEM, SIDE_0, t);
	Out(STATUS, 0x80, t);
	EXPECT_EQ(In(STATUS, t + 10) & 0x01, 0x01);
	Out(SYSTEM, 0x38, t + 20);
	EXPECT_EQ(In(SYSTEM, t + 30), 0xBF);
	EXPECT_EQ(In(STATUS, t + 30), 0x00);   // NOT READY recomputed: disk present
	Out(SYSTEM, 0x39, t + 40);
	EXPECT_EQ(In(STATUS, t + 50), 0x80);
	Out(SYSTEM, SIDE_0, t + 60);
	EXPECT_EQ(fdc.Drive(0).motor_off, 0u);
	// The next read loads the head, which starts the motor again: the
	// sector's first byte comes as it passes after the ID.
	t += 100;
	Out(STATUS, 0x80, t);
	const qword first = NextPass(t, IdPos(0)) + (ID_TO_DATA + 1) * BYTE;
	EXPECT_EQ(In(SYSTEM, first - 1) & (INTRQ | DRQ), 0);
	EXPECT_EQ(In(SYSTEM, first) & DRQ, DRQ);
	EXPECT_NE(fdc.Drive(0).motor_off, 0u);
}

TEST_F(Ports, PortsAreDeadWithoutTheTrdosRom)
{
	fdc.Drive(0).NewTrdosDisk();
	const byte ports[] = {STATUS, TRACK, SECTOR, DATA, SYSTEM, 0x9F, 0xBF, 0xDF};
	for(int page : {eMemory::P_ROM_128, eMemory::P_ROM_48, eMemory::P_ROM_SYS})
	{
		rom.SetPage(page);
		Out(TRACK, 0x33, 10);
		Out(SECTOR, 0x44, 10);
		Out(SYSTEM, 0x3D, 10);
		Out(STATUS, 0x80, 20);
		for(byte p : ports)
		{
			byte v = 0x5A;
			fdc.IoRead(p, &v, 30);
			EXPECT_EQ(v, 0x5A) << page << " " << int(p);
		}
	}
	rom.SetPage(eMemory::P_ROM_DOS);
	EXPECT_EQ(In(TRACK, 40), 0);
	EXPECT_EQ(In(SECTOR, 40), 0);
	EXPECT_EQ(In(SYSTEM, 40), 0xBF);
	EXPECT_EQ(In(STATUS, 40), 0x04);   // not busy, drive 0 with its disk
	// Any port with the low five bits set answers; the system port has bit 7.
	for(byte p : ports)
		EXPECT_TRUE(fdc.HandlesRead(p) && fdc.HandlesWrite(p)) << int(p);
	for(word p : {0x1E, 0x0F, 0xFE, 0x7D})
		EXPECT_FALSE(fdc.HandlesRead(p) || fdc.HandlesWrite(p)) << p;
	Out(0x9F, 0x3D, 50);
	EXPECT_EQ(In(STATUS, 50) & 0x80, 0x80);   // drive 1, empty
}

TEST_F(Ports, HeadOnCylinder86FindsNoTrack)
{
	fdc.Drive(0).NewTrdosDisk();
	const Bytes raw(fdc.Drive(0).disk->raw, fdc.Drive(0).disk->raw + 86 * 2 * 7032);
	qword t = 0;
	Spin(t);
	Out(DATA, 90, t);
	Command(t, 0x10);
	ASSERT_EQ(fdc.Drive(0).cylinder, 86);
	const qword t0 = t;
	EXPECT_EQ(Command(t, 0xC0), 0x10);
	EXPECT_EQ(t - t0, qword(3500000));
	Out(TRACK, 86, t);
	Out(SECTOR, 1, t);
	EXPECT_EQ(Command(t, 0x80), 0x10);
	const Bytes stream = FormatStream(86, 0, true, true);
	EXPECT_EQ(Command(t, 0xF0, &stream), 0x00);
	Bytes got;
	EXPECT_EQ(Command(t, 0xE0, nullptr, &got), 0x00);
	EXPECT_EQ(got, Bytes(6250, 0x00));
	EXPECT_EQ(Bytes(fdc.Drive(0).disk->raw, fdc.Drive(0).disk->raw + raw.size()), raw);
}

TEST_F(Ports, OpenChecksTheDriveNumber)
{
	const Bytes trd(655360, 0);
	EXPECT_FALSE(fdc.Open(-1, "trd", trd.data(), trd.size()));
	EXPECT_FALSE(fdc.Open(4, "trd", trd.data(), trd.size()));
	EXPECT_TRUE(fdc.Open(3, "trd", trd.data(), trd.size()));
	EXPECT_NE(fdc.Drive(3).disk, nullptr);
	EXPECT_EQ(fdc.Drive(0).disk, nullptr);
}

TEST_F(Ports, ChangesWhileASearchRuns)
{
	struct Case
	{
		const char* what;
		byte system;      // written while the search runs; 0: none
		int open_drive;   // a TRD opened into this drive meanwhile; -1: none
		byte status;
		int first;        // the first byte read; -1: none
	};
	const Case cases[] = {
		{"nothing changes", 0, -1, 0x00, 0x01},
		{"a disk opened into another drive", 0, 1, 0x00, 0x01},
		{"the drive being read gets a new disk", 0, 0, 0x10, -1},
		{"side 1 selected", SIDE_1, -1, 0x00, 0x02},
		{"drive 1 selected", 0x3D, -1, 0x00, 0x11},
	};
	const Bytes trd(655360, 0xE5);
	for(const Case& c : cases)
	{
		machine.reset(new eDazuzo);
		eWD1793& f = *machine->Get<eWD1793>();
		machine->Get<eRom>()->SetPage(eMemory::P_ROM_DOS);
		for(int d = 0; d < 2; ++d)
		{
			f.Drive(d).NewTrdosDisk();
			for(int s = 0; s < 2; ++s)
			{
				const Bytes marker(256, byte(0x10 * d + s + 1));
				f.Drive(d).WriteSector(0, s, 1, marker.data());
			}
		}
		qword t = 0;
		Spin(t, 0x3D);   // both motors run
		Spin(t);
		// From the index on, sector 1's ID is 152 bytes away.
		t = (t / REVOLUTION + 1) * REVOLUTION;
		Out(SECTOR, 1, t);
		Out(STATUS, 0x80, t);
		t += 50 * BYTE;
		EXPECT_EQ(In(STATUS, t) & 0x01, 0x01) << c.what;
		if(c.system)
			Out(SYSTEM, c.system, t);
		if(c.open_drive >= 0)
		{
			ASSERT_TRUE(f.Open(c.open_drive, "trd", trd.data(), trd.size())) << c.what;
		}
		const Bytes got = Transfer(t);
		EXPECT_EQ(In(STATUS, t), c.status) << c.what;
		if(c.first < 0)
		{
			EXPECT_TRUE(got.empty()) << c.what;
			continue;
		}
		ASSERT_EQ(got.size(), 256u) << c.what;
		EXPECT_EQ(got, Bytes(256, byte(c.first))) << c.what;
	}
}
