// TZX images: pulses of every block kind, the entries and texts they make, loops and damaged files.
#include "tape/tape_image.h"

#include "tests/tape/fixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace xTapeFixture;

std::vector<std::string> Texts(const eTapeImage& image)
{
	std::vector<std::string> t;
	for(dword i = 0; i < image.BlockCount(); ++i)
		t.push_back(image.Block(i).text);
	return t;
}

std::string Dashes(std::string text)
{
	text.resize(279, '-');
	return text;
}

const Bytes kData = RomBlock(0xFF, Bytes{ 0x12, 0x34 });

TEST(TzxImage, StandardAndTurboBlocks)
{
	const Bytes turbo_data{ 0xC0, 0xFF };
	const Bytes f = TzxFile({ TzxStandard(0, kData), TzxTurbo(1000, 100, 200, 300, 600, 2, 3, 5, turbo_data) });
	eTapeImage image;
	ASSERT_TRUE(ParseTzx(image, f.data(), f.size()));
	EXPECT_EQ(std::vector<std::string>({ "data block, 2 bytes, crc ok", "#C0 block, 0 bytes, crc bad" }), Texts(image));
	// Standard block with pause 0: no pause pulse; 3220 pilot pulses for flag 0xFF.
	const dword turbo_start = image.Block(1).start;
	EXPECT_EQ(3220u + 2 + 4 * 16, turbo_start);
	EXPECT_EQ(2168u, image.Pulse(3219));
	EXPECT_EQ(667u, image.Pulse(3220));
	std::vector<dword> turbo{ 1000, 1000, 100, 200, 600, 600, 600, 600, 300, 300, 300, 300, 300, 300, 300,
		300, 300, 300, 300, 300, 600, 600, 600, 600, 600, 600, 17500 };
	EXPECT_EQ(turbo, Pulses(image, turbo_start, turbo_start + dword(turbo.size())));
	// The closing pulse follows a last pulse shorter than 100 ms.
	EXPECT_EQ(turbo_start + turbo.size() + 1, image.Size());
	EXPECT_EQ(350000u, image.Pulse(image.Size() - 1));
}

TEST(TzxImage, PauseZeroStopsTheTapeWithoutAClosingPulse)
{
	const Bytes f = TzxFile({ TzxStandard(1, kData), TzxPause(0), TzxStandard(1, kData), TzxPause(0) });
	eTapeImage image;
	ASSERT_TRUE(ParseTzx(image, f.data(), f.size()));
	EXPECT_EQ(std::vector<std::string>({ "data block, 2 bytes, crc ok", "stop the tape", "data block, 2 bytes, crc ok",
		"stop the tape" }), Texts(image));
	const dword block = 3220 + 2 + 64 + 1;
	EXPECT_EQ(block, image.Block(1).start);
	EXPECT_EQ(std::vector<dword>({ 3500, eTapeImage::STOP_MARKER }), Pulses(image, block, block + 2));
	EXPECT_EQ(block + 2, image.Block(2).start);
	EXPECT_EQ(2 * (block + 2), image.Size());
	EXPECT_EQ(eTapeImage::STOP_MARKER, image.Pulse(image.Size() - 1));
}

TEST(TzxImage, PauseBlockAndClosingPulse)
{
	const Bytes f = TzxFile({ TzxTone(500, 3), TzxPause(200) });
	eTapeImage image;
	ASSERT_TRUE(ParseTzx(image, f.data(), f.size()));
	// Pulse-only blocks at the start make no entry; the pause is 700000 T-states, so no closing pulse.
	EXPECT_EQ(std::vector<std::string>({ "pause 200 ms" }), Texts(image));
	EXPECT_EQ(std::vector<dword>({ 500, 500, 500, 700000 }), Pulses(image));
	EXPECT_EQ(3u, image.Block(0).start);
}

