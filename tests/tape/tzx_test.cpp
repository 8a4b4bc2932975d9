// TZX images: pulses of every block kind, the entries and texts they make, loops and damaged files.
#include "tape/tape_image.h"

#include "tests/tape/fixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace xTapeFixture;

// Returns the entry texts in tape order as copies, so a test compares the whole list at once and a
// missing, extra or reordered entry fails as surely as a wrong text.
std::vector<std::string> Texts(const eTapeImage& image)
{
	std::vector<std::string> t;
	for(dword i = 0; i < image.BlockCount(); ++i)
		t.push_back(image.Block(i).text);
	return t;
}

// Pads a heading with dashes to 279 characters, the length at which an entry text is cut. resize
// also shortens a longer string, so the result has 279 characters for any input, and Dashes("-")
// gives the plain closing rule.
std::string Dashes(std::string text)
{
	text.resize(279, '-');
	return text;
}

// Four bytes on tape: the flag 0xFF, two payload bytes and the checksum. They make 32 bits or 64
// pulses, the 64 or 4 * 16 in the size sums below, while the entry text counts just the 2 payload
// bytes.
const Bytes kData = RomBlock(0xFF, Bytes{ 0x12, 0x34 });

TEST(TzxImage, StandardAndTurboBlocks)
{
	// The first byte is taken as the flag and the last as the checksum, which leaves no payload.
	// The two do not cancel out (0xC0 ^ 0xFF is 0x3F), hence "0 bytes, crc bad"; a bad checksum
	// does not make the parse fail.
	const Bytes turbo_data{ 0xC0, 0xFF };
	const Bytes f = TzxFile({ TzxStandard(0, kData), TzxTurbo(1000, 100, 200, 300, 600, 2, 3, 5, turbo_data) });
	eTapeImage image;
	ASSERT_TRUE(ParseTzx(image, f.data(), f.size()));
	EXPECT_EQ(std::vector<std::string>({ "data block, 2 bytes, crc ok", "#C0 block, 0 bytes, crc bad" }), Texts(image));
	// Standard block with pause 0: no pause pulse; 3220 pilot pulses for flag 0xFF.
	const dword turbo_start = image.Block(1).start;
	// The turbo block begins right after 3220 pilot pulses, 2 syncs and 4 bytes of 16 pulses. An
	// unwanted pause pulse would move this start by one.
	EXPECT_EQ(3220u + 2 + 4 * 16, turbo_start);
	// Index 3219 is the last pilot pulse and 3220 the first sync, so a pilot one pulse too long or
	// too short fails on one of these two lines.
	EXPECT_EQ(2168u, image.Pulse(3219));
	EXPECT_EQ(667u, image.Pulse(3220));
	// Two pilot pulses and the syncs 100 and 200, then 0xC0 as two ones (four 600s) and six zeros
	// (twelve 300s). Just the top 3 bits of 0xFF are played, as six 600s. The pause of 5 ms at
	// 3500 T-states per ms gives 17500.
	std::vector<dword> turbo{ 1000, 1000, 100, 200, 600, 600, 600, 600, 300, 300, 300, 300, 300, 300, 300,
		300, 300, 300, 300, 300, 600, 600, 600, 600, 600, 600, 17500 };
	EXPECT_EQ(turbo, Pulses(image, turbo_start, turbo_start + dword(turbo.size())));
	// The closing pulse follows a last pulse shorter than 100 ms.
	EXPECT_EQ(turbo_start + turbo.size() + 1, image.Size());
	// 350000 T-states are 100 ms at 3500 per ms.
	EXPECT_EQ(350000u, image.Pulse(image.Size() - 1));
}

TEST(TzxImage, PauseZeroStopsTheTapeWithoutAClosingPulse)
{
	const Bytes f = TzxFile({ TzxStandard(1, kData), TzxPause(0), TzxStandard(1, kData), TzxPause(0) });
	eTapeImage image;
	ASSERT_TRUE(ParseTzx(image, f.data(), f.size()));
	EXPECT_EQ(std::vector<std::string>({ "data block, 2 bytes, crc ok", "stop the tape", "data block, 2 bytes, crc ok",
		"stop the tape" }), Texts(image));
	// Pilot, syncs, 64 data pulses and one pulse for the 1 ms pause: 3287 in total.
	const dword block = 3220 + 2 + 64 + 1;
	EXPECT_EQ(block, image.Block(1).start);
	// A pause of 0 makes two pulses, 1 ms of ordinary length and then the marker. The entry starts
	// at the first of them, so the next data block begins at block + 2.
	EXPECT_EQ(std::vector<dword>({ 3500, eTapeImage::STOP_MARKER }), Pulses(image, block, block + 2));
	EXPECT_EQ(block + 2, image.Block(2).start);
	// Both halves of the tape have the same size, which leaves no room for a pulse after the last
	// marker.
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
	// The three tone pulses lie before the first entry and belong to none, so the first entry of a
	// tape need not start at pulse 0.
	EXPECT_EQ(3u, image.Block(0).start);
}

