// Protects where on the turning track the controller moves its data: a byte
// read reaches the data register as its last bit leaves the head, at the
// place the format gave it; a command ends once the field's CRC has passed.
// Every expected T-state comes from the layout of a formatted track.
#include "tests/disk/beta_ports.h"

using namespace beta;

namespace
{
enum
{
	BUSY = 0x01,
	LOST_DATA = 0x04,
	CRC_ERROR = 0x08,
};

struct DataTiming : Ports
{
	const eTrack& Track00() { return Fdc().Drive(0).disk->tracks[0][0]; }

	// A byte that passes the head during [p, p + 1) byte times of a turn
	// is in the data register from the end of it.
	static qword Passed(qword turn, int position) { return turn + qword(position + 1) * BYTE; }

	// Reads `count` bytes, the first due at `first`, one a byte time after
	// the other, each 5 T-states after its DRQ; checks that no DRQ shows a
	// T-state early.
	Bytes ReadAt(qword first, int count)
	{
		Bytes got;
		for(int i = 0; i < count; ++i)
		{
			const qword due = first + qword(i) * BYTE;
			EXPECT_EQ(In(SYSTEM, due - 1) & (DRQ | INTRQ), 0) << i;
			EXPECT_EQ(In(SYSTEM, due) & DRQ, DRQ) << i;
			got.push_back(In(DATA, due + 5));
		}
		return got;
	}
	// INTRQ (and the end of BUSY) at `end`, not a T-state before.
	void EndsAt(qword end)
	{
		EXPECT_EQ(In(SYSTEM, end - 1) & INTRQ, 0);
		EXPECT_EQ(In(STATUS, end - 1) & BUSY, BUSY);
		EXPECT_EQ(In(SYSTEM, end) & INTRQ, INTRQ);
	}
};

Bytes Pattern(int seed)
{
	Bytes b(SECTOR_BYTES);
	for(int i = 0; i < SECTOR_BYTES; ++i)
		b[i] = byte(seed * 13 + i * 5 + (i >> 4));
	return b;
}
}

TEST_F(DataTiming, ReadSectorBytesComeAsTheyPassTheHead)
{
	struct Case
	{
		const char* what;
		int sector;
		int head;    // byte under the head as the command starts
		int turns;   // full turns before the sector's ID comes
	};
	const Case cases[] = {
		{"first sector, from the index", 1, 0, 0},
		{"second sector, from the index", 9, 0, 0},
		{"last sector, far from the head", 16, 0, 0},
		{"sector 5, its ID a byte ahead", 5, IdPos(OrderOf(5)) - 1, 0},
		{"sector 5, its ID under the head", 5, IdPos(OrderOf(5)), 1},
		{"sector 5, its data under the head", 5, DataPos(OrderOf(5)) + 10, 1},
	};
	for(const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		FreshSpinning();
		const Bytes data = Pattern(c.sector);
		ASSERT_TRUE(Fdc().Drive(0).WriteSector(0, 0, c.sector, data.data()));
		const qword turn = 3 * REVOLUTION;
		const qword t0 = turn + qword(c.head) * BYTE;
		Out(SECTOR, byte(c.sector), t0);
		Out(STATUS, 0x80, t0);
		const int k = OrderOf(c.sector);
		const qword sector_turn = turn + qword(c.turns) * REVOLUTION;
		const qword first = Passed(sector_turn, DataPos(k));
		EXPECT_EQ(ReadAt(first, SECTOR_BYTES), data);
		// The end: the data CRC's second byte has passed.
		const qword end = Passed(sector_turn, DataPos(k) + SECTOR_BYTES + DATA_CRC - 1);
		EndsAt(end);
		EXPECT_EQ(In(STATUS, end), 0x00);
		RecordProperty(std::string("first_drq_t_") + std::to_string(c.sector) + "_" + std::to_string(c.head), std::to_string(first - t0));
		RecordProperty(std::string("intrq_t_") + std::to_string(c.sector) + "_" + std::to_string(c.head), std::to_string(end - t0));
	}
}