TEST(TzxImage, ALoopAroundAToneAfterADataBlock)
{
	const Bytes f = TzxFile({ TzxStandard(0, kData), TzxWord(0x24, 3), TzxTone(777, 100), Bytes{ 0x25 } });
	eTapeImage image;
	ASSERT_TRUE(ParseTzx(image, f.data(), f.size()));
	EXPECT_EQ(std::vector<std::string>({ "data block, 2 bytes, crc ok", "set of pulses" }), Texts(image));
	const dword start = image.Block(1).start;
	EXPECT_EQ(std::vector<dword>(300, 777), Pulses(image, start, image.Size() - 1));
	EXPECT_EQ(start + 301, image.Size());
}

TEST(TzxImage, LoopsWithoutRepetitionsOrStart)
{
	struct { const char* what; Bytes file; dword pulses; } cases[] = {
		{ "loop end alone", TzxFile({ TzxTone(10, 4), Bytes{ 0x25 } }), 4 + 1 },
		{ "zero repetitions", TzxFile({ TzxWord(0x24, 0), TzxTone(10, 4), Bytes{ 0x25 } }), 4 + 1 },
		{ "one repetition", TzxFile({ TzxWord(0x24, 1), TzxTone(10, 4), Bytes{ 0x25 } }), 4 + 1 },
		{ "second end repeats nothing", TzxFile({ TzxWord(0x24, 2), TzxTone(10, 4), Bytes{ 0x25 }, Bytes{ 0x25 } }), 8 + 1 },
		{ "empty loop", TzxFile({ TzxWord(0x24, 500), Bytes{ 0x25 } }), 0 },
	};
	for(const auto& c : cases)
	{
		eTapeImage image;
		EXPECT_TRUE(ParseTzx(image, c.file.data(), c.file.size())) << c.what;
		EXPECT_EQ(c.pulses, image.Size()) << c.what;
	}
}

TEST(TzxImage, TheSetOfPulsesEntryIsSharedAndFollowsNamesQuietly)
{
	const Bytes f = TzxFile({ TzxStandard(0, kData), TzxTone(10, 2), TzxPulses({ 20, 30 }),
		TzxPureData(40, 50, 8, 0, { 0x80 }), TzxNamed(0x21, "loader"), TzxTone(10, 1), Bytes{ 0x22 },
		TzxNamed(0x30, "note"), TzxTone(10, 1), TzxStandard(0, kData), TzxTone(10, 1) });
	eTapeImage image;
	ASSERT_TRUE(ParseTzx(image, f.data(), f.size()));
	EXPECT_EQ(std::vector<std::string>({ "data block, 2 bytes, crc ok", "set of pulses", "loader", "note",
		"data block, 2 bytes, crc ok", "set of pulses" }), Texts(image));
	const dword start = image.Block(1).start;
	std::vector<dword> expected{ 10, 10, 20, 30, 50, 50 };
	expected.insert(expected.end(), 14, 40);
	EXPECT_EQ(expected, Pulses(image, start, image.Block(2).start));
}

TEST(TzxImage, UnfollowedBlocksAreMarkedUnsupported)
{
	Bytes select{ 0x28 };
	Bytes choices{ 2, 0x10, 0x00, 3, 'o', 'n', 'e', 0x20, 0x00, 3, 't', 'w', 'o' };
	Put16(select, dword(choices.size()));
	Put(select, choices);
	Bytes call{ 0x26 };
	Put16(call, 2);
	Put16(call, 5);
	Put16(call, 6);
	Bytes stop48{ 0x2A, 0, 0, 0, 0 };
	Bytes emulation{ 0x34, 1, 2, 3, 4, 5, 6, 7, 8 };
	Bytes snapshot{ 0x40, 0, 3, 0, 0, 1, 2, 3 };
	const Bytes f = TzxFile({ TzxWord(0x23, 5), call, Bytes{ 0x27 }, select, stop48, emulation, snapshot,
		TzxCustom("Other info      ", { 1, 2 }), Bytes{ 0x5A, 'X', 'T', 'a', 'p', 'e', '!', 0x1A, 1, 20 } });
	eTapeImage image;
	ASSERT_TRUE(ParseTzx(image, f.data(), f.size()));
	EXPECT_EQ(std::vector<std::string>({ "* jump [UNSUPPORTED]", "* call [UNSUPPORTED]", "* return [UNSUPPORTED]",
		"* choice: one / two [UNSUPPORTED]", "* stop if 48K [UNSUPPORTED]", "* emulation info [UNSUPPORTED]",
		"* snapshot [UNSUPPORTED]", "* custom info: Other info       [UNSUPPORTED]" }), Texts(image));
	EXPECT_EQ(0u, image.Size());
}