TEST(TzxImage, ALoopAroundAToneAfterADataBlock)
{
	// The loop start carries its count of 3 and the loop end is a bare id byte. The tone inside is
	// played three times in all, not once plus three repeats: 3 * 100 = 300 pulses.
	const Bytes f = TzxFile({ TzxStandard(0, kData), TzxWord(0x24, 3), TzxTone(777, 100), Bytes{ 0x25 } });
	eTapeImage image;
	ASSERT_TRUE(ParseTzx(image, f.data(), f.size()));
	// The repeats add pulses but no entries: one "set of pulses" stands for all 300.
	EXPECT_EQ(std::vector<std::string>({ "data block, 2 bytes, crc ok", "set of pulses" }), Texts(image));
	const dword start = image.Block(1).start;
	// The range stops one short of the end to leave out the closing pulse, which the next line
	// counts as the 301st.
	EXPECT_EQ(std::vector<dword>(300, 777), Pulses(image, start, image.Size() - 1));
	EXPECT_EQ(start + 301, image.Size());
}

TEST(TzxImage, LoopsWithoutRepetitionsOrStart)
{
	// The + 1 is the closing pulse. A count of 0 or 1 plays the body once, and a loop end with no
	// open loop does nothing: with a count of 2 the first end brings 4 pulses to 8 and the second
	// leaves them there. The empty loop leaves the stream empty, and an empty stream gets no
	// closing pulse.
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
	// The tone, the pulse list and the pure data come one after another and share one entry. A
	// tone after a group name or a text joins that entry instead of making its own. The second
	// data block ends this, so the last tone gets a new "set of pulses". The group end 0x22 makes
	// no entry.
	const Bytes f = TzxFile({ TzxStandard(0, kData), TzxTone(10, 2), TzxPulses({ 20, 30 }),
		TzxPureData(40, 50, 8, 0, { 0x80 }), TzxNamed(0x21, "loader"), TzxTone(10, 1), Bytes{ 0x22 },
		TzxNamed(0x30, "note"), TzxTone(10, 1), TzxStandard(0, kData), TzxTone(10, 1) });
	eTapeImage image;
	ASSERT_TRUE(ParseTzx(image, f.data(), f.size()));
	EXPECT_EQ(std::vector<std::string>({ "data block, 2 bytes, crc ok", "set of pulses", "loader", "note",
		"data block, 2 bytes, crc ok", "set of pulses" }), Texts(image));
	const dword start = image.Block(1).start;
	// The tone gives 10, 10 and the list 20, 30. The pure data byte 0x80 is a one (50, 50)
	// followed by seven zeros (fourteen 40s), with no pilot, sync or pause around them.
	std::vector<dword> expected{ 10, 10, 20, 30, 50, 50 };
	expected.insert(expected.end(), 14, 40);
	EXPECT_EQ(expected, Pulses(image, start, image.Block(2).start));
}

TEST(TzxImage, UnfollowedBlocksAreMarkedUnsupported)
{
	Bytes select{ 0x28 };
	// A count of 2, then for each choice a 16-bit offset with the low byte first, a text length
	// and the text. The texts are joined with " / " in the entry and the offsets do not appear
	// there.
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
	// Nine blocks make eight entries: the last one, 0x5A, is stepped over without a text. The
	// custom block's 16-character name keeps its padding, so seven spaces stand before the mark.
	const Bytes f = TzxFile({ TzxWord(0x23, 5), call, Bytes{ 0x27 }, select, stop48, emulation, snapshot,
		TzxCustom("Other info      ", { 1, 2 }), Bytes{ 0x5A, 'X', 'T', 'a', 'p', 'e', '!', 0x1A, 1, 20 } });
	eTapeImage image;
	ASSERT_TRUE(ParseTzx(image, f.data(), f.size()));
	EXPECT_EQ(std::vector<std::string>({ "* jump [UNSUPPORTED]", "* call [UNSUPPORTED]", "* return [UNSUPPORTED]",
		"* choice: one / two [UNSUPPORTED]", "* stop if 48K [UNSUPPORTED]", "* emulation info [UNSUPPORTED]",
		"* snapshot [UNSUPPORTED]", "* custom info: Other info       [UNSUPPORTED]" }), Texts(image));
	// None of these blocks plays anything, and a tape without pulses gets no closing pulse either.
	EXPECT_EQ(0u, image.Size());
}

