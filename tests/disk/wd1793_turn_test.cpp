// Protects the controller's sense of where the disk is in its turn at any
// moment of a long run: the index pulse and the sector under the head must
// follow the plain 64-bit formulas past 2^32 T-states (twenty minutes of
// emulated time), across turn boundaries, and after a state saved in the
// middle of a turn is loaded into a controller that has run elsewhere.
#include "tests/disk/beta_ports.h"

#include <algorithm>

using namespace beta;

namespace
{
enum { INDEX = 0x02, INDEX_WIDTH = 14000 };
const qword TWO_32 = qword(1) << 32;

bool InIndexPulse(qword t) { return t % REVOLUTION < INDEX_WIDTH; }

// Poll times from `from` (relative) over `span`: a regular step plus every
// index-pulse edge and turn boundary of absolute time base + t.
std::vector<qword> PollTimes(qword base, qword from, qword span)
{
	std::vector<qword> v;
	for(qword t = from; t < from + span; t += 997)
		v.push_back(t);
	const qword first = (base + from) - (base + from) % REVOLUTION;
	for(qword turn = first; turn < base + from + span + REVOLUTION; turn += REVOLUTION)
	{
		for(qword edge : {turn - 1, turn, turn + 1, turn + INDEX_WIDTH - 1, turn + INDEX_WIDTH})
		{
			if(edge >= base + from && edge < base + from + span)
				v.push_back(edge - base);
		}
	}
	std::sort(v.begin(), v.end());
	v.erase(std::unique(v.begin(), v.end()), v.end());
	return v;
}

// Moments the machine's clock starts from: 0, just before 2^32 in the
// middle of a turn, on the turn that holds 2^32, past it, far out.
const qword bases[] = {0, TWO_32 - 3 * qword(REVOLUTION) - 123457, TWO_32 - TWO_32 % REVOLUTION - 5, TWO_32,
                       TWO_32 + 1, 3 * TWO_32 + 350000, qword(1) << 45};

// A machine with TR-DOS paged, a formatted disk in drive A and its clock
// started at `base`.
std::unique_ptr<eDazuzo> MachineAt(qword base)
{
	std::unique_ptr<eDazuzo> m(new eDazuzo);
	m->Get<eRom>()->SetPage(eMemory::P_ROM_DOS);
	m->Get<eWD1793>()->Drive(0).NewTrdosDisk();
	m->RestoreT(base);
	return m;
}

struct Turn : Ports
{
	// The status register's INDEX bit over one and a half turns.
	void ExpectIndexPulses(eDazuzo& m, qword base, qword from, const char* what)
	{
		for(qword t : PollTimes(base, from, 3 * qword(REVOLUTION) / 2))
		{
			const bool index = (m.Devices().In(STATUS, Tact(t)) & INDEX) != 0;
			ASSERT_EQ(index, InIndexPulse(base + t)) << what << ": base " << base << " t " << t;
		}
	}
};

TEST_F(Turn, IndexPulseFollowsTheTurnAtEveryMoment)
{
	for(qword base : bases)
	{
		machine = MachineAt(base);
		qword t = 0;
		Spin(t);
		ExpectIndexPulses(*machine, base, t + 1, "after a Restore");
	}
}

// Read Address takes the first ID field to pass the head from the moment
// of the command on.
TEST_F(Turn, ReadAddressFindsTheSectorUnderTheHead)
{
	for(qword base : bases)
	{
		machine = MachineAt(base);
		qword t = 0;
		Spin(t);
		for(qword offset : {qword(0), qword(1), qword(IdPos(3) * BYTE), qword(IdPos(15) * BYTE + 1), qword(REVOLUTION - 1)})
		{
			// The command starts `offset` into a turn of absolute time.
			const qword now = base + t + 20;
			t += 20 + (REVOLUTION - now % REVOLUTION) + offset;
			qword best = ~qword(0);
			int order = 0;
			for(int k = 0; k < 16; ++k)
			{
				if(NextPass(base + t, IdPos(k)) < best)
				{
					best = NextPass(base + t, IdPos(k));
					order = k;
				}
			}
			Bytes id;
			Command(t, 0xC0, nullptr, &id);
			ASSERT_EQ(id.size(), 6u) << "base " << base << " offset " << offset;
			EXPECT_EQ(id[2], Interleave(order)) << "base " << base << " offset " << offset;
		}
	}
}

// A state saved in the middle of a turn past 2^32 loads into a controller
// that last ran much later on: it goes on where the state left the disk.
TEST_F(Turn, StateLoadedMidTurnKeepsTheIndexPulses)
{
	for(qword base : {TWO_32 + 333333, TWO_32 - 12345, qword(REVOLUTION) / 2})
	{
		std::unique_ptr<eDazuzo> saved = MachineAt(base);
		saved->Devices().Out(SYSTEM, SIDE_0, 0);
		saved->Devices().Out(STATUS, 0x00, 10);
		saved->Devices().In(STATUS, 200000);
		eStateWriter count(nullptr, 0);
		saved->Get<eWD1793>()->SaveState(count);
		Bytes state(count.Size());
		eStateWriter out(state.data(), state.size());
		saved->Get<eWD1793>()->SaveState(out);

		// The loading machine's controller has seen a far later moment.
		machine = MachineAt(3 * TWO_32 + 4321);
		qword t = 0;
		Spin(t);
		ExpectIndexPulses(*machine, 3 * TWO_32 + 4321, t + 1, "before the load");

		machine->RestoreT(base);
		eStateReader in(state.data(), state.size());
		ASSERT_TRUE(machine->Get<eWD1793>()->LoadState(in, true));
		ExpectIndexPulses(*machine, base, 200001, "after the load");
		ExpectIndexPulses(*saved, base, 200001, "where it was saved");
	}
}
}
