// CSW version 1 images: run lengths to pulses, the starting polarity and bad headers.
#include "tape/tape_image.h"

#include "tests/tape/fixtures.h"

#include <gtest/gtest.h>

namespace {

using namespace xTapeFixture;

TEST(CswImage, RunsBecomePulsesAfterTheStartingPolarity)
{
	// 35000 Hz: exactly 100 T-states a sample.
	Bytes runs{ 3, 200, 0, 0xE8, 0x03, 0x00, 0x00, 1 };
	struct { byte flags; std::vector<dword> pulses; } cases[] = {
		{ 0x00, { 1, 300, 20000, 100000, 100, 350000 } },
		{ 0x01, { 300, 20000, 100000, 100, 350000 } },
	};
	for(const auto& c : cases)
	{
		const Bytes f = Csw(35000, c.flags, runs);
		eTapeImage image;
		ASSERT_TRUE(ParseCsw(image, f.data(), f.size()));
		EXPECT_EQ(c.pulses, Pulses(image));
		ASSERT_EQ(1u, image.BlockCount());
		EXPECT_STREQ("CSW tape image", image.Block(0).text);
		EXPECT_EQ(0u, image.Block(0).start);
	}
}

TEST(CswImage, TStatesPerSampleAreWholeNumbers)
{
	const Bytes f = Csw(44100, 1, { 10 });
	eTapeImage image;
	ASSERT_TRUE(ParseCsw(image, f.data(), f.size()));
	EXPECT_EQ(std::vector<dword>({ 790, 350000 }), Pulses(image));
}

TEST(CswImage, AnOverlongRunIsHeldAtTheLongestPulse)
{
	const Bytes f = Csw(1, 1, { 0, 0xFF, 0xFF, 0xFF, 0xFF });
	eTapeImage image;
	ASSERT_TRUE(ParseCsw(image, f.data(), f.size()));
	EXPECT_EQ(std::vector<dword>({ 0xFFFFFFFEu, 350000 }), Pulses(image));
}

TEST(CswImage, BadHeadersAndCutRunsFail)
{
	Bytes short_header = Csw(35000, 1, {});
	short_header.resize(0x1C);
	struct { const char* what; Bytes file; std::vector<dword> pulses; } cases[] = {
		{ "no run-length compression", Csw(35000, 1, { 5 }, 2), {} },
		{ "sample rate 0", Csw(0, 1, { 5 }), {} },
		{ "header cut short", short_header, {} },
		// The runs before a long run cut short stay, with the closing pulse.
		{ "long run cut short", Csw(35000, 1, { 2, 0, 1, 2, 3 }), { 200, 350000 } },
	};
	for(const auto& c : cases)
	{
		eTapeImage image;
		EXPECT_FALSE(ParseCsw(image, c.file.data(), c.file.size())) << c.what;
		ASSERT_EQ(1u, image.BlockCount()) << c.what;
		EXPECT_STREQ("CSW tape image", image.Block(0).text);
		EXPECT_EQ(c.pulses, Pulses(image)) << c.what;
	}
}

}//namespace