TEST(TzxImage, MessageLinesAndDashPadding)
{
	// A carriage return ends a line, so the one after "second" opens no further entry, while two
	// in a row keep the blank line between "a" and "b". An empty message still gets its heading
	// and closing rule.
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
	// Id 9 has no name of its own and falls back to "info". The empty string with id 1 still makes
	// an entry, so the strings and the lines between the rules match one to one.
	const Bytes f = TzxFile({ TzxArchive({ { 0, "Game" }, { 3, "1984" }, { 8, "Here" }, { 255, "Fine" },
		{ 9, "odd" }, { 1, "" } }) });
	eTapeImage image;
	ASSERT_TRUE(ParseTzx(image, f.data(), f.size()));
	EXPECT_EQ(std::vector<std::string>({ Dashes("- ARCHIVE INFO "), "Title: Game", "Year: 1984", "Origin: Here",
		"Comment: Fine", "info: odd", "Publisher: ", Dashes("-") }), Texts(image));
}

TEST(TzxImage, HardwareEntriesNameRelationTypeAndId)
{
	// The first block lists no hardware and makes no entries, not even a heading. The second lists
	// six items of three bytes: type, id and relation. For example 1, 5, 1 reads as external
	// storage, TR-DOS, "uses".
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
	// Lengths and counts are single bytes placed before what they describe: the description, the
	// number of trainers, then each trainer's name and number of POKEs.
	Bytes pokes{ 5, 'C', 'h', 'e', 'a', 't' };
	pokes.push_back(2);                                   // trainers
	Put(pokes, { 5, 'L', 'i', 'v', 'e', 's', 2 });      // name, two POKEs
	// A POKE takes five bytes: flags, a 16-bit address with the low byte first, the value and a
	// last byte that does not reach the text. 0x10, 0x27 is 0x2710, or 10000.
	Put(pokes, { 0x08, 0x10, 0x27, 99, 3 });             // no page: 10000,99
	// 0x13 is the bit 0x10, which prints "nn" for the value, plus 3 in the low bits for the page.
	// Bit 0x08 is clear, so the page is printed; that is also why flags of 0 print "(page 0)"
	// further down.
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
	// The line starts low, so the high first sample is already a change and closes a pulse of one
	// sample, 10. The changes at samples 4, 8 and 9 then close 40, 40 and 10. The time left after
	// the last change is written even when it is 0. The 2 ms pause adds 7000, which is short
	// enough to need the closing 350000.
	EXPECT_EQ(std::vector<dword>({ 10, 40, 40, 10, 0, 7000, 350000 }), Pulses(image));
}

TEST(TzxImage, ADirectRecordingLevelHeldPast32BitsStaysTheLongestPulse)
{
	// 65544 low samples of 65535 T-states: about 20 minutes without a change.
	// Wrapped, the sum would be a short pulse or even the stop marker.
	const Bytes f = TzxFile({ TzxDirect(65535, 0, 8, Bytes(8193, 0x00)), TzxDirect(65535, 0, 8, Bytes(8192, 0x00)) });
	eTapeImage image;
	ASSERT_TRUE(ParseTzx(image, f.data(), f.size()));
	// The first block lasts 65544 * 65535 = 4295426040 T-states, more than 32 bits hold, and is
	// capped one below the stop marker. The second, 65536 * 65535 = 4294901760, still fits and
	// stays exact. The blocks stay two pulses although both are low throughout.
	EXPECT_EQ(std::vector<dword>({ 0xFFFFFFFEu, 65536u * 65535u }), Pulses(image));
}

