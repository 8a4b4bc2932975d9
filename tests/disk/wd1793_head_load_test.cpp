// Protects the head load line: which commands load the head, when it lifts
// again (the start of the 15th index pulse after the last command), the
// motor it runs on the Beta interface, and its place in a saved state.
#include "tests/disk/beta_ports.h"

#include <string>

using namespace beta;

namespace
{
enum { HEAD_LOADED = 0x20, NOT_READY = 0x80, BUSY = 0x01, UNLOAD_PULSES = 15 };

struct eFixture : Ports
{
	// HEAD LOADED as the Type I status shows it after a Force Interrupt
	// that found nothing to end (it leaves the head alone).
	bool HeadLoaded(qword t)
	{
		Out(STATUS, 0xD0, t);
		return (In(STATUS, t + 1) & HEAD_LOADED) != 0;
	}
	// The moment the head lifts after a command that ended at `end`.
	static qword Unload(qword end) { return (end / REVOLUTION + UNLOAD_PULSES) * REVOLUTION; }
};

struct HeadLoad : eFixture
{
};
}

// Type I commands load the head with their h flag (and for a verify), Type
// II and III always; a Force Interrupt, and a command refused for want of a
// disk, leave it as it is.
TEST_F(HeadLoad, WhichCommandsLoadTheHead)
{
	struct Case
	{
		const char* what;
		byte before;      // a command run first; 0xFF: none
		byte system;
		byte command;
		bool loaded;
	};
	const Case cases[] = {
		{"restore", 0xFF, SIDE_0, 0x00, false},
		{"restore with h", 0xFF, SIDE_0, 0x08, true},
		{"seek without h lifts it", 0x08, SIDE_0, 0x10, false},
		{"seek with verify", 0x00, SIDE_0, 0x14, true},
		{"step in with h", 0x00, SIDE_0, 0x58, true},
		{"step out without h", 0x08, SIDE_0, 0x60, false},
		{"read sector", 0x00, SIDE_0, 0x80, true},
		{"read address", 0x00, SIDE_0, 0xC0, true},
		{"read track", 0x00, SIDE_1, 0xE0, true},
		{"force interrupt", 0x00, SIDE_0, 0xD0, false},
		{"force interrupt keeps it", 0x08, SIDE_0, 0xD0, true},
		{"read on an empty drive", 0x00, 0x3D, 0x80, false},
		{"head load bit clear", 0x00, 0x34, 0x80, false},
	};
	for(const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		Fresh();
		Fdc().Drive(0).NewTrdosDisk();
		qword t = 0;
		Out(SYSTEM, SIDE_0, t);
		if(c.before != 0xFF)
			Command(t, c.before);
		t += 1000;
		Out(SYSTEM, c.system, t);
		Out(SECTOR, 1, t);
		Out(DATA, 2, t);
		if((c.command & 0xF0) == 0xD0)
			Out(STATUS, c.command, t);   // no INTRQ to wait for
		else
			Command(t, c.command);
		EXPECT_FALSE(Fdc().Busy());
		EXPECT_EQ(HeadLoaded(t + 100), c.loaded);
	}
}

// After the last command the head stays loaded, and the motor runs, until
// the 15th index pulse begins; a pulse under way as the command ends is not
// counted. A Force Interrupt on the idle controller does not start the count
// again; a new command does.
TEST_F(HeadLoad, LiftsAtTheFifteenthIndexPulse)
{
	struct Case
	{
		const char* what;
		qword start;       // of a Restore with h, the head on `cylinder`
		int cylinder;
		qword d0_after;    // a Force Interrupt this long after its end; 0: none
		qword again_after; // a second Restore with h; 0: none
	};
	const Case cases[] = {
		{"between pulses", 0, 0, 0, 0},
		{"ending inside a pulse", 650000, 3, 0, 0},
		{"ending just before a pulse", 700000 - 70 - 21000 - 1, 1, 0, 0},
		{"force interrupt meanwhile", 100000, 0, 2 * REVOLUTION, 0},
		{"a second command", 100000, 0, 0, 5 * REVOLUTION + 300000},
	};
	for(const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		Fresh();
		Fdc().Drive(0).NewTrdosDisk();
		Fdc().Drive(0).cylinder = c.cylinder;
		Out(SYSTEM, SIDE_0, c.start);
		Out(STATUS, 0x08, c.start);
		qword end = c.start + 70 + qword(c.cylinder) * 21000;
		EXPECT_EQ(In(SYSTEM, end - 1) & INTRQ, 0);
		EXPECT_EQ(In(SYSTEM, end) & INTRQ, INTRQ);
		if(c.d0_after)
			Out(STATUS, 0xD0, end + c.d0_after);
		if(c.again_after)
		{
			const qword again = end + c.again_after;
			Out(STATUS, 0x08, again);
			end = again + 70;
			EXPECT_EQ(In(SYSTEM, end) & INTRQ, INTRQ);
		}
		const qword unload = Unload(end);
		EXPECT_EQ(In(STATUS, unload - 1) & HEAD_LOADED, HEAD_LOADED);
		EXPECT_NE(Fdc().Drive(0).motor_off, 0u);
		EXPECT_EQ(In(STATUS, unload) & HEAD_LOADED, 0);
		EXPECT_EQ(In(STATUS, unload + 1) & HEAD_LOADED, 0);
		EXPECT_EQ(Fdc().Drive(0).motor_off, 0u);
		EXPECT_EQ(In(STATUS, unload + 3 * REVOLUTION) & HEAD_LOADED, 0);
	}
}

