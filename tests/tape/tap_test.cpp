// TAP images: ROM timings, pilot lengths by flag, entry texts and damaged files.
#include "tape/tape_image.h"

#include "tests/tape/fixtures.h"

#include <gtest/gtest.h>

namespace {

using namespace xTapeFixture;

// The pulses one ROM block must play: pilot, syncs, two pulses a bit, the pause.
std::vector<dword> RomPulses(const Bytes& block, dword pilots, dword pause_ms)
{
	// Every element is one pulse length in T-states, so the vector can be compared directly with a
	// stretch of the image's stream.
	std::vector<dword> p(pilots, 2168);
	p.push_back(667);
	p.push_back(735);
	// Bits go out highest first, each as two equal pulses: 0x80 gives two of 1710, then fourteen
	// of 855.
	for(byte v : block)
		for(int b = 7; b >= 0; --b)
		{
			const dword len = (v >> b) & 1 ? 1710 : 855;
			p.push_back(len);
			p.push_back(len);
		}
	// The pause is a single long pulse, 3500000 for 1000 ms; a pause of 0 adds none.
	if(pause_ms)
		p.push_back(pause_ms * 3500);
	return p;
}

TEST(TapImage, AScreenHeaderPlaysItsLongPilotAndNamesItself)
{
	const Bytes header = RomBlock(0, HeaderPayload(3, "screen", 6912, 16384, 32768));
	const Bytes tap = TapBlock(header);
	eTapeImage image;
	ASSERT_TRUE(ParseTap(image, tap.data(), tap.size()));
	ASSERT_EQ(1u, image.BlockCount());
	// The text puts the start address before the length, the reverse of the order passed to
	// HeaderPayload.
	EXPECT_STREQ("Bytes: \"screen\" 16384,6912, crc ok", image.Block(0).text);
	// 8064 pilot pulses, 2 syncs, 19 bytes of 16 pulses and the pause: 8064 + 2 + 304 + 1.
	EXPECT_EQ(8371u, image.Size());
	EXPECT_EQ(RomPulses(header, 8064, 1000), Pulses(image, 0, image.Size()));
}

TEST(TapImage, BlocksFollowEachOtherWithTheirOwnPilots)
{
	const Bytes header = RomBlock(0, HeaderPayload(0, "prog", 5, 10, 5));
	const Bytes data = RomBlock(0xFF, Bytes{ 1, 2, 3, 4, 5 });
	// Flags 3 and 4 sit on either side of the pilot switch: 3 still gets 8064 pulses, 4 already
	// gets 3220.
	const Bytes low_flag = RomBlock(3, Bytes{ 9 });
	const Bytes high_flag = RomBlock(4, Bytes{ 9 });
	Bytes tap;
	for(const Bytes* b : { &header, &data, &low_flag, &high_flag })
		Put(tap, TapBlock(*b));
	eTapeImage image;
	ASSERT_TRUE(ParseTap(image, tap.data(), tap.size()));
	ASSERT_EQ(4u, image.BlockCount());
	EXPECT_STREQ("data block, 5 bytes, crc ok", image.Block(1).text);
	EXPECT_STREQ("#03 block, 1 bytes, crc ok", image.Block(2).text);
	EXPECT_STREQ("#04 block, 1 bytes, crc ok", image.Block(3).text);
	const dword pilots[4] = { 8064, 3220, 8064, 3220 };
	const Bytes* blocks[4] = { &header, &data, &low_flag, &high_flag };
	for(dword i = 0; i < 4; ++i)
	{
		// The last block has no successor to bound it, so it runs to the end of the stream.
		const dword end = i + 1 < 4 ? image.Block(i + 1).start : image.Size();
		const std::vector<dword> expected = RomPulses(*blocks[i], pilots[i], 1000);
		EXPECT_EQ(expected, Pulses(image, image.Block(i).start, end)) << i;
		dword sum = 0;
		for(dword v : expected)
			sum += v;
		// A block's duration includes its closing pause.
		EXPECT_EQ(sum, image.Block(i).duration);
	}
}

TEST(TapImage, DamagedFilesKeepTheWholeBlocksBeforeTheFault)
{
	const Bytes good = TapBlock(RomBlock(0xFF, Bytes{ 1, 2, 3 }));
	Bytes cut = good;
	Put(cut, TapBlock(RomBlock(0xFF, Bytes(100, 7))));
	// The second block announces 102 bytes and only 101 remain.
	cut.resize(cut.size() - 1);
	Bytes zero_inside = good;
	Put(zero_inside, { 0, 0 });
	Put(zero_inside, good);
	Bytes zero_at_end = good;
	Put(zero_at_end, { 0, 0 });
	Bytes odd_byte = good;
	odd_byte.push_back(5);
	struct { const char* what; Bytes file; bool ok; dword blocks; } cases[] = {
		{ "empty file", {}, true, 0 },
		{ "one block", good, true, 1 },
		{ "last block past the end", cut, false, 1 },
		{ "zero length before the end", zero_inside, false, 1 },
		{ "zero length as the last word", zero_at_end, true, 1 },
		{ "a single byte after the last block", odd_byte, false, 1 },
		{ "length word only", { 5, 0 }, false, 0 },
	};
	for(const auto& c : cases)
	{
		eTapeImage image;
		EXPECT_EQ(c.ok, ParseTap(image, c.file.data(), c.file.size())) << c.what;
		EXPECT_EQ(c.blocks, image.BlockCount()) << c.what;
		// Each case that keeps a block keeps the same first one, 3220 + 2 + 5 * 16 + 1 = 3303
		// pulses, so a rejected block must leave no pulses behind.
		const dword pulses = c.blocks ? dword(RomPulses(RomBlock(0xFF, Bytes{ 1, 2, 3 }), 3220, 1000).size()) : 0;
		EXPECT_EQ(pulses, image.Size()) << c.what;
	}
}

TEST(TapImage, MoreBlocksThanTheEntryTableHoldsPlayButFail)
{
	// A lone flag byte with no checksum, the flag high enough for the short pilot.
	const Bytes block = TapBlock(Bytes{ 0x04 });
	Bytes tap;
	// The <= makes one block more than the table holds.
	for(dword i = 0; i <= eTapeImage::BLOCK_LIMIT; ++i)
		Put(tap, block);
	eTapeImage image;
	EXPECT_FALSE(ParseTap(image, tap.data(), tap.size()));
	EXPECT_EQ(dword(eTapeImage::BLOCK_LIMIT), image.BlockCount());
	const dword per_block = 3220 + 2 + 16 + 1;
	// The block without an entry still has its pulses in the stream.
	EXPECT_EQ(per_block * (eTapeImage::BLOCK_LIMIT + 1), image.Size());
}

TEST(TapImage, AHundredThousandTinyBlocksStopAtTheStreamLimit)
{
	// 300 KB of three-byte blocks would make 320 million pulses.
	const Bytes block = TapBlock(Bytes{ 0x04 });
	Bytes tap;
	for(dword i = 0; i < 100000; ++i)
		Put(tap, block);
	eTapeImage image;
	EXPECT_FALSE(ParseTap(image, tap.data(), tap.size()));
	EXPECT_EQ(dword(eTapeImage::BLOCK_LIMIT), image.BlockCount());
	const dword per_block = 3220 + 2 + 16 + 1;
	// Dividing first rounds down to whole blocks of 3239 pulses, so no block is cut midway: a
	// limit of 10000 would leave 3 * 3239 = 9717.
	EXPECT_EQ(dword(eTapeImage::STREAM_LIMIT) / per_block * per_block, image.Size());
	// Allocation may pass the limit by one growth step at most.
	EXPECT_LE(image.Capacity(), dword(eTapeImage::STREAM_LIMIT + eTapeImage::STREAM_STEP));
}

}//namespace