TEST(TzxImage, LongTextsAreCut)
{
	const std::string long_text(255, 'n');
	// An empty description, one trainer with an empty name and 60 POKEs.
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
	// Entry 0 is the text, 1 to 3 the message, 4 the jump and 5 the POKEs heading. The empty
	// description and the empty name still take 6 and 7, which puts the POKE line at 8. Uncut it
	// would have 5 + 60 * 10 = 605 characters.
	const std::string pokes_text = image.Block(8).text;
	EXPECT_EQ(279u, pokes_text.size());
	EXPECT_EQ("POKE 10000,99; 10000,99; ", pokes_text.substr(0, 25));
}

TEST(TzxImage, AnUnknownBlockEndsTheTapeAfterWhatCameBefore)
{
	// The id 0x16 is not one the parser can step over, so the data block behind it is lost
	// although it is intact.
	Bytes f = TzxFile({ TzxStandard(0, kData), TzxWord(0x23, 1), Bytes{ 0x16, 1, 2, 3 }, TzxStandard(0, kData) });
	eTapeImage image;
	EXPECT_FALSE(ParseTzx(image, f.data(), f.size()));
	// The closing steps still run: unsupported mark, closing pulse, durations.
	EXPECT_EQ(std::vector<std::string>({ "data block, 2 bytes, crc ok", "* jump [UNSUPPORTED]" }), Texts(image));
	// The data block has no pause here, so the 1 is the closing pulse.
	EXPECT_EQ(3220u + 2 + 64 + 1, image.Size());
	EXPECT_EQ(350000u, image.Pulse(image.Size() - 1));
	// The jump plays nothing itself. Its entry starts at the end of the data, so the closing pulse
	// added afterwards counts as its duration.
	EXPECT_EQ(350000u, image.Block(1).duration);
}

TEST(TzxImage, BlocksCutShortFailWithoutReadingPastTheData)
{
	// The two tone pulses show what survives a failure. A tone at the start makes no entry, so any
	// entry found later must come from the cut block.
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
		{ "generalized data", TzxGeneralized({ 0, 1, { { 0, { 9 } } }, { { 0, 2 } }, 2, { { 0, { 1, 1 } }, { 0, { 2, 2 } } },
			8, { 0x5A } }) },
		{ "signal level", Bytes{ 0x2B, 1, 0, 0, 0, 1 } },
	};
	for(const auto& c : cases)
	{
		Bytes whole = head;
		Put(whole, c.block);
		eTapeImage check;
		// The uncut block has to parse first, or a mistake in the block itself would pass for a
		// detected cut.
		ASSERT_TRUE(ParseTzx(check, whole.data(), whole.size())) << c.what;
		// An exactly sized copy puts the end of the data right where the cut is.
		const Bytes cut(whole.begin(), whole.end() - 1);
		const std::unique_ptr<byte[]> exact = Exact(cut);
		eTapeImage image;
		EXPECT_FALSE(ParseTzx(image, exact.get(), cut.size())) << c.what;
		EXPECT_EQ(0u, image.BlockCount()) << c.what;
		// Two tone pulses and the closing one: a cut block leaves neither an entry nor part of its
		// pulses behind.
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
		// The data block makes the first entry, so blocks - 1 return bytes bring the total to
		// c.blocks.
		f.resize(f.size() + c.blocks - 1, 0x27);
		eTapeImage image;
		EXPECT_EQ(c.ok, ParseTzx(image, f.data(), f.size())) << c.what;
		// Both cases end with a full table. Going one past the bound fails the parse but keeps the
		// entries made so far.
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
	// Seven bytes: the count 2, then id 0, length 4 and "name". Nothing is left for the second
	// string, so the list ends there and the parse goes on at the next block.
	const Bytes body{ 2, 0, 4, 'n', 'a', 'm', 'e' };
	Put16(archive, dword(body.size()));
	Put(archive, body);
	// The block length 5 covers the count, the offset, the text length and "a". The text claims 9
	// bytes where 1 is left, so it is dropped whole and the entry shows an empty choice.
	Bytes select{ 0x28, 5, 0, 1, 0, 0, 9, 'a' };   // a choice text running past its block
	const Bytes f = TzxFile({ archive, select, TzxStandard(0, kData) });
	eTapeImage image;
	ASSERT_TRUE(ParseTzx(image, f.data(), f.size()));
	EXPECT_EQ(std::vector<std::string>({ Dashes("- ARCHIVE INFO "), "Title: name", Dashes("-"),
		"* choice:  [UNSUPPORTED]", "data block, 2 bytes, crc ok" }), Texts(image));
}

