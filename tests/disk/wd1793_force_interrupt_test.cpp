// Protects Force Interrupt as disk-detecting software meets it at the ports:
// which commands it ends, whether INTRQ rises, what the status register
// means afterwards, and the index pulses it shows with and without a disk.
#include "tests/disk/beta_ports.h"

using namespace beta;

namespace
{
// A Seek's first step comes after the command's decoding; 6 ms steps.
enum { DECODE = 70, STEP = 21000, INDEX_WIDTH = 14000 };
// Status bits in the two forms.
enum { BUSY = 0x01, INDEX = 0x02, TRACK0 = 0x04, LOST_DATA = 0x04, CRC_ERROR = 0x08, HEAD_LOADED = 0x20, NOT_READY = 0x80 };

// What the controller is doing when the Force Interrupt comes.
enum eBefore
{
	IDLE_AFTER_READ,       // a Read Sector has ended
	IDLE_AFTER_BAD_READ,   // one that ended with a CRC error
	READ_RUNNING,          // in the middle of a sector's data
	SEEK_RUNNING,          // three steps into a Seek to track 40
	IDLE_NO_DISK,          // a Restore on an empty drive has ended
};

struct eFixture : Ports
{
	// Sets up `before` with the head over the middle of the track (far
	// from the index hole); returns the time for the Force Interrupt.
	qword Prepare(eBefore before)
	{
		if(before != IDLE_NO_DISK)
			Fdc().Drive(0).NewTrdosDisk();
		if(before == IDLE_AFTER_BAD_READ)
			Fdc().Drive(0).disk->tracks[0][0].data[DataPos(0) + 7] ^= 0x10;
		qword t = 0;
		Spin(t);
		const qword turn = (t / REVOLUTION + 1) * REVOLUTION;
		switch(before)
		{
		case IDLE_AFTER_READ:
		case IDLE_AFTER_BAD_READ:
		{
			// Sector 1 is first on the track.
			Out(SECTOR, 1, turn);
			qword end = turn;
			const byte status = Command(end, 0x80);
			EXPECT_EQ(status, before == IDLE_AFTER_BAD_READ ? CRC_ERROR : 0);
			return end + 1000;
		}
		case READ_RUNNING:
			Out(SECTOR, 1, turn);
			Out(STATUS, 0x80, turn);
			// Nothing is read: the status shows LOST DATA by then.
			return turn + qword(IdPos(0) + 100) * BYTE;
		case SEEK_RUNNING:
			Out(DATA, 40, turn);
			Out(STATUS, 0x18, turn);   // with h: the head stays loaded
			return turn + DECODE + 3 * STEP - 10;
		case IDLE_NO_DISK:
			return turn + REVOLUTION / 2;
		}
		return turn;
	}
};

struct Interrupt : eFixture
{
};
}

TEST_F(Interrupt, EndsTheCommandAndSetsTheStatusForm)
{
	struct Case
	{
		const char* what;
		eBefore before;
		byte command;
		bool twice;
		bool intrq;           // at once
		byte status;          // at once, away from the index hole
		bool intrq_at_index;  // at the next index pulse
		byte status_at_index;
	};
	const byte TYPE1 = HEAD_LOADED | TRACK0;
	const Case cases[] = {
		{"0xD0 after a read", IDLE_AFTER_READ, 0xD0, false, false, TYPE1, false, TYPE1 | INDEX},
		{"0xD0 clears a read's CRC error", IDLE_AFTER_BAD_READ, 0xD0, false, false, TYPE1, false, TYPE1 | INDEX},
		{"0xD0 during a read keeps its status", READ_RUNNING, 0xD0, false, false, LOST_DATA, false, LOST_DATA},
		{"0xD0 twice during a read", READ_RUNNING, 0xD0, true, false, TYPE1, false, TYPE1 | INDEX},
		{"0xD0 during a seek", SEEK_RUNNING, 0xD0, false, false, HEAD_LOADED, false, HEAD_LOADED | INDEX},
		// The Restore had no h: the head is not loaded.
		{"0xD0 on an empty drive", IDLE_NO_DISK, 0xD0, false, false, NOT_READY | TRACK0, false, NOT_READY | TRACK0},
		{"0xD8 after a read", IDLE_AFTER_READ, 0xD8, false, true, TYPE1, true, TYPE1 | INDEX},
		{"0xD8 during a read", READ_RUNNING, 0xD8, false, true, LOST_DATA, true, LOST_DATA},
		{"0xD4 after a read", IDLE_AFTER_READ, 0xD4, false, false, TYPE1, true, TYPE1 | INDEX},
		{"0xD4 during a read", READ_RUNNING, 0xD4, false, false, LOST_DATA, true, LOST_DATA},
	};
	for(const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		Fresh();
		const qword t = Prepare(c.before);
		Out(STATUS, c.command, t);
		if(c.twice)
			Out(STATUS, c.command, t + 50);
		const int cylinder = Fdc().Drive(0).cylinder;
		const qword after = t + 100;
		EXPECT_EQ(In(SYSTEM, after), c.intrq ? 0xBF : 0x3F);
		EXPECT_EQ(In(STATUS, after), c.status);
		EXPECT_FALSE(Fdc().Busy());
		// Reading the status has not brought INTRQ up, and the command
		// has stopped where it was.
		EXPECT_EQ(In(SYSTEM, after + 2000) & INTRQ, c.intrq ? INTRQ : 0);
		EXPECT_EQ(In(STATUS, after + 2000), c.status);
		EXPECT_EQ(Fdc().Drive(0).cylinder, cylinder);
		const qword index = (after / REVOLUTION + 1) * REVOLUTION + 100;
		EXPECT_EQ(In(SYSTEM, index - 200) & INTRQ, c.intrq ? INTRQ : 0);
		EXPECT_EQ(In(SYSTEM, index) & INTRQ, c.intrq_at_index ? INTRQ : 0);
		EXPECT_EQ(In(STATUS, index), c.status_at_index);
		// The next command interrupts at its end as usual.
		qword next = index + 1000;
		Out(DATA, 0, next);
		Command(next, 0x10);
		EXPECT_EQ(In(SYSTEM, next) & INTRQ, INTRQ);
	}
}