TEST(TzxImage, MessageLinesAndDashPadding)
{
	const Bytes f = TzxFile({ TzxMessage("first\rsecond\r"), TzxMessage(""), TzxMessage("a\r\rb") });
	eTapeImage image;
	ASSERT_TRUE(ParseTzx(image, f.data(), f.size()));
	const std::string head = Dashes("- MESSAGE BLOCK ");
	const std::string end = Dashes("-");
	EXPECT_EQ(std::vector<std::string>({ head, "first", "second", end, head, end, head, "a", "", "b", end }),
		Texts(image));
	EXPECT_EQ(279u, head.size());
}

TEST(TzxImage, ArchiveInfoNamesItsStrings)
{
	const Bytes f = TzxFile({ TzxArchive({ { 0, "Game" }, { 3, "1984" }, { 8, "Here" }, { 255, "Fine" },
		{ 9, "odd" }, { 1, "" } }) });
	eTapeImage image;
	ASSERT_TRUE(ParseTzx(image, f.data(), f.size()));
	EXPECT_EQ(std::vector<std::string>({ Dashes("- ARCHIVE INFO "), "Title: Game", "Year: 1984", "Origin: Here",
		"Comment: Fine", "info: odd", "Publisher: ", Dashes("-") }), Texts(image));
}

TEST(TzxImage, HardwareEntriesNameRelationTypeAndId)
{
	const Bytes f = TzxFile({ Bytes{ 0x33, 0 }, Bytes{ 0x33, 6, 0, 1, 0, 1, 5, 1, 15, 0, 3, 11, 2, 2, 0, 30, 0,
		16, 0, 9 } });
	eTapeImage image;
	ASSERT_TRUE(ParseTzx(image, f.data(), f.size()));
	EXPECT_EQ(std::vector<std::string>({ Dashes("- HARDWARE TYPE "),
		"compatible with computer: ZX Spectrum 48k, Plus",
		"uses ext. storage: TR-DOS (BetaDisk)",
		"incompatible with EPROM Programmer: Orme Electronics",
		"compatible, but doesn't use digitaiser: British MicroGraph Pad",
		"compatible with computer: ??",
		"?? ??: ??",
		Dashes("-") }), Texts(image));
}

TEST(TzxImage, PokesBlockListsTrainers)
{
	Bytes pokes{ 5, 'C', 'h', 'e', 'a', 't' };
	pokes.push_back(2);                                   // trainers
	Put(pokes, { 5, 'L', 'i', 'v', 'e', 's', 2 });      // name, two POKEs
	Put(pokes, { 0x08, 0x10, 0x27, 99, 3 });             // no page: 10000,99
	Put(pokes, { 0x13, 0xFF, 0xFF, 0, 0 });              // value asked for, page 3
	Put(pokes, { 4, 'T', 'i', 'm', 'e', 1 });
	Put(pokes, { 0x00, 0x00, 0x80, 0, 0 });
	const Bytes f = TzxFile({ TzxCustom("POKEs           ", pokes) });
	eTapeImage image;
	ASSERT_TRUE(ParseTzx(image, f.data(), f.size()));
	EXPECT_EQ(std::vector<std::string>({ Dashes("- POKEs block "), "Cheat", "Lives",
		"POKE 10000,99; 65535,nn(page 3); ", "Time", "POKE 32768,0(page 0); ", Dashes("-") }), Texts(image));
}