// ---- Generalized data (0x19) and signal level (0x2B) ----

TEST(TzxGeneralizedData, TheRomHeaderOfTheFormatsOwnExamplePlaysAsAStandardBlock)
{
	const Bytes header = RomBlock(0, HeaderPayload(3, "JPSP", 0x1B00, 0x4000, 0x8000));
	// In order: the pause in ms, the most pulses in a pilot symbol, the pilot symbols (flags,
	// pulses), the runs (symbol, repeats), then the same two parts for the data symbols, the
	// number of data symbols and their packed bits. The 19 bytes of the header give 152 symbols of
	// one bit.
	eTzxGeneralized g{ 1000, 2, { { 0, { 2168 } }, { 0, { 667, 735 } } }, { { 0, 8063 }, { 1, 1 } },
		2, { { 0, { 855, 855 } }, { 0, { 1710, 1710 } } }, dword(8 * header.size()), header };
	const Bytes f = TzxFile({ TzxGeneralized(g) });
	// The block length of the example: 59 bytes after the length field.
	ASSERT_EQ(1u + 4 + 59, f.size() - 10);
	eTapeImage image;
	ASSERT_TRUE(ParseTzx(image, f.data(), f.size()));
	char text[eTapeImage::TEXT_SIZE];
	DescribeDataBlock(header.data(), dword(header.size()), text);
	// With one-bit symbols the data reads as plain bytes, so the entry gets the same text as a
	// standard block holding them.
	EXPECT_EQ(std::vector<std::string>({ text }), Texts(image));
	std::vector<dword> expected(8063, 2168);
	expected.push_back(667);
	expected.push_back(735);
	for(byte v : header)
		for(int b = 7; b >= 0; --b)
		{
			expected.push_back((v >> b) & 1 ? 1710 : 855);
			expected.push_back((v >> b) & 1 ? 1710 : 855);
		}
	// The pause of 1000 ms is longer than 100 ms, so no closing pulse follows.
	expected.push_back(3500000);
	EXPECT_EQ(expected, Pulses(image));
}

TEST(TzxGeneralizedData, ThePolarityOfEachSymbolsFirstPulse)
{
	// After two pulses the line is low (the tape starts low, each pulse is an edge).
	struct { byte flags; std::vector<std::pair<byte, word>> prle; std::vector<dword> pulses; } cases[] = {
		// 0: an edge, as every other block's pulses.
		{ 0, { { 0, 3 }, { 1, 2 } }, { 11, 12, 100, 100, 100, 200, 300, 200, 300 } },
		// 1: no edge, the first pulse lengthens the one before, every time.
		{ 1, { { 0, 3 }, { 1, 2 } }, { 11, 12, 100, 100, 300, 500, 300 } },
		// 2: low. After an odd count of pulses the line is high: an edge, and
		// each symbol of two pulses leaves it high again.
		{ 2, { { 0, 3 }, { 1, 2 } }, { 11, 12, 100, 100, 100, 200, 300, 200, 300 } },
		// 2 after an even count: already low, no edge; then high: an edge.
		{ 2, { { 0, 2 }, { 1, 2 } }, { 11, 12, 100, 300, 300, 200, 300 } },
		// 3: high. After an odd count: already high; then low: an edge.
		{ 3, { { 0, 3 }, { 1, 2 } }, { 11, 12, 100, 100, 300, 300, 200, 300 } },
		{ 3, { { 0, 2 }, { 1, 2 } }, { 11, 12, 100, 100, 200, 300, 200, 300 } },
	};
	for(const auto& c : cases)
	{
		// Symbol 0 is an ordinary pulse of 100 and symbol 1 is 200, 300 with the flags under test;
		// no data part follows. With flags 1 after three 100s, the first 200 joins the last 100 to
		// make 300, and the second joins the 300 before it to make 500.
		eTzxGeneralized g{ 0, 2, { { 0, { 100 } }, { c.flags, { 200, 300 } } }, c.prle, 0, {}, 0, {} };
		const Bytes f = TzxFile({ TzxPulses({ 11, 12 }), TzxGeneralized(g) });
		eTapeImage image;
		ASSERT_TRUE(ParseTzx(image, f.data(), f.size())) << int(c.flags);
		std::vector<dword> pulses = c.pulses;
		pulses.push_back(350000);
		EXPECT_EQ(pulses, Pulses(image)) << int(c.flags) << " after " << c.prle[0].second;
	}
}