// The index hole passes five times a second while the motor runs: the
// status after 0xD0 shows each pulse, 14000 T-states long.
TEST_F(Interrupt, IndexPulsesAfterD0)
{
	struct Case
	{
		const char* what;
		bool disk;
		bool motor_stopped;
		int pulses;
	};
	const Case cases[] = {
		{"disk, motor running", true, false, 5},
		{"no disk", false, false, 0},
		{"disk, motor stopped", true, true, 0},
	};
	for(const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		Fresh();
		if(c.disk)
			Fdc().Drive(0).NewTrdosDisk();
		qword t = 0;
		Spin(t);
		// The motor runs on for 2 s after the Restore.
		if(c.motor_stopped)
			t += 8000000;
		// Start between two pulses.
		t = (t / REVOLUTION + 1) * REVOLUTION + 50000;
		Out(STATUS, 0xD0, t);
		int rising = 0, high = 0;
		bool was = false;
		for(qword s = t; s < t + 3500000; s += 1000)
		{
			const bool index = (In(STATUS, s) & INDEX) != 0;
			rising += index && !was;
			high += index;
			was = index;
		}
		EXPECT_EQ(rising, c.pulses);
		EXPECT_EQ(high, c.pulses * INDEX_WIDTH / 1000);
		EXPECT_EQ(In(SYSTEM, t + 3500000) & INTRQ, 0);
	}
}

// The immediate interrupt holds INTRQ through status reads, but the next
// command written takes it down until that command ends: a disk routine that
// ends a command with 0xD8 or 0xDC and then starts a Read Address waits for
// it as usual.
TEST_F(Interrupt, ImmediateInterruptLastsUntilTheNextCommand)
{
	struct Case
	{
		const char* what;
		byte interrupt;
		byte next;
		bool intrq_before;   // after the status reads, before the next command
	};
	const Case cases[] = {
		{"0xD8, then a read address", 0xD8, 0xC0, true},
		{"0xDC, then a read address", 0xDC, 0xC0, true},
		{"0xD8, then a seek with verify", 0xD8, 0x1C, true},
		{"0xD0, then a read address", 0xD0, 0xC0, false},
	};
	for(const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		Fresh();
		const qword t = Prepare(READ_RUNNING);
		Out(STATUS, c.interrupt, t);
		for(int i = 0; i < 3; ++i)
			In(STATUS, t + 100 + qword(i) * 50);
		EXPECT_EQ(In(SYSTEM, t + 300) & INTRQ, c.intrq_before ? INTRQ : 0);
		const qword start = t + 400;
		Out(DATA, 1, start);
		Out(STATUS, c.next, start);
		EXPECT_EQ(In(SYSTEM, start + 10) & INTRQ, 0);
		EXPECT_EQ(In(STATUS, start + 20) & BUSY, BUSY);
		EXPECT_EQ(In(SYSTEM, start + 30) & INTRQ, 0);
		qword end = start + 40;
		Transfer(end);
		// A Read Address waits for the next ID field; a Seek steps first.
		EXPECT_GT(end, start + 20000);
		EXPECT_FALSE(Fdc().Busy());
		EXPECT_EQ(In(SYSTEM, end + 10) & INTRQ, INTRQ);
	}
}