TEST(TzxImage, DirectRecordingEndsEachPulseASampleAfterItsChange)
{
	// Samples 1111 0000 1 0, last byte's top two bits only, 10 T-states each.
	const Bytes f = TzxFile({ TzxDirect(10, 2, 2, { 0xF0, 0x80 }) });
	eTapeImage image;
	ASSERT_TRUE(ParseTzx(image, f.data(), f.size()));
	EXPECT_EQ(std::vector<std::string>({ "direct recording" }), Texts(image));
	EXPECT_EQ(std::vector<dword>({ 10, 40, 40, 10, 0, 7000, 350000 }), Pulses(image));
}

TEST(TzxImage, ADirectRecordingLevelHeldPast32BitsStaysTheLongestPulse)
{
	// 65544 low samples of 65535 T-states: about 20 minutes without a change.
	// Wrapped, the sum would be a short pulse or even the stop marker.
	const Bytes f = TzxFile({ TzxDirect(65535, 0, 8, Bytes(8193, 0x00)), TzxDirect(65535, 0, 8, Bytes(8192, 0x00)) });
	eTapeImage image;
	ASSERT_TRUE(ParseTzx(image, f.data(), f.size()));
	EXPECT_EQ(std::vector<dword>({ 0xFFFFFFFEu, 65536u * 65535u }), Pulses(image));
}

TEST(TzxImage, LongTextsAreCut)
{
	const std::string long_text(255, 'n');
	Bytes pokes{ 0, 1, 0, 60 };
	for(int i = 0; i < 60; ++i)
		Put(pokes, { 0x08, 0x10, 0x27, 99, 3 });
	const Bytes f = TzxFile({ TzxNamed(0x30, long_text), TzxMessage(long_text), TzxWord(0x23, 1),
		TzxCustom("POKEs           ", pokes) });
	eTapeImage image;
	ASSERT_TRUE(ParseTzx(image, f.data(), f.size()));
	for(dword i = 0; i < image.BlockCount(); ++i)
		EXPECT_LE(strlen(image.Block(i).text), 279u);
	EXPECT_EQ(long_text, image.Block(0).text);
	const std::string pokes_text = image.Block(8).text;
	EXPECT_EQ(279u, pokes_text.size());
	EXPECT_EQ("POKE 10000,99; 10000,99; ", pokes_text.substr(0, 25));
}

TEST(TzxImage, AnUnknownBlockEndsTheTapeAfterWhatCameBefore)
{
	Bytes f = TzxFile({ TzxStandard(0, kData), TzxWord(0x23, 1), Bytes{ 0x19, 1, 2, 3 }, TzxStandard(0, kData) });
	eTapeImage image;
	EXPECT_FALSE(ParseTzx(image, f.data(), f.size()));
	// The closing steps still run: unsupported mark, closing pulse, durations.
	EXPECT_EQ(std::vector<std::string>({ "data block, 2 bytes, crc ok", "* jump [UNSUPPORTED]" }), Texts(image));
	EXPECT_EQ(3220u + 2 + 64 + 1, image.Size());
	EXPECT_EQ(350000u, image.Pulse(image.Size() - 1));
	EXPECT_EQ(350000u, image.Block(1).duration);
}