TEST(TzxGeneralizedData, AFirstPulseWithoutAnEdgeAtTheStartOfTheTape)
{
	// Nothing to lengthen: a pulse of 0 T-states turns the level first.
	eTzxGeneralized g{ 0, 1, { { 1, { 100 } }, { 0, { 50 } } }, { { 0, 1 }, { 1, 2 } }, 0, {}, 0, {} };
	const Bytes f = TzxFile({ TzxGeneralized(g) });
	eTapeImage image;
	ASSERT_TRUE(ParseTzx(image, f.data(), f.size()));
	// The leading 0 is a real pulse: it turns the line without taking time, and the 100 follows as
	// a pulse of its own.
	EXPECT_EQ(std::vector<dword>({ 0, 100, 50, 50, 350000 }), Pulses(image));
}

TEST(TzxGeneralizedData, DataSymbolsOfEveryWidthAreReadMostSignificantBitFirst)
{
	struct { const char* what; dword alphabet; dword totd; Bytes stream; std::vector<dword> symbols; } cases[] = {
		// 3 symbols: 2 bits each, crossing the byte boundary.
		{ "three symbols", 3, 6, { 0x18, 0x40 }, { 0, 1, 2, 0, 1, 0 } },
		{ "five symbols", 5, 5, { 0x05, 0x38 }, { 0, 1, 2, 3, 4 } },
		// One symbol takes no bits and no bytes.
		{ "one symbol", 1, 4, {}, { 0, 0, 0, 0 } },
		// 256 symbols, written as 0: a byte each.
		{ "256 symbols", 256, 3, { 0xFF, 0x00, 0x80 }, { 255, 0, 128 } },
	};
	for(const auto& c : cases)
	{
		std::vector<eTzxSymbol> table;
		// Symbol i is a single pulse of 10 + i, so each pulse tells which symbol was read.
		for(dword i = 0; i < c.alphabet; ++i)
			table.push_back({ 0, { word(10 + i) } });
		// A symbol takes as many bits as the highest index needs. Five symbols need 3: 0x05, 0x38
		// is 000 001 010 011 100 and one spare bit, which gives 0 to 4, with symbol 2 split across
		// the two bytes.
		eTzxGeneralized g{ 0, 0, {}, {}, 1, table, c.totd, c.stream };
		const Bytes f = TzxFile({ TzxGeneralized(g) });
		const auto exact = Exact(f);
		eTapeImage image;
		ASSERT_TRUE(ParseTzx(image, exact.get(), f.size())) << c.what;
		std::vector<dword> pulses;
		for(dword s : c.symbols)
			pulses.push_back(10 + s);
		pulses.push_back(350000);
		EXPECT_EQ(pulses, Pulses(image)) << c.what;
		// None of these alphabets has two symbols, so the stream is not described as a block of
		// bytes and the entry gives the symbol count instead.
		EXPECT_EQ(std::vector<std::string>({ "generalized data, " + std::to_string(c.totd) + " symbols" }), Texts(image))
			<< c.what;
	}
}

TEST(TzxGeneralizedData, SymbolsEndAtTheirFirstZeroAndAnEmptySymbolTakesNoTime)
{
	// Symbol 0 holds 30 then padding; symbol 1 is empty: an edge of no length.
	eTzxGeneralized g{ 0, 3, { { 0, { 30, 0, 99 } }, { 0, {} } }, { { 0, 2 }, { 1, 1 }, { 0, 1 } }, 0, {}, 0, {} };
	const Bytes f = TzxFile({ TzxGeneralized(g) });
	eTapeImage image;
	ASSERT_TRUE(ParseTzx(image, f.data(), f.size()));
	// The 99 behind the zero is not played. The empty symbol still adds its pulse of 0, so the
	// line turns there.
	EXPECT_EQ(std::vector<dword>({ 30, 30, 0, 30, 350000 }), Pulses(image));
}