// The head load line runs the drive's motor: a read with the motor stopped
// starts it and finds its sector as the ID passes, as with it running.
TEST_F(HeadLoad, ReadStartsAStoppedMotor)
{
	struct Case
	{
		const char* what;
		qword pause;   // after a Restore without h (2 s of motor)
		byte system;
	};
	const Case cases[] = {
		{"motor running", 1000, SIDE_0},
		{"motor stopped", 8000000, SIDE_0},
		{"motor stopped by a reset", 0, 0x38},
	};
	for(const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		qword t = FreshSpinning();
		t += c.pause;
		Out(SYSTEM, c.system, t);
		Out(SYSTEM, SIDE_0, t + 10);
		EXPECT_EQ(Fdc().Drive(0).motor_off != 0, c.pause < 7000000 && c.system == SIDE_0);
		t += 100;
		Out(SECTOR, 1, t);
		Out(STATUS, 0x80, t);
		// The first data byte, in once it has passed the head.
		const qword first = NextPass(t, IdPos(0)) + (ID_TO_DATA + 1) * BYTE;
		EXPECT_EQ(In(SYSTEM, first - 1) & (INTRQ | DRQ), 0);
		EXPECT_EQ(In(SYSTEM, first) & DRQ, DRQ);
		qword end = first;
		Transfer(end);
		EXPECT_EQ(In(STATUS, end), 0x00);
		EXPECT_EQ(HeadLoaded(end + 10), true);
	}
}

// A state taken while the head counts its pulses lifts it at the same
// moment; a state saved before the head line was kept (it ends after the
// drives) takes the head as loaded while the selected drive's motor runs.
TEST_F(HeadLoad, SavedWithTheState)
{
	struct Case
	{
		const char* what;
		byte restore;
		bool old_form;
		qword lifts;   // 0: not loaded after loading the state
	};
	// A Restore at 0 ends at 70; the motor runs to 7000000.
	const Case cases[] = {
		{"loaded", 0x08, false, UNLOAD_PULSES * REVOLUTION},
		{"not loaded", 0x00, false, 0},
		{"old form, motor running", 0x00, true, 7000000},
		{"old form with h", 0x08, true, UNLOAD_PULSES * REVOLUTION},
	};
	for(const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		Fresh();
		Fdc().Drive(0).NewTrdosDisk();
		Out(SYSTEM, SIDE_0, 0);
		Out(STATUS, c.restore, 0);
		const qword at = 2 * REVOLUTION + 300000;
		In(STATUS, at);
		Bytes saved(4096);
		eStateWriter out(saved.data(), saved.size());
		Fdc().SaveState(out);
		ASSERT_TRUE(out.Ok());
		const size_t size = out.Size() - (c.old_form ? 8 : 0);

		std::unique_ptr<eDazuzo> other(new eDazuzo);
		other->Get<eRom>()->SetPage(eMemory::P_ROM_DOS);
		eWD1793& f = *other->Get<eWD1793>();
		f.Drive(0).NewTrdosDisk();
		eStateReader in(saved.data(), size);
		ASSERT_TRUE(f.LoadState(in, true));
		EXPECT_TRUE(in.AtEnd());
		auto status = [&](qword t) { return other->Devices().In(STATUS, int(t)); };
		if(!c.lifts)
		{
			EXPECT_EQ(status(at + 10) & HEAD_LOADED, 0);
			continue;
		}
		EXPECT_EQ(status(c.lifts - 1) & HEAD_LOADED, HEAD_LOADED);
		EXPECT_EQ(status(c.lifts) & HEAD_LOADED, 0);
	}
}