TEST(TzxImage, BlocksCutShortFailWithoutReadingPastTheData)
{
	const Bytes head = TzxFile({ TzxTone(100, 2) });
	// Each block is complete; the test cuts its last byte off.
	struct { const char* what; Bytes block; } cases[] = {
		{ "standard data", TzxStandard(0, kData) },
		{ "standard fields", TzxStandard(0, {}) },
		{ "turbo data", TzxTurbo(1, 2, 3, 4, 5, 6, 8, 0, Bytes(10, 1)) },
		{ "tone", TzxTone(1, 1) },
		{ "pulse list", TzxPulses({ 1, 2, 3 }) },
		{ "pure data", TzxPureData(1, 2, 8, 0, Bytes(4, 1)) },
		{ "direct recording", TzxDirect(1, 0, 8, Bytes(4, 1)) },
		{ "pause", TzxPause(1) },
		{ "group name", TzxNamed(0x21, "name") },
		{ "text", TzxNamed(0x30, "text") },
		{ "message", TzxMessage("line") },
		{ "archive", TzxArchive({ { 0, "x" } }) },
		{ "hardware", Bytes{ 0x33, 2, 0, 0, 0, 0, 0, 0 } },
		{ "custom", TzxCustom("POKEs           ", Bytes(5, 0)) },
		{ "select", Bytes{ 0x28, 4, 0, 1, 0, 0, 0 } },
		{ "call", Bytes{ 0x26, 2, 0, 1, 0, 2, 0 } },
		{ "stop if 48K", Bytes{ 0x2A, 4, 0, 0, 0, 1, 2, 3, 4 } },
		{ "emulation info", Bytes{ 0x34, 0, 0, 0, 0, 0, 0, 0, 0 } },
		{ "snapshot", Bytes{ 0x40, 0, 3, 0, 0, 1, 2, 3 } },
		{ "glue", Bytes{ 0x5A, 'X', 'T', 'a', 'p', 'e', '!', 0x1A, 1, 20 } },
		{ "loop start", TzxWord(0x24, 2) },
		{ "jump", TzxWord(0x23, 2) },
	};
	for(const auto& c : cases)
	{
		Bytes whole = head;
		Put(whole, c.block);
		eTapeImage check;
		ASSERT_TRUE(ParseTzx(check, whole.data(), whole.size())) << c.what;
		// An exactly sized copy puts the end of the data right where the cut is.
		const Bytes cut(whole.begin(), whole.end() - 1);
		const std::unique_ptr<byte[]> exact = Exact(cut);
		eTapeImage image;
		EXPECT_FALSE(ParseTzx(image, exact.get(), cut.size())) << c.what;
		EXPECT_EQ(0u, image.BlockCount()) << c.what;
		EXPECT_EQ(3u, image.Size()) << c.what;
	}
}

TEST(TzxImage, TheEntryTableHasABound)
{
	// One-byte return blocks each make an entry; a table sized by a file of
	// millions of them would outgrow a 32-bit size and the handheld's memory.
	struct { const char* what; dword blocks; bool ok; } cases[] = {
		{ "at the bound", eTapeImage::BLOCK_LIMIT, true },
		{ "one past it", eTapeImage::BLOCK_LIMIT + 1, false },
	};
	for(const auto& c : cases)
	{
		Bytes f = TzxFile({ TzxStandard(0, kData) });
		f.resize(f.size() + c.blocks - 1, 0x27);
		eTapeImage image;
		EXPECT_EQ(c.ok, ParseTzx(image, f.data(), f.size())) << c.what;
		EXPECT_EQ(dword(eTapeImage::BLOCK_LIMIT), image.BlockCount()) << c.what;
		// The pulses are all there; the entries past the bound are not.
		EXPECT_EQ(3220u + 2 + 64 + 1, image.Size()) << c.what;
		EXPECT_STREQ("* return [UNSUPPORTED]", image.Block(image.BlockCount() - 1).text) << c.what;
	}
}

TEST(TzxImage, StringsInsideABlockStayInsideIt)
{
	// Archive info with two strings announced but one present, then a data block.
	Bytes archive{ 0x32 };
	const Bytes body{ 2, 0, 4, 'n', 'a', 'm', 'e' };
	Put16(archive, dword(body.size()));
	Put(archive, body);
	Bytes select{ 0x28, 5, 0, 1, 0, 0, 9, 'a' };   // a choice text running past its block
	const Bytes f = TzxFile({ archive, select, TzxStandard(0, kData) });
	eTapeImage image;
	ASSERT_TRUE(ParseTzx(image, f.data(), f.size()));
	EXPECT_EQ(std::vector<std::string>({ Dashes("- ARCHIVE INFO "), "Title: name", Dashes("-"),
		"* choice:  [UNSUPPORTED]", "data block, 2 bytes, crc ok" }), Texts(image));
}

}//namespace