TEST(TzxGeneralizedData, DamagedBlocksConvertToNothing)
{
	// Two bits per data symbol: 0x24 is 00 10 01 00, symbols 0, 2, 1, 0. The unequal pulse lengths
	// make it visible which symbol was played where.
	const eTzxGeneralized good{ 0, 1, { { 0, { 9 } }, { 0, { 8 } } }, { { 0, 2 }, { 1, 1 } }, 2,
		{ { 0, { 1, 1 } }, { 0, { 2, 2 } }, { 0, { 3 } } }, 4, { 0x24 } };
	// Changes the length field and the real size together, so the block still ends where it says
	// and the next one is found. What is wrong is just the sum of its parts. The low 16 bits of
	// the length are enough for a block this small.
	auto with_length = [&](int delta) {
		Bytes b = TzxGeneralized(good);
		const dword n = dword(b[1] | (b[2] << 8)) + dword(delta);
		b[1] = byte(n);
		b[2] = byte(n >> 8);
		if(delta > 0)
			b.resize(b.size() + dword(delta), 0);
		else
			b.resize(b.size() - dword(-delta));
		return b;
	};
	eTzxGeneralized bad_pilot = good;
	bad_pilot.prle[1].first = 2;
	eTzxGeneralized bad_data = good;
	bad_data.stream = { 0x2C };      // symbols 0, 2, 3: 3 is outside the alphabet of 3
	eTzxGeneralized huge = good;
	huge.prle.assign(2000, { 0, 0xFFFF });   // 131 million pulses
	// The fixed fields take 14 bytes, one more than this block has.
	Bytes tiny{ 0x19, 13, 0, 0, 0 };
	tiny.resize(tiny.size() + 13, 0);
	struct { const char* what; Bytes block; } cases[] = {
		{ "a byte more than its parts", with_length(1) },
		{ "a byte less than its parts", with_length(-1) },
		{ "pilot symbol outside the alphabet", TzxGeneralized(bad_pilot) },
		{ "data symbol outside the alphabet", TzxGeneralized(bad_data) },
		{ "more pulses than a tape holds", TzxGeneralized(huge) },
		{ "shorter than its fixed fields", tiny },
	};
	{
		// The unchanged block must convert, or the failures below would prove nothing about the
		// damage.
		const Bytes f = TzxFile({ TzxGeneralized(good) });
		eTapeImage image;
		ASSERT_TRUE(ParseTzx(image, f.data(), f.size()));
		EXPECT_EQ(std::vector<dword>({ 9, 9, 8, 1, 1, 3, 2, 2, 1, 1, 350000 }), Pulses(image));
	}
	for(const auto& c : cases)
	{
		const Bytes f = TzxFile({ TzxTone(100, 2), c.block, TzxTone(200, 2) });
		const auto exact = Exact(f);
		eTapeImage image;
		EXPECT_FALSE(ParseTzx(image, exact.get(), f.size())) << c.what;
		EXPECT_EQ(0u, image.BlockCount()) << c.what;
		// In the case of the bad data symbol the pilot runs before it are valid, yet no 9 or 8
		// remains: a block is taken whole or not at all. The tone behind it is not reached either.
		EXPECT_EQ(std::vector<dword>({ 100, 100, 350000 }), Pulses(image)) << c.what;
	}
}

TEST(TzxGeneralizedData, SignalLevelTurnsTheLineOnlyWhenItDiffers)
{
	// Without pulses the line is low, and one pulse leaves it high. A wanted level that differs
	// adds a pulse of 0, as with 1 on an empty tape or 0 after the 7; a level that already holds
	// adds nothing.
	struct { Bytes before; byte level; std::vector<dword> pulses; } cases[] = {
		{ {}, 0, { 50, 350000 } },
		{ {}, 1, { 0, 50, 350000 } },
		{ TzxPulses({ 7 }), 1, { 7, 50, 350000 } },
		{ TzxPulses({ 7 }), 0, { 7, 0, 50, 350000 } },
	};
	for(const auto& c : cases)
	{
		Bytes f = TzxFile({});
		Put(f, c.before);
		// The id, a 32-bit length of 1 with the low byte first, and the level.
		Put(f, Bytes{ 0x2B, 1, 0, 0, 0, c.level });
		Put(f, TzxPulses({ 50 }));
		eTapeImage image;
		ASSERT_TRUE(ParseTzx(image, f.data(), f.size())) << int(c.level);
		EXPECT_EQ(c.pulses, Pulses(image)) << int(c.level);
	}
}

}//namespace