// Consecutive sectors of a multi-sector read come where they lie on the
// track, each with a new search from the end of the one before.
TEST_F(DataTiming, ReadMultipleSectorsFollowTheTrackOrder)
{
	FreshSpinning();
	const qword turn = 3 * REVOLUTION;
	Out(SECTOR, 7, turn);
	Out(STATUS, 0x90, turn);
	qword sector_turn = turn;
	for(int number = 7; number <= 16; ++number)
	{
		SCOPED_TRACE(number);
		const int k = OrderOf(number);
		// Sector 7 lies at the track's end, 8 behind it: the next turn.
		if(number == 9)
			sector_turn += REVOLUTION;
		EXPECT_EQ(ReadAt(Passed(sector_turn, DataPos(k)), SECTOR_BYTES), Bytes(Track00().data + DataPos(k), Track00().data + DataPos(k) + SECTOR_BYTES));
	}
	// Sector 17 is looked for in vain, for the whole search window.
	const qword last_end = Passed(sector_turn, DataPos(OrderOf(16)) + SECTOR_BYTES + DATA_CRC - 1);
	EndsAt(last_end + 5 * REVOLUTION);
	EXPECT_EQ(In(STATUS, last_end + 5 * REVOLUTION), 0x10);
}

TEST_F(DataTiming, ReadAddressBytesComeAsTheyPassTheHead)
{
	struct Case
	{
		const char* what;
		int head;
		int slot;    // the ID field that comes next
		int turns;
	};
	const Case cases[] = {
		{"from the index", 0, 0, 0},
		{"an ID a byte ahead", IdPos(5) - 1, 5, 0},
		{"an ID under the head", IdPos(5), 6, 0},
		{"the last ID under the head", IdPos(15), 0, 1},
	};
	for(const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		FreshSpinning();
		const qword turn = 3 * REVOLUTION;
		const qword t0 = turn + qword(c.head) * BYTE;
		Out(STATUS, 0xC0, t0);
		const qword id_turn = turn + qword(c.turns) * REVOLUTION;
		const int id = IdPos(c.slot);
		EXPECT_EQ(ReadAt(Passed(id_turn, id), ID_FIELD), Bytes(Track00().data + id, Track00().data + id + ID_FIELD));
		// One byte time to take the CRC's second byte.
		const qword end = Passed(id_turn, id + ID_FIELD);
		EndsAt(end);
		EXPECT_EQ(In(STATUS, end), 0x00);
	}
}

TEST_F(DataTiming, ReadTrackBytesComeFromTheIndexOn)
{
	FreshSpinning();
	const qword t0 = 3 * REVOLUTION + 5000;
	Out(STATUS, 0xE0, t0);
	const qword index = 4 * REVOLUTION;
	const Bytes got = ReadAt(Passed(index, 0), eFloppyDisk::TRACK_LENGTH);
	EXPECT_EQ(got, Bytes(Track00().data, Track00().data + eFloppyDisk::TRACK_LENGTH));
	EndsAt(Passed(index, eFloppyDisk::TRACK_LENGTH));
}

// The verify of a Type I command has the ID once its CRC has passed.
TEST_F(DataTiming, VerifyEndsAsTheIdFieldHasPassed)
{
	struct Case
	{
		const char* what;
		int head;   // as the verify starts looking
		int slot;
		int turns;
	};
	const Case cases[] = {
		{"from the index", 0, 0, 0},
		{"an ID a byte ahead", IdPos(9) - 1, 9, 0},
		{"an ID under the head", IdPos(9), 10, 0},
	};
	// Restore with verify on cylinder 0: the chip decodes, the head settles.
	const qword decode = 70, settle = 105000;
	for(const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		FreshSpinning();
		const qword turn = 4 * REVOLUTION;
		const qword t0 = turn + qword(c.head) * BYTE - decode - settle;
		Out(STATUS, 0x04, t0);
		EndsAt(Passed(turn + qword(c.turns) * REVOLUTION, IdPos(c.slot) + ID_FIELD - 1));
	}
}

