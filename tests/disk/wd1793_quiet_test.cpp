// Protects the controller's lazy catch-up: polls answered without stepping
// the state machine must read and leave exactly what a full catch-up at
// every access does. Two machines take the same accesses; before each one
// the eager machine's controller is handed its drive (which makes the next
// access catch up in full), the lazy one runs as a program would run it.
#include "tests/disk/beta_ports.h"

#include <cstring>
#include <string>

using namespace beta;

namespace
{
struct eTwin
{
	std::unique_ptr<eDazuzo> lazy{new eDazuzo};
	std::unique_ptr<eDazuzo> eager{new eDazuzo};
	int accesses = 0;

	eTwin()
	{
		for(eDazuzo* m : {lazy.get(), eager.get()})
		{
			m->Get<eRom>()->SetPage(eMemory::P_ROM_DOS);
			m->Get<eWD1793>()->Drive(0).NewTrdosDisk();
			// Drive B holds a disk too; C and D stay empty.
			m->Get<eWD1793>()->Drive(1).NewTrdosDisk();
		}
	}
	static Bytes State(eDazuzo& m)
	{
		eStateWriter count(nullptr, 0);
		m.Get<eWD1793>()->SaveState(count);
		Bytes b(count.Size());
		eStateWriter out(b.data(), b.size());
		m.Get<eWD1793>()->SaveState(out);
		return b;
	}
	// Both states equal after every fourth access (saving a state with a
	// sector in hand walks the whole disk); the first difference fails.
	bool Same(const std::string& what)
	{
		if(++accesses % 4)
			return true;
		if(State(*lazy) == State(*eager))
			return true;
		ADD_FAILURE() << what << " (access " << accesses << ")";
		return false;
	}
	bool Out(byte port, byte value, qword t)
	{
		eager->Get<eWD1793>()->Drive(0);
		eager->Devices().Out(port, value, int(t));
		lazy->Devices().Out(port, value, int(t));
		return Same("out " + std::to_string(port) + "," + std::to_string(value) + " at " + std::to_string(t));
	}
	bool In(byte port, qword t, byte* value)
	{
		eager->Get<eWD1793>()->Drive(0);
		const byte e = eager->Devices().In(port, int(t));
		*value = lazy->Devices().In(port, int(t));
		if(*value != e)
		{
			ADD_FAILURE() << "in " << int(port) << " at " << t << ": " << int(*value) << " != " << int(e);
			return false;
		}
		return Same("in " + std::to_string(port) + " at " + std::to_string(t));
	}
};

// A disk routine's command: the system register, the track and sector
// registers, the command, then polls every `step` T-states (the status
// register every fourth poll, the request port otherwise, a data byte per
// DRQ) until INTRQ, and more polls every `tail` T-states for `tail_time`.
// The command comes `pause` T-states after a Restore that starts the motor.
struct eCommandCase
{
	const char* name;
	byte system, track, sector, command;
	int step;
	int tail;
	qword tail_time;
	qword pause;
};

const eCommandCase kCommands[] = {
	// Type I: the status shows the index pulse and the head; the motor
	// stops 7000000 T-states after the command started.
	{"restore", SIDE_0, 0, 1, 0x08, 20, 997, 8000000, 0},
	{"restore without head load", 0x34, 0, 1, 0x08, 20, 997, 8000000, 0},
	{"seek with verify", SIDE_0, 0, 1, 0x1C, 30, 2003, 8000000, 0},
	{"step in with update", SIDE_0, 0, 1, 0x50, 20, 1009, 1500000, 0},
	{"step out past track 0", SIDE_1, 0, 1, 0x60, 20, 1009, 1500000, 0},
	{"restore on an empty drive", 0x3E, 0, 1, 0x0C, 500, 4999, 8000000, 0},
	// Type II and III: a byte every 112 T-states.
	{"read sector", SIDE_0, 0, 9, 0x80, 20, 997, 8000000, 0},
	{"read sector with the delay", SIDE_1, 0, 3, 0x84, 24, 997, 1500000, 0},
	{"read a missing sector", SIDE_0, 0, 17, 0x80, 500, 4999, 8000000, 0},
	// With the motor stopped the search gives up at the window's end.
	{"read sector with the motor stopped", SIDE_0, 0, 9, 0x80, 300, 997, 100000, 7100000},
	{"read multiple sectors", SIDE_0, 0, 15, 0x90, 100, 997, 1500000, 0},
	{"read address", SIDE_0, 0, 1, 0xC0, 20, 997, 1500000, 0},
	{"read track", SIDE_1, 0, 1, 0xE0, 60, 997, 1500000, 0},
	{"write sector", SIDE_0, 0, 5, 0xA0, 20, 997, 1500000, 0},
	{"read on an empty drive", 0x3E, 0, 1, 0x80, 20, 997, 1500000, 0},
	{"read on drive B without its motor", 0x3D, 0, 2, 0x80, 400, 997, 1500000, 0},
};

// Runs the command on both machines; false at the first difference.
bool RunCommand(eTwin& twin, const eCommandCase& c, qword& t)
{
	byte v = 0;
	if(!twin.Out(SYSTEM, c.system, t) || !twin.Out(TRACK, c.track, t + 10) || !twin.Out(SECTOR, c.sector, t + 20) ||
	   !twin.Out(STATUS, c.command, t + 30))
		return false;
	t += 40;
	const qword end = t + 4000000;
	byte written = 0;
	for(int poll = 0; t < end; ++poll, t += qword(c.step))
	{
		if(!twin.In((poll & 3) == 3 ? STATUS : SYSTEM, t, &v))
			return false;
		if((poll & 3) == 3)
			continue;
		if(v & INTRQ)
			break;
		if(!(v & DRQ))
			continue;
		if(c.command & 0x20 && c.command & 0x80)
		{
			if(!twin.Out(DATA, written++, t))
				return false;
		}
		else if(!twin.In(DATA, t, &v))
			return false;
	}
	const qword tail_end = t + c.tail_time;
	for(int poll = 0; t < tail_end; ++poll, t += qword(c.tail))
	{
		const byte ports[4] = {SYSTEM, STATUS, SYSTEM, DATA};
		if(!twin.In(ports[poll & 3], t, &v))
			return false;
	}
	return true;
}
}

