// Protects the raw track layout: standard format positions, mark bits, CRCs and Parse's sector table.
#include <gtest/gtest.h>

#include <vector>

#include "disk/crc16.h"
#include "disk/floppy_drive.h"

namespace
{
// CRC-16-CCITT worked bit by bit, independent of the table.
word BitwiseCrc(word crc, const std::vector<byte>& bytes)
{
	for(byte b : bytes)
	{
		crc ^= word(b << 8);
		for(int i = 0; i < 8; ++i)
			crc = (crc & 0x8000) ? word((crc << 1) ^ 0x1021) : word(crc << 1);
	}
	return crc;
}

word StoredCrc(const eTrack& t, int pos)
{
	return word((t.data[pos] << 8) | t.data[pos + 1]);
}

struct FormattedTrack : ::testing::Test
{
	void SetUp() override
	{
		drive.NewDisk();
		drive.Seek(3, 1);
		t = drive.Track();
		ASSERT_NE(t, nullptr);
	}
	eFloppyDrive drive;
	eTrack* t = nullptr;
};
}

TEST(Crc16, KnownValues)
{
	EXPECT_EQ(BitwiseCrc(CRC_PRESET, {0xA1, 0xA1, 0xA1}), CRC_AFTER_SYNC);
	// The standard check value of CRC-16/CCITT-FALSE over "123456789".
	EXPECT_EQ(BitwiseCrc(CRC_PRESET, {'1', '2', '3', '4', '5', '6', '7', '8', '9'}), 0x29B1);
	for(int start : {0x0000, 0xFFFF, 0xCDB4, 0x1234})
	{
		for(int b = 0; b < 256; ++b)
			ASSERT_EQ(Crc16(word(start), byte(b)), BitwiseCrc(word(start), {byte(b)})) << start << " " << b;
	}
}

TEST_F(FormattedTrack, PositionsOfTheStandardLayout)
{
	EXPECT_EQ(t->length, 6250);
	// The first ID mark, the first data byte and the end of the last data CRC.
	EXPECT_EQ(t->data[151], 0xFE);
	EXPECT_EQ(t->Offset(t->sectors[0].id), 152);
	EXPECT_EQ(t->Offset(t->sectors[0].data), 196);
	EXPECT_EQ(t->data[195], 0xFB);
	const int last_crc_end = t->Offset(t->sectors[15].data) + 256 + 1;
	EXPECT_EQ(last_crc_end, 5823);
	// Gap 4b runs to the second to last byte; the very last stays 00.
	EXPECT_EQ(t->data[5824], 0x4E);
	EXPECT_EQ(t->data[6248], 0x4E);
	EXPECT_EQ(t->data[6249], 0x00);
	// Index mark after three C2 sync bytes that carry mark bits.
	EXPECT_EQ(t->data[95], 0xFC);
	for(int p = 92; p < 95; ++p)
		EXPECT_TRUE(t->data[p] == 0xC2 && t->Mark(p)) << p;
}

TEST_F(FormattedTrack, MarkBitsOnlyOnSyncBytes)
{
	int marked = 0;
	for(int p = 0; p < t->length; ++p)
	{
		if(!t->Mark(p))
			continue;
		++marked;
		EXPECT_TRUE(t->data[p] == 0xA1 || t->data[p] == 0xC2) << p;
	}
	// 3 before the index mark, 3 before every ID and every data mark.
	EXPECT_EQ(marked, 3 + 16 * 6);
}

TEST_F(FormattedTrack, SectorTableHoldsInterleavedIdsWithValidCrcs)
{
	const int order[16] = {1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15, 8, 16};
	ASSERT_EQ(t->sector_count, 16);
	for(int k = 0; k < 16; ++k)
	{
		const eSectorRef& s = t->sectors[k];
		const int id = t->Offset(s.id);
		EXPECT_EQ(id, 152 + 358 * k);
		EXPECT_EQ(s.id[0], 3);   // cylinder
		EXPECT_EQ(s.id[1], 1);   // side
		EXPECT_EQ(s.id[2], order[k]);
		EXPECT_EQ(s.id[3], 1);   // 256 bytes
		EXPECT_EQ(StoredCrc(*t, id + 4), BitwiseCrc(CRC_PRESET, {0xA1, 0xA1, 0xA1, 0xFE, 3, 1, byte(order[k]), 1}));
		std::vector<byte> field = {0xA1, 0xA1, 0xA1, 0xFB};
		field.insert(field.end(), s.data, s.data + 256);
		EXPECT_EQ(StoredCrc(*t, t->Offset(s.data) + 256), BitwiseCrc(CRC_PRESET, field));
	}
}