TEST_F(DataTiming, WriteTrackEndsAtTheIndex)
{
	FreshSpinning();
	const qword t0 = 3 * REVOLUTION + 5000;
	Out(STATUS, 0xF0, t0);
	EXPECT_EQ(In(SYSTEM, t0) & DRQ, DRQ);
	Out(DATA, 0x4E, t0 + 10);
	// Byte p goes out during [p, p + 1) byte times after the index; the one
	// after it is asked for as it starts.
	const qword index = 4 * REVOLUTION;
	for(int p = 1; p < eFloppyDisk::TRACK_LENGTH; ++p)
	{
		const qword due = index + qword(p - 1) * BYTE;
		ASSERT_EQ(In(SYSTEM, due - 1) & DRQ, 0) << p;
		ASSERT_EQ(In(SYSTEM, due) & DRQ, DRQ) << p;
		Out(DATA, byte(p & 0x3F), due + 5);
	}
	EndsAt(index + REVOLUTION);
	EXPECT_EQ(In(STATUS, index + REVOLUTION), 0x00);
	EXPECT_EQ(Track00().data[0], 0x4E);
	for(int p = 1; p < eFloppyDisk::TRACK_LENGTH; ++p)
		ASSERT_EQ(Track00().data[p], byte(p & 0x3F)) << p;
}

// A state saved at any moment of a transfer, loaded into another controller
// with the same disk, goes on as the one it was saved from: the states that
// wait for a field's first byte or for the end of gap 2 are part of it.
TEST_F(DataTiming, StateSavedDuringATransferGoesOnTheSame)
{
	struct Case
	{
		const char* what;
		byte command;
		int saved_at;   // bytes from the sector's C coming under the head
	};
	const int k = OrderOf(16);
	const Case cases[] = {
		{"read, ID passing", 0x80, 3},
		{"read, gap 2 passing", 0x80, ID_FIELD + 10},
		{"read, data mark passing", 0x80, ID_TO_DATA - 1},
		{"read, mid data", 0x80, ID_TO_DATA + 100},
		{"read address, mid field", 0xC0, 2},
		{"write, ID passing", 0xA0, 3},
		{"write, first byte asked for", 0xA0, ID_FIELD + 5},
		{"write, sync going out", 0xA0, ID_FIELD + GAP2 + 4},
		{"write, mid data", 0xA0, ID_TO_DATA + 100},
	};
	// Polls the request port every 7 T-states from t to the end of the
	// command, moving a byte at each DRQ; what it saw, in order.
	auto poll = [](eDazuzo& m, qword& t, qword until) {
		Bytes seen;
		for(; t < until; t += 7)
		{
			const byte r = m.Devices().In(SYSTEM, Tact(t));
			if(r & DRQ)
			{
				seen.push_back(byte(t));
				if(m.Get<eWD1793>()->Busy() && (m.Devices().In(STATUS, Tact(t)) & 0x01))
					m.Devices().Out(DATA, byte(t >> 3), Tact(t));
				seen.push_back(m.Devices().In(DATA, Tact(t)));
			}
			if(r & INTRQ)
			{
				seen.push_back(0xFF);
				seen.push_back(m.Devices().In(STATUS, Tact(t)));
				break;
			}
		}
		return seen;
	};
	for(const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		FreshSpinning();
		const qword turn = 3 * REVOLUTION;
		Out(SECTOR, 16, turn);
		Out(STATUS, c.command, turn);
		const int slot = c.command == 0xC0 ? 0 : k;
		const qword save = turn + qword(IdPos(slot) + c.saved_at) * BYTE + 3;
		qword t = turn + 1;
		poll(*machine, t, save);
		Bytes state(4096);
		eStateWriter out(state.data(), state.size());
		Fdc().SaveState(out);
		ASSERT_TRUE(out.Ok());

		std::unique_ptr<eDazuzo> other(new eDazuzo);
		other->Get<eRom>()->SetPage(eMemory::P_ROM_DOS);
		other->Get<eWD1793>()->Drive(0).NewTrdosDisk();
		// The disk comes with the state, as far as it was written.
		eTrack& copy = other->Get<eWD1793>()->Drive(0).disk->tracks[0][0];
		std::copy(Track00().data, Track00().data + eFloppyDisk::RAW_TRACK, copy.data);
		eStateReader in(state.data(), out.Size());
		ASSERT_TRUE(other->Get<eWD1793>()->LoadState(in, true, 1));

		const qword until = turn + 2 * REVOLUTION;
		qword t_saved = t, t_loaded = t;
		const Bytes went_on = poll(*machine, t_saved, until);
		const Bytes loaded = poll(*other, t_loaded, until);
		ASSERT_FALSE(went_on.empty());
		EXPECT_EQ(went_on.back(), 0x00) << "the command succeeded";
		EXPECT_EQ(loaded, went_on);
		EXPECT_EQ(t_loaded, t_saved);
		const eTrack& a = Track00();
		const eTrack& b = other->Get<eWD1793>()->Drive(0).disk->tracks[0][0];
		EXPECT_TRUE(std::equal(a.data, a.data + eFloppyDisk::RAW_TRACK, b.data));
	}
}

