// The pulse table, the pulse stream and the texts of data blocks.
#include "tape/tape_image.h"

#include "tests/tape/fixtures.h"

#include <gtest/gtest.h>

namespace {

using namespace xTapeFixture;

TEST(PulseTable, EqualLengthsShareAnEntryUntilTheTableIsFull)
{
	eTapeImage image;
	EXPECT_EQ(0, image.PulseIndex(500));
	EXPECT_EQ(1, image.PulseIndex(100));
	EXPECT_EQ(0, image.PulseIndex(500));
	EXPECT_EQ(2u, image.LengthCount());
	for(dword i = 2; i < 256; ++i)
		EXPECT_EQ(i, image.PulseIndex(1000 * i));
	EXPECT_EQ(256u, image.LengthCount());
}

TEST(PulseTable, The257thLengthTakesTheNearestStoredOne)
{
	eTapeImage image;
	// Stored lengths 1000, 2000 ... 256000.
	for(dword i = 0; i < 256; ++i)
		image.PulseIndex(1000 * (i + 1));
	struct { dword length; int index; } cases[] = {
		{ 1499, 0 },         // nearer 1000
		{ 1501, 1 },         // nearer 2000
		{ 1500, 0 },         // a tie goes to the lower index
		{ 0, 0 },
		{ 999999, 255 },
		{ 128400, 127 },
		{ 0xFFFFFFFFu, 255 },
	};
	for(const auto& c : cases)
		EXPECT_EQ(c.index, image.PulseIndex(c.length)) << c.length;
	EXPECT_EQ(256u, image.LengthCount());
	EXPECT_EQ(256000u, image.Length(255));
}

TEST(PulseTable, AFullTableNeverTurnsAShortPulseIntoTheStopMarker)
{
	eTapeImage image;
	image.PulseIndex(eTapeImage::STOP_MARKER);
	for(dword i = 1; i < 256; ++i)
		image.PulseIndex(100000 + i);
	EXPECT_NE(0, image.PulseIndex(1));
	EXPECT_EQ(0, image.PulseIndex(0xFFFFFF00u));
}

TEST(PulseStream, GrowsInWholeStepsAheadOfEachBlock)
{
	eTapeImage image;
	EXPECT_EQ(0u, image.Capacity());
	ASSERT_TRUE(image.Reserve(10));
	EXPECT_EQ(16384u, image.Capacity());
	ASSERT_TRUE(image.AppendPulses(7, 16000));
	EXPECT_EQ(16384u, image.Capacity());
	ASSERT_TRUE(image.Reserve(1000));
	EXPECT_EQ(32768u, image.Capacity());
	ASSERT_TRUE(image.AppendPulses(7, 20000));
	EXPECT_EQ(36000u, image.Size());
	EXPECT_EQ(0u, image.Capacity() % 16384);
	EXPECT_GE(image.Capacity(), image.Size());
}

// Growing by a constant step made a tape of many small blocks move the whole
// stream once per step: minutes and gigabytes under the sanitizers.
TEST(PulseStream, AndBlockTableGrowGeometrically)
{
	eTapeImage image;
	int stream_moves = 0, table_moves = 0;
	dword capacity = 0, block_capacity = 0;
	// 16,000 short blocks of a ROM-timed pilot, as a TAP of tiny blocks
	// makes: 52 million pulses in 16,000 entries.
	for(dword i = 0; i < 16000; ++i)
	{
		image.AddBlockEntry("block");
		ASSERT_TRUE(image.AppendPulses(2168, 3220)) << i;
		ASSERT_TRUE(image.AppendPulse(3500000)) << i;
		stream_moves += image.Capacity() != capacity;
		table_moves += image.BlockCapacity() != block_capacity;
		capacity = image.Capacity();
		block_capacity = image.BlockCapacity();
	}
	EXPECT_EQ(16000u, image.BlockCount());
	EXPECT_EQ(16000u * 3221, image.Size());
	EXPECT_LE(stream_moves, 24);
	EXPECT_LE(table_moves, 24);
	// Room stays within half again of what is used.
	EXPECT_LE(image.Capacity(), image.Size() / 2 * 3 + eTapeImage::STREAM_STEP);
	EXPECT_LE(image.BlockCapacity(), dword(eTapeImage::BLOCK_LIMIT));
}

TEST(PulseStream, RefusesToGrowPastItsLimit)
{
	eTapeImage image;
	EXPECT_FALSE(image.Reserve(eTapeImage::STREAM_LIMIT + 1));
	ASSERT_TRUE(image.AppendPulses(5, 100));
	EXPECT_FALSE(image.RepeatPulses(0, eTapeImage::STREAM_LIMIT / 50));
	EXPECT_EQ(100u, image.Size());
	ASSERT_TRUE(image.RepeatPulses(0, 2));
	EXPECT_EQ(300u, image.Size());
}

TEST(PulseStream, AFullStreamTakesNoSinglePulsesAndNoFurtherBlocks)
{
	// The capacity runs a step past the limit; the slack must not let the
	// stream pass it, or every later reservation would be waved through.
	eTapeImage image;
	ASSERT_TRUE(image.Reserve(eTapeImage::STREAM_LIMIT));
	EXPECT_GT(image.Capacity(), dword(eTapeImage::STREAM_LIMIT));
	ASSERT_TRUE(image.AppendPulses(5, eTapeImage::STREAM_LIMIT - 1));
	EXPECT_TRUE(image.AppendPulse(6));
	EXPECT_FALSE(image.AppendPulse(7));
	EXPECT_FALSE(image.Reserve(1));
	EXPECT_FALSE(image.AppendPulses(5, 1000));
	EXPECT_FALSE(image.RepeatPulses(image.Size() - 4, 1));
	const byte data[1] = { 0xFF };
	EXPECT_FALSE(image.AppendBlockPulses(data, 1, 0, 0, 0, 1, 2, eTapeImage::NO_PILOT, 0, 8));
	EXPECT_EQ(dword(eTapeImage::STREAM_LIMIT), image.Size());
	EXPECT_EQ(6u, image.Pulse(image.Size() - 1));
}

struct eBitsCase
{
	Bytes data;
	dword last_bits;
	std::vector<dword> pulses;
};

TEST(BlockPulses, BitsOfTheLastByteFollowLastBits)
{
	const dword Z = 10, O = 20;
	const eBitsCase cases[] = {
		{ {}, 8, {} },
		{ { 0x80 }, 0, {} },
		{ { 0x80 }, 1, { O, O } },
		{ { 0x40 }, 2, { Z, Z, O, O } },
		{ { 0xA5 }, 8, { O, O, Z, Z, O, O, Z, Z, Z, Z, O, O, Z, Z, O, O } },
		{ { 0xA5 }, 12, { O, O, Z, Z, O, O, Z, Z, Z, Z, O, O, Z, Z, O, O } },
		{ { 0xFF, 0x00 }, 1, { O, O, O, O, O, O, O, O, O, O, O, O, O, O, O, O, Z, Z } },
	};
	for(const eBitsCase& c : cases)
	{
		eTapeImage image;
		ASSERT_TRUE(image.AppendBlockPulses(c.data.data(), dword(c.data.size()), 0, 0, 0, Z, O,
			eTapeImage::NO_PILOT, 0, c.last_bits));
		EXPECT_EQ(c.pulses, Pulses(image)) << c.data.size() << " bytes, " << c.last_bits << " bits";
	}
}

TEST(BlockPulses, PilotSyncsAndPause)
{
	eTapeImage image;
	const Bytes data{ 0x01 };
	ASSERT_TRUE(image.AppendBlockPulses(data.data(), 1, 300, 40, 50, 10, 20, 3, 2, 8));
	const std::vector<dword> expected{ 300, 300, 300, 40, 50, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10,
		10, 10, 10, 10, 20, 20, 7000 };
	EXPECT_EQ(expected, Pulses(image));
	// A pilot count of 0 still plays both syncs.
	eTapeImage zero;
	ASSERT_TRUE(zero.AppendBlockPulses(data.data(), 0, 300, 40, 50, 10, 20, 0, 0, 8));
	EXPECT_EQ(std::vector<dword>({ 40, 50 }), Pulses(zero));
}

TEST(DataBlockText, HeadersDataAndOtherFlags)
{
	Bytes bad_header = RomBlock(0, HeaderPayload(3, "screen", 6912, 16384, 32768));
	bad_header.back() ^= 1;
	Bytes odd_name = HeaderPayload(0, "ab", 100, 10, 100);
	odd_name[3] = 0x7F;      // printable
	odd_name[4] = 0x80;      // not printable
	odd_name[5] = 0x01;
	struct { Bytes block; const char* text; } cases[] = {
		{ RomBlock(0, HeaderPayload(3, "screen", 6912, 16384, 32768)), "Bytes: \"screen\" 16384,6912, crc ok" },
		{ RomBlock(0, HeaderPayload(0, "run", 300, 10, 300)), "Program: \"run\" 10,300, crc ok" },
		{ bad_header, "Bytes: \"screen\" 16384,6912, crc bad" },
		{ RomBlock(0, odd_name), "Program: \"ab\x7F??\" 10,100, crc ok" },
		// Only the first character survives a name of spaces.
		{ RomBlock(0, HeaderPayload(3, "", 1, 2, 3)), "Bytes: \" \" 2,1, crc ok" },
		// Types 1 and 2 (arrays) and a header of the wrong size are plain blocks.
		{ RomBlock(0, HeaderPayload(1, "arr", 1, 2, 3)), "#00 block, 17 bytes, crc ok" },
		{ RomBlock(0, Bytes(18, 0)), "#00 block, 18 bytes, crc ok" },
		{ RomBlock(0xFF, Bytes(6912, 0x55)), "data block, 6912 bytes, crc ok" },
		{ RomBlock(0x42, Bytes(3, 1)), "#42 block, 3 bytes, crc ok" },
		{ Bytes{ 0xFF }, "data block, 0 bytes, crc bad" },
		{ Bytes{}, "data block, 0 bytes, crc ok" },
	};
	for(const auto& c : cases)
	{
		char text[eTapeImage::TEXT_SIZE];
		DescribeDataBlock(c.block.data(), dword(c.block.size()), text);
		EXPECT_STREQ(c.text, text);
	}
}

TEST(BlockTable, DurationsRunToTheNextEntryAndTextsAreCut)
{
	eTapeImage image;
	image.AddBlockEntry(std::string(400, 'x').c_str());
	image.AppendPulses(100, 3);
	image.AddBlockEntry("second");
	image.AppendPulse(eTapeImage::STOP_MARKER);
	image.AppendPulse(5);
	image.FinishBlocks();
	ASSERT_EQ(2u, image.BlockCount());
	EXPECT_EQ(279u, strlen(image.Block(0).text));
	EXPECT_EQ(300u, image.Block(0).duration);
	EXPECT_EQ(3u, image.Block(1).start);
	// The stop marker counts as 0xFFFFFFFF: the sum wraps.
	EXPECT_EQ(4u, image.Block(1).duration);
	EXPECT_EQ(0u, image.BlockAt(2));
	EXPECT_EQ(1u, image.BlockAt(3));
	EXPECT_EQ(1u, image.BlockAt(99));
}

}//namespace