TEST_F(FormattedTrack, ParseRebuildsTheSameTable)
{
	eSectorRef before[16];
	for(int k = 0; k < 16; ++k)
		before[k] = t->sectors[k];
	t->Parse();
	ASSERT_EQ(t->sector_count, 16);
	for(int k = 0; k < 16; ++k)
	{
		EXPECT_EQ(t->sectors[k].id, before[k].id);
		EXPECT_EQ(t->sectors[k].data, before[k].data);
		EXPECT_EQ(t->sectors[k].data - t->sectors[k].id, 44);
	}
}

TEST(TrackWrite, StoresValueAndMarkAndIgnoresPositionsOutsideTheTrack)
{
	eFloppyDisk disk(1, 1);
	eTrack& t = disk.tracks[0][0];
	t.Write(10, 0xA1, true);
	EXPECT_EQ(t.data[10], 0xA1);
	EXPECT_TRUE(t.Mark(10));
	t.Write(10, 0xA1, false);
	EXPECT_FALSE(t.Mark(10));
	t.Write(6249, 0x55, true);
	EXPECT_TRUE(t.Mark(6249));
	// The mark bitmap follows the bytes: an out-of-range write must touch neither.
	const std::vector<byte> raw_before(disk.raw, disk.raw + eFloppyDisk::RAW_TRACK);
	t.Write(6250, 0x77, true);
	t.Write(-1, 0x77, true);
	EXPECT_EQ(std::vector<byte>(disk.raw, disk.raw + eFloppyDisk::RAW_TRACK), raw_before);
	// Tracks beyond the disk's size have no bytes.
	EXPECT_EQ(disk.Track(1, 0), nullptr);
	EXPECT_EQ(disk.Track(0, 1), nullptr);
	eTrack& outside = disk.tracks[5][1];
	outside.Write(0, 1, true);
	EXPECT_EQ(outside.data, nullptr);
}

namespace
{
// Lays down marked sync bytes followed by a mark, the way Write Track does.
int Sync(eTrack& t, int p, byte mark)
{
	for(int i = 0; i < 3; ++i)
		t.Write(p++, 0xA1, true);
	t.Write(p++, mark, false);
	return p;
}
}

TEST(TrackParse, DataMarkSearchRules)
{
	struct Case
	{
		const char* what;
		int data_offset;   // where the data mark's A1 bytes start, from the ID's A1
		byte mark;
		bool marked_a1;
		int expect;        // data pointer minus ID pointer, or -1 for none
	};
	const Case cases[] = {
		{"standard gap", 42, 0xFB, true, 44},
		{"deleted data mark", 42, 0xF8, true, 44},
		{"earliest start past the ID", 6, 0xFB, true, 8},
		{"latest start that fits the window", 48, 0xFB, true, 50},
		{"A1 without mark bits is data", 42, 0xFB, false, -1},
		{"starts past the window", 49, 0xFB, true, -1},
		{"another mark after sync", 42, 0xFC, true, -1},
	};
	for(const Case& c : cases)
	{
		eFloppyDisk disk(1, 1);
		eTrack& t = disk.tracks[0][0];
		const int id_a1 = 1000;
		Sync(t, id_a1 - 2, 0xFE);
		if(c.marked_a1)
			Sync(t, id_a1 + c.data_offset, c.mark);
		else
		{
			for(int i = 0; i < 3; ++i)
				t.Write(id_a1 + c.data_offset + i, 0xA1, false);
			t.Write(id_a1 + c.data_offset + 3, c.mark, false);
		}
		t.Parse();
		ASSERT_EQ(t.sector_count, 1) << c.what;
		EXPECT_EQ(t.Offset(t.sectors[0].id), id_a1 + 2) << c.what;
		const int got = t.sectors[0].data ? int(t.sectors[0].data - t.sectors[0].id) : -1;
		EXPECT_EQ(got, c.expect) << c.what;
	}
}