// A byte not in by the time it is due goes out as a zero, at its place in
// the field; the rest follow at theirs, the CRC covers what was written.
TEST_F(DataTiming, WriteSectorByteMissedGoesOutAsZero)
{
	for(int skip : {1, 2, 100, 255})
	{
		SCOPED_TRACE(skip);
		FreshSpinning();
		const int k = OrderOf(16);
		const qword turn = 3 * REVOLUTION;
		Out(SECTOR, 16, turn);
		Out(STATUS, 0xA0, turn);
		const Bytes data = Pattern(7);
		Out(DATA, data[0], turn + qword(IdPos(k) + ID_FIELD) * BYTE + 5);
		// Byte j is asked for as byte j - 1 goes out.
		const qword data_start = turn + qword(DataPos(k)) * BYTE;
		for(int j = 1; j < SECTOR_BYTES; ++j)
		{
			const qword due = data_start + qword(j - 1) * BYTE;
			EXPECT_EQ(In(SYSTEM, due) & DRQ, DRQ) << j;
			if(j != skip)
				Out(DATA, data[j], due + 5);
		}
		const qword end = data_start + qword(SECTOR_BYTES + DATA_CRC + 1) * BYTE;
		EndsAt(end);
		EXPECT_EQ(In(STATUS, end), LOST_DATA);
		Bytes expected = data;
		expected[size_t(skip)] = 0;
		EXPECT_EQ(Bytes(Track00().data + DataPos(k), Track00().data + DataPos(k) + SECTOR_BYTES), expected);
		qword t = end + 1000;
		Bytes got;
		EXPECT_EQ(Command(t, 0x80, nullptr, &got), 0x00);
		EXPECT_EQ(got, expected);
	}
}

// On a track whose gap 2 is shorter than the standard one the data field
// lies closer behind its ID: a read delivers it from where it lies.
TEST_F(DataTiming, ReadSectorFollowsTheDataFieldWhereverItLies)
{
	// Where the data field's sync starts, in bytes after C: right after the
	// ID's CRC, and two places inside gap 2.
	for(int sync : {int(ID_FIELD), ID_FIELD + 14, ID_FIELD + 27})
	{
		SCOPED_TRACE(sync);
		FreshSpinning();
		const int k = OrderOf(12);
		eTrack& track = Fdc().Drive(0).disk->tracks[0][0];
		const int a = IdPos(k) + sync;
		for(int i = 0; i < SYNC_MARKS; ++i)
			track.Write(a + i, 0xA1, true);
		track.Write(a + SYNC_MARKS, 0xFB, false);
		track.Parse();
		const int data = a + SYNC_MARKS + 1;
		ASSERT_EQ(track.Offset(track.sectors[k].data), data);
		const qword turn = 3 * REVOLUTION;
		Out(SECTOR, 12, turn);
		Out(STATUS, 0x80, turn);
		EXPECT_EQ(ReadAt(Passed(turn, data), SECTOR_BYTES), Bytes(track.data + data, track.data + data + SECTOR_BYTES));
		const qword end = Passed(turn, data + SECTOR_BYTES + DATA_CRC - 1);
		EndsAt(end);
		// The old field's bytes stand where this one's CRC should be.
		EXPECT_EQ(In(STATUS, end), CRC_ERROR);
	}
}