TEST(LazyCatchUp, EveryCommandReadsAsWithAFullCatchUpAtEachAccess)
{
	for(const eCommandCase& c : kCommands)
	{
		SCOPED_TRACE(c.name);
		eTwin twin;
		qword t = 1000;
		// A Restore first starts the motor.
		const eCommandCase spin = {"spin", SIDE_0, 0, 1, 0x08, 20, 1, 0, 0};
		ASSERT_TRUE(RunCommand(twin, spin, t));
		t += c.pause;
		EXPECT_TRUE(RunCommand(twin, c, t));
		EXPECT_GT(twin.accesses, 100);
	}
}

// Accesses at pseudo-random times with pseudo-random commands, drives,
// resets and Force Interrupts in between.
TEST(LazyCatchUp, RandomAccessesReadAsWithAFullCatchUpAtEachAccess)
{
	const byte ports[] = {SYSTEM, STATUS, TRACK, SECTOR, DATA, SYSTEM, SYSTEM, SYSTEM};
	for(dword seed : {1u, 7u, 1234u, 99991u})
	{
		SCOPED_TRACE(seed);
		eTwin twin;
		dword r = seed;
		auto next = [&r]() {
			r = r * 1103515245u + 12345u;
			return r >> 8;
		};
		qword t = 100;
		bool ok = true;
		for(int i = 0; i < 20000 && ok; ++i)
		{
			const dword x = next();
			// Mostly short gaps, now and then one long enough for the motor to stop.
			t += (x & 0x3FF) == 0 ? 3000000 : (x & 0x3F) == 0 ? 50000 : (x >> 10) % 300;
			byte v = 0;
			if((x & 0xF) == 0)
			{
				static const byte commands[] = {0x08, 0x1C, 0x50, 0x70, 0x80, 0x90, 0xA0, 0xC0, 0xE0, 0xD0, 0x84, 0x00, 0xD4, 0xD8};
				ok = twin.Out(STATUS, commands[(x >> 4) % sizeof(commands)], t);
			}
			else if((x & 0x1F) == 1)
			{
				// Drives A and B (with disks) and C, head load on or off, reset now and then.
				static const byte systems[] = {SIDE_0, SIDE_1, 0x3D, 0x34, 0x3E, 0x38, SIDE_0, SIDE_0};
				ok = twin.Out(SYSTEM, systems[(x >> 5) & 7], t);
			}
			else if((x & 0x1F) == 2)
				ok = twin.Out(DATA, byte(x >> 5), t);
			else
				ok = twin.In(ports[(x >> 5) & 7], t, &v);
		}
		EXPECT_TRUE(ok);
	}
}
