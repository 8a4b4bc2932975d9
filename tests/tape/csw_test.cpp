// CSW images, versions 1 and 2: run lengths to pulses, the starting polarity, Z-RLE and bad headers.
#include "tape/tape_image.h"

#include "tests/tape/fixtures.h"

#include <gtest/gtest.h>

namespace {

using namespace xTapeFixture;

// One byte is one run. A zero byte says the length follows as four bytes, low byte first: 0, E8 03
// 00 00 is 1000 samples, hence 100000 T-states.
TEST(CswImage, RunsBecomePulsesAfterTheStartingPolarity)
{
	// 35000 Hz: exactly 100 T-states a sample.
	Bytes runs{ 3, 200, 0, 0xE8, 0x03, 0x00, 0x00, 1 };
	// Bit 0 of the flags is the starting level. When clear, a pulse of 1 T-state goes in front of
	// the runs to set the polarity; when set, the first run comes first. Both lists end with the
	// closing pulse of 350000 T-states.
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
	// 3500000 / 44100 is 79.37, cut to 79 before multiplying, so ten samples give 790 and not 793.
	const Bytes f = Csw(44100, 1, { 10 });
	eTapeImage image;
	ASSERT_TRUE(ParseCsw(image, f.data(), f.size()));
	EXPECT_EQ(std::vector<dword>({ 790, 350000 }), Pulses(image));
}

TEST(CswImage, AnOverlongRunIsHeldAtTheLongestPulse)
{
	// At 1 Hz a sample lasts 3500000 T-states, so this run's product is far beyond 32 bits. It has
	// to stop at 0xFFFFFFFE instead of wrapping to some short pulse.
	const Bytes f = Csw(1, 1, { 0, 0xFF, 0xFF, 0xFF, 0xFF });
	eTapeImage image;
	ASSERT_TRUE(ParseCsw(image, f.data(), f.size()));
	EXPECT_EQ(std::vector<dword>({ 0xFFFFFFFEu, 350000 }), Pulses(image));
}

TEST(CswImage, BadHeadersAndCutRunsFail)
{
	Bytes short_header = Csw(35000, 1, {});
	short_header.resize(0x1C);
	// A header that is refused leaves no pulses, not even the closing one. Once the runs have
	// begun, a failure still closes the recording.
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
		// Even a refused file leaves its one named block in the image.
		ASSERT_EQ(1u, image.BlockCount()) << c.what;
		EXPECT_STREQ("CSW tape image", image.Block(0).text);
		EXPECT_EQ(c.pulses, Pulses(image)) << c.what;
	}
}

TEST(CswImage, VersionTwoRunsPlainAndDeflatedMakeTheSamePulses)
{
	// A 32-bit rate: 35000 Hz, exactly 100 T-states a sample.
	Bytes runs{ 3, 200, 0, 0xE8, 0x03, 0x00, 0x00, 1 };
	struct { const char* what; byte compression; byte flags; Bytes extension; std::vector<dword> pulses; } cases[] = {
		{ "RLE, low start", 1, 0x00, {}, { 1, 300, 20000, 100000, 100, 350000 } },
		{ "RLE, high start", 1, 0x01, {}, { 300, 20000, 100000, 100, 350000 } },
		{ "Z-RLE, low start", 2, 0x00, {}, { 1, 300, 20000, 100000, 100, 350000 } },
		{ "Z-RLE, header extension skipped", 2, 0x01, { 9, 8, 7 }, { 300, 20000, 100000, 100, 350000 } },
	};
	for(const auto& c : cases)
	{
		const Bytes f = Csw2(35000, c.flags, runs, c.compression, c.extension);
		const auto exact = Exact(f);
		eTapeImage image;
		ASSERT_TRUE(ParseCsw(image, exact.get(), f.size())) << c.what;
		EXPECT_EQ(c.pulses, Pulses(image)) << c.what;
		ASSERT_EQ(1u, image.BlockCount()) << c.what;
		EXPECT_STREQ("CSW tape image", image.Block(0).text);
	}
}

TEST(CswImage, VersionTwoWithNoDataIsAnEmptyRecording)
{
	for(byte compression : { 1, 2 })
	{
		Bytes f = Csw2(44100, 0, {}, compression);
		// This drops everything after the fixed header, so with compression 2 there is not even an
		// empty zlib stream. No data at all must count as success, not as a stream cut short.
		f.resize(0x34);
		eTapeImage image;
		ASSERT_TRUE(ParseCsw(image, f.data(), f.size())) << int(compression);
		EXPECT_EQ(std::vector<dword>({ 1, 350000 }), Pulses(image)) << int(compression);
	}
}