TEST(TrackParse, IdFieldsNearTheEndAndBeyondTheTableSize)
{
	eFloppyDisk disk(1, 1);
	eTrack& t = disk.tracks[0][0];
	// 40 ID marks, 100 bytes apart, each without data.
	for(int k = 0; k < 40; ++k)
		Sync(t, 100 + 100 * k, 0xFE);
	t.Parse();
	EXPECT_EQ(t.sector_count, eTrack::SECTOR_SLOTS);
	EXPECT_EQ(t.Offset(t.sectors[31].id), 100 + 100 * 31 + 4);

	// An A1 FE whose ID bytes would run past the track's end is not an ID.
	eFloppyDisk edge(1, 1);
	eTrack& e = edge.tracks[0][0];
	Sync(e, 6239, 0xFE);   // FE at 6242: its ID ends on the last byte but one
	Sync(e, 6244, 0xFE);   // FE at 6247: too late
	e.Parse();
	ASSERT_EQ(e.sector_count, 1);
	EXPECT_EQ(e.Offset(e.sectors[0].id), 6243);
	EXPECT_EQ(e.sectors[0].data, nullptr);
}

namespace
{

// A new disk copies one formatted track to all others: every track must be
// byte for byte, mark for mark and entry for entry what formatting it would make.
TEST(NewDisk, EveryTrackAsFormattingItWouldMake)
{
	eFloppyDrive copied, formatted;
	copied.NewDisk();
	// The second new disk is formatted in place over the first: what was
	// written there, sectors or raw bytes, must be gone.
	const eFloppyDisk* first = copied.disk;
	const byte junk[eFloppyDrive::SECTOR_SIZE] = { 1, 2, 3 };
	ASSERT_TRUE(copied.WriteSector(3, 1, 5, junk));
	copied.disk->Track(40, 0)->Write(200, 0xA1, true);
	copied.disk->Track(85, 1)->sector_count = 0;
	copied.image_size = 640 * 1024;
	copied.image_crc = 0x12345678;
	copied.changed = true;
	copied.NewDisk();
	EXPECT_EQ(copied.disk, first);
	// It is another disk: none of the old one's identity stays.
	EXPECT_EQ(copied.image_size, 0u);
	EXPECT_EQ(copied.image_crc, 0u);
	EXPECT_FALSE(copied.changed);
	formatted.disk = new eFloppyDisk(eFloppyDisk::CYLINDERS, eFloppyDisk::SIDES);
	for(int c = 0; c < eFloppyDisk::CYLINDERS; ++c)
	{
		for(int s = 0; s < eFloppyDisk::SIDES; ++s)
		{
			formatted.Seek(c, s);
			formatted.FormatTrack();
			const eTrack* a = copied.disk->Track(c, s);
			const eTrack* b = formatted.disk->Track(c, s);
			ASSERT_TRUE(a && b);
			ASSERT_EQ(a->length, b->length);
			EXPECT_EQ(0, memcmp(a->data, b->data, size_t(a->length))) << c << "/" << s;
			EXPECT_EQ(0, memcmp(a->marks, b->marks, eFloppyDisk::MARK_BYTES)) << c << "/" << s;
			ASSERT_EQ(a->sector_count, b->sector_count);
			for(int k = 0; k < a->sector_count; ++k)
			{
				EXPECT_EQ(a->Offset(a->sectors[k].id), b->Offset(b->sectors[k].id));
				EXPECT_EQ(a->Offset(a->sectors[k].data), b->Offset(b->sectors[k].data));
			}
		}
	}
	// The head ends where formatting one track after another leaves it.
	EXPECT_EQ(copied.cylinder, formatted.cylinder);
	EXPECT_EQ(copied.side, formatted.side);
	EXPECT_EQ(copied.byte_time, formatted.byte_time);
}

}//namespace
