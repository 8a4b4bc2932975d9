// Protects the timing of Write Sector at the ports: the first DRQ once the ID
// field has passed, a DRQ per byte as the one before goes out at its place
// on the track, and the end (BUSY off, INTRQ) only once the last data byte,
// the two CRC bytes and the closing FF have gone under the head.
#include "tests/disk/beta_ports.h"

using namespace beta;

namespace
{
enum
{
	BUSY = 0x01,
	NOT_FOUND = 0x10,
	// The last data byte, two CRC bytes, the FF.
	TRAILER = 4,
	SEARCH_WINDOW = 3500000,
};

struct WriteSector : Ports
{
	// Serves one sector's bytes, each 5 T-states after its DRQ, checking
	// that no DRQ shows a T-state early; `id` is when the sector's C comes
	// under the head. Returns the T-state the field's trailer has passed.
	qword Serve(qword id, byte seed)
	{
		const qword id_passed = id + ID_FIELD * BYTE;
		EXPECT_EQ(In(SYSTEM, id_passed - 1) & DRQ, 0);
		EXPECT_EQ(In(SYSTEM, id_passed) & DRQ, DRQ);
		Out(DATA, seed, id_passed + 5);
		// The zeros, the sync and the mark go out, then the first byte.
		const qword first = id + ID_TO_DATA * BYTE;
		for(int i = 1; i < 256; ++i)
		{
			const qword due = first + qword(i - 1) * BYTE;
			EXPECT_EQ(In(SYSTEM, due - 1) & (DRQ | INTRQ), 0) << i;
			EXPECT_EQ(In(SYSTEM, due) & DRQ, DRQ) << i;
			Out(DATA, byte(seed + i), due + 5);
		}
		return first + qword(255 + TRAILER) * BYTE;
	}
};
}

TEST_F(WriteSector, EndsAfterTheCrcAndTheClosingByte)
{
	struct Case
	{
		const char* what;
		byte command;
		int sector;
		int sectors;   // written before the command searches in vain
	};
	const Case cases[] = {
		{"first sector of the track", 0xA0, 1, 1},
		{"second sector, deleted-data mark", 0xA1, 9, 1},
		{"last sector, multiple", 0xB0, 16, 1},
		{"two sectors, multiple", 0xB0, 15, 2},
	};
	for(const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		FreshSpinning();
		const qword t0 = 3 * REVOLUTION;   // the head at the index
		Out(SECTOR, byte(c.sector), t0);
		Out(STATUS, c.command, t0);
		qword end = t0;
		for(int n = 0; n < c.sectors; ++n)
		{
			const qword id = NextPass(end, IdPos(OrderOf(c.sector + n)));
			end = Serve(id, byte(0x40 * n + 3));
			EXPECT_EQ(In(STATUS, end - 1) & BUSY, BUSY);
		}
		if(c.command & 0x10)
		{
			// The next sector is looked for from the end on, in vain.
			EXPECT_EQ(In(SYSTEM, end) & (INTRQ | DRQ), 0);
			end += SEARCH_WINDOW;
		}
		EXPECT_EQ(In(SYSTEM, end - 1) & INTRQ, 0);
		EXPECT_EQ(In(STATUS, end - 1) & BUSY, BUSY);
		EXPECT_EQ(In(SYSTEM, end) & INTRQ, INTRQ);
		EXPECT_EQ(In(STATUS, end), c.command & 0x10 ? NOT_FOUND : 0);
		for(int n = 0; n < c.sectors; ++n)
		{
			const int k = OrderOf(c.sector + n);
			const eTrack& track = Fdc().Drive(0).disk->tracks[0][0];
			// The field from the end of gap 2 on, where the format has it.
			const int gate = IdPos(k) + ID_FIELD + GAP2;
			for(int p = gate; p < gate + SYNC_ZEROS + SYNC_MARKS; ++p)
			{
				const bool sync = p >= gate + SYNC_ZEROS;
				EXPECT_EQ(track.data[p], sync ? 0xA1 : 0x00) << p;
				EXPECT_EQ(track.Mark(p), sync) << p;
			}
			EXPECT_EQ(track.data[IdPos(k) + ID_FIELD + GAP2 - 1], 0x4E);
			EXPECT_EQ(track.data[DataPos(k) - 1], c.command & 1 ? 0xF8 : 0xFB);
			EXPECT_EQ(track.data[DataPos(k) + 258], 0xFF);
			Bytes got(256);
			ASSERT_TRUE(Fdc().Drive(0).ReadSector(0, 0, c.sector + n, got.data()));
			for(int i = 0; i < 256; ++i)
				ASSERT_EQ(got[i], byte(0x40 * n + 3 + i)) << i;
		}
		// The CRC written covers the data: a read finds no error.
		qword r = end + 1000;
		Out(SECTOR, byte(c.sector), r);
		EXPECT_EQ(Command(r, 0x80), c.command & 1 ? 0x20 : 0x00);
	}
}