TEST(CswImage, VersionTwoRateNeedsAllFourBytes)
{
	// 0x11170 = 70000 Hz: 50 T-states a sample; the low word alone would be 4464 Hz.
	const Bytes f = Csw2(70000, 1, { 10 }, 2);
	eTapeImage image;
	ASSERT_TRUE(ParseCsw(image, f.data(), f.size()));
	EXPECT_EQ(std::vector<dword>({ 500, 350000 }), Pulses(image));
}

TEST(CswImage, ZRleRunsCrossInflateSlicesWhole)
{
	// More runs than one inflate slice holds, with long runs at every
	// alignment, so that some straddle a slice boundary.
	Bytes runs;
	std::vector<dword> pulses;
	for(dword i = 0; i < 20000; ++i)
	{
		// Seven runs take 11 bytes, six short ones and one of five bytes, so the long runs keep
		// shifting against any power-of-two slice. The whole list is 31428 bytes.
		if(i % 7 == 3)
		{
			// Lengths of 300 to 310 need two bytes and leave two zero bytes above them. A reader
			// that lost its place would take such a zero for the start of another long run.
			const dword n = 300 + i % 11;
			runs.push_back(0);
			Put32(runs, n);
			pulses.push_back(n * 100);
		}
		else
		{
			// Short runs stay within 1 to 5, since 0 would mark a long run.
			runs.push_back(byte(1 + i % 5));
			pulses.push_back((1 + i % 5) * 100);
		}
	}
	pulses.push_back(350000);
	const Bytes f = Csw2(35000, 1, runs, 2);
	eTapeImage image;
	ASSERT_TRUE(ParseCsw(image, f.data(), f.size()));
	EXPECT_EQ(pulses, Pulses(image));
}

TEST(CswImage, VersionTwoFaultsFailAndKeepWhatCameBefore)
{
	const Bytes runs{ 2, 3, 4, 5 };
	Bytes deflated = Csw2(35000, 1, runs, 2);
	Bytes cut = deflated;
	cut.resize(cut.size() - 6);          // inside the zlib stream's check
	Bytes corrupt = deflated;
	corrupt[0x34] ^= 0xFF;               // the zlib header
	Bytes short_header = Csw2(35000, 1, runs);
	short_header.resize(0x30);
	Bytes cut_extension = Csw2(35000, 1, {}, 1, Bytes(10, 0));
	cut_extension.resize(0x34 + 5);
	Bytes version3 = Csw2(35000, 1, runs);
	version3[0x17] = 3;
	// At 3500001 Hz a sample would round down to 0 T-states. A corrupt zlib header yields no runs
	// but does get the closing pulse, because the CSW header before it was accepted.
	struct { const char* what; Bytes file; std::vector<dword> pulses; } cases[] = {
		{ "compression 3", Csw2(35000, 1, runs, 3), {} },
		{ "compression 0", Csw2(35000, 1, runs, 0), {} },
		{ "sample rate 0", Csw2(0, 1, runs), {} },
		{ "rate above the CPU clock", Csw2(3500001, 1, runs), {} },
		{ "major version 3", version3, {} },
		{ "header cut short", short_header, {} },
		{ "header extension cut short", cut_extension, {} },
		{ "zlib header corrupt", corrupt, { 350000 } },
		{ "deflated stream cut short", cut, {} },
		{ "RLE long run cut short", Csw2(35000, 1, { 2, 0, 1, 2, 3 }), { 200, 350000 } },
		{ "Z-RLE long run cut short", Csw2(35000, 1, { 2, 0, 1, 2, 3 }, 2), { 200, 350000 } },
	};
	for(const auto& c : cases)
	{
		const auto exact = Exact(c.file);
		eTapeImage image;
		EXPECT_FALSE(ParseCsw(image, exact.get(), c.file.size())) << c.what;
		ASSERT_EQ(1u, image.BlockCount()) << c.what;
		// The case is picked by its text, so a changed label here or in the table would compare
		// its pulses with the empty list. The zlib check is the last four bytes; losing six also
		// takes deflated data, so how many runs survive is left open.
		if(strcmp(c.what, "deflated stream cut short"))
		{
			EXPECT_EQ(c.pulses, Pulses(image)) << c.what;
		}
		else
		{
			// Whatever inflated before the cut may stay; the closing pulse ends it.
			const std::vector<dword> got = Pulses(image);
			// Calling back() on an empty vector is undefined, so this must stop the test first.
			ASSERT_FALSE(got.empty());
			EXPECT_EQ(350000u, got.back());
		}
	}
}

}//namespace
