// Third-party edge-case tape files open without harm, with the blocks and texts the format rules give.
#include "tape/tape.h"

#include "machine/dazuzo.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::string kDir = std::string(VANTOR_SOURCE_DIR) + "/../shared/peers/tape-samples/";

// The file in a heap block of exactly its size, or empty when missing.
bool Load(const std::string& name, std::unique_ptr<byte[]>& data, size_t& size)
{
	FILE* f = fopen((kDir + name).c_str(), "rb");
	if(!f)
		return false;
	std::vector<byte> bytes;
	int c;
	while((c = fgetc(f)) != EOF)
		bytes.push_back(byte(c));
	fclose(f);
	size = bytes.size();
	data.reset(new byte[size ? size : 1]);
	std::copy(bytes.begin(), bytes.end(), data.get());
	return true;
}

struct eSample
{
	const char* file;
	bool ok;
	std::vector<std::string> texts;   // empty strings: any text
	int pulses;                       // -1: not checked
};

std::string Dashes(std::string text)
{
	text.resize(279, '-');
	return text;
}

TEST(PeerTapeSamples, OpenWithTheBlocksTheFormatGives)
{
	const eSample samples[] = {
		{ "standard-tap.tap", true, { "Program: \"Test\" 32768,12, crc ok", "data block, 12 bytes, crc ok" },
			8064 + 2 + 19 * 16 + 1 + 3220 + 2 + 14 * 16 + 1 },
		// A length of 0 at the very start: nothing before it to keep.
		{ "invalid-warajevo-blockoffset.tap", false, {}, 0 },
		{ "jump.tzx", true, { "* jump [UNSUPPORTED]", "set of pulses" }, 2 * 678 + 1 },
		{ "loop.tzx", true, {}, 0 },
		{ "loop2.tzx", true, {}, 2 * 185 + 1 },
		{ "loopend.tzx", true, {}, 0 },
		// Four samples of ten T-states in the last byte after two full bytes.
		{ "raw-data-block.tzx", true, { "direct recording" }, 8 + 1 },
		{ "empty-drb.tzx", true, { "direct recording" }, 1 + 1 },
		{ "trailing-pause-block.tzx", true, { "data block, 0 bytes, crc bad", "pause 1000 ms" }, 3220 + 2 + 16 + 1 },
		{ "turbo-zeropilot.tzx", true, { "data block, 0 bytes, crc ok" }, 3 },
		// Only one of the two announced strings fits the block's length.
		{ "invalid-archiveinfo.tzx", true, { Dashes("- ARCHIVE INFO "), "Title: Test string", Dashes("-") }, 0 },
		{ "invalid-custominfo.tzx", false, {}, 0 },
		{ "invalid-hardwareinfo.tzx", false, {}, 0 },
		// Generalized data whose data stream (2^30 symbols) runs past the block: nothing converted.
		{ "invalid-gdb.tzx", false, {}, 0 },
		// Signal level high at the start: a pulse of 0 T-states. Then sixteen one-bits of two
		// pulses each, read as the two bytes 0xFF 0xFF, and the closing pulse.
		{ "no-pilot-gdb.tzx", true, { "data block, 0 bytes, crc ok" }, 1 + 32 + 1 },
		{ "invalid.tzx", false, {}, 0 },
		// Version 2 CSW, Z-RLE with no data: the low start's polarity pulse and the closing pulse.
		{ "empty.csw", true, { "CSW tape image" }, 2 },
	};
	int found = 0;
	for(const eSample& s : samples)
	{
		std::unique_ptr<byte[]> data;
		size_t size = 0;
		if(!Load(s.file, data, size))
			continue;
		++found;
		eDazuzo m;
		eTape* tape = m.Get<eTape>();
		const std::string name = s.file;
		const std::string type = name.substr(name.size() - 3);
		EXPECT_EQ(s.ok, tape->OpenImage(type.c_str(), data.get(), size)) << name;
		const eTapeImage& image = tape->Image();
		ASSERT_EQ(s.texts.size(), image.BlockCount()) << name;
		for(size_t i = 0; i < s.texts.size(); ++i)
			EXPECT_EQ(s.texts[i], image.Block(dword(i)).text) << name << " entry " << i;
		if(s.pulses >= 0)
		{
			EXPECT_EQ(dword(s.pulses), image.Size()) << name;
		}
	}
	if(!found)
		GTEST_SKIP() << "no tape samples in " << kDir;
}

// The complete sample's archive block states 18 bytes where its strings need
// 19: its second string does not fit and is dropped, and as the block length
// decides where the next block starts, parsing ends on the last letter of
// that string, read as an unknown block ID.
TEST(PeerTapeSamples, CompleteTzxUpToItsShortArchiveBlock)
{
	std::unique_ptr<byte[]> data;
	size_t size = 0;
	if(!Load("complete-tzx.tzx", data, size))
		GTEST_SKIP() << "no tape samples in " << kDir;
	eDazuzo m;
	eTape* tape = m.Get<eTape>();
	EXPECT_FALSE(tape->OpenImage("tzx", data.get(), size));
	const eTapeImage& image = tape->Image();
	const std::vector<std::string> texts{
		"#AA block, 0 bytes, crc bad",
		"#00 block, 2 bytes, crc bad",
		"set of pulses",
		"pause 618 ms",
		"Group Start",
		"* jump [UNSUPPORTED]",
		"set of pulses",
		"* stop if 48K [UNSUPPORTED]",
		"Comment here",
		Dashes("- MESSAGE BLOCK "),
		"A message",
		Dashes("-"),
		Dashes("- ARCHIVE INFO "),
		"Title: Full title",
		Dashes("-"),
	};
	ASSERT_EQ(texts.size(), image.BlockCount());
	for(size_t i = 0; i < texts.size(); ++i)
		EXPECT_EQ(texts[i], image.Block(dword(i)).text) << "entry " << i;
	dword sum = 0;
	for(dword i = 0; i < image.BlockCount(); ++i)
		sum += image.Block(i).duration;
	dword total = 0;
	for(dword i = image.Block(0).start; i < image.Size(); ++i)
		total += image.Pulse(i);
	EXPECT_EQ(total, sum);
}

}//namespace
