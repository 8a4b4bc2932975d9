// Protects the state file: what is packed unpacks to the same bytes, and a
// damaged, truncated, oversized or foreign file is refused whole.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "machine/state_file.h"

namespace
{
using namespace xStateFile;

// Builds a contents block of three sections, one of them empty, which the tests pack, unpack and
// search by tag. The damage cases overwrite one field or byte of a good packed file, or change its
// length, and expect a refusal with nothing handed back. The disk test works in a temporary folder
// of its own.
eBytes Contents()
{
	eBytes c;
	eBytes machine(3000);
	for(size_t i = 0; i < machine.size(); ++i)
		machine[i] = byte(i * i);
	AddSection(c, Tag("MACH"), 1, machine.data(), machine.size());
	const char info[] = "info";
	AddSection(c, Tag("INFO"), 2, info, 4);
	AddSection(c, Tag("NONE"), 1, nullptr, 0);
	return c;
}

void Put32(eBytes& b, size_t at, dword v)
{
	// Low byte first, whatever the byte order of the host.
	for(int i = 0; i < 4; ++i)
		b[at + i] = byte(v >> (8 * i));
}

TEST(StateFile, PackedContentsUnpackAndSectionsAreFound)
{
	const eBytes c = Contents();
	eBytes file, back;
	ASSERT_TRUE(Pack(c, file));
	// The machine section repeats every 128 bytes, since byte(i * i) does, so it has to pack
	// smaller.
	EXPECT_LT(file.size(), c.size());
	ASSERT_TRUE(Unpack(file.data(), file.size(), back));
	EXPECT_EQ(back, c);
	const byte* p;
	size_t n;
	word v;
	ASSERT_TRUE(FindSection(back, Tag("INFO"), &p, &n, &v));
	EXPECT_EQ(n, 4u);
	EXPECT_EQ(v, 2);
	EXPECT_EQ(0, memcmp(p, "info", 4));
	ASSERT_TRUE(FindSection(back, Tag("MACH"), &p, &n));
	EXPECT_EQ(n, 3000u);
	EXPECT_EQ(p[7], byte(49));
	// An empty section is still found, with length 0, unlike a missing one.
	ASSERT_TRUE(FindSection(back, Tag("NONE"), &p, &n));
	EXPECT_EQ(n, 0u);
	EXPECT_FALSE(FindSection(back, Tag("SHOT"), &p, &n));
	// A section length past the end is damage, not a section.
	eBytes cut(back.begin(), back.end() - 1);
	EXPECT_FALSE(FindSection(cut, Tag("NONE"), &p, &n));
}

TEST(StateFile, DamagedFilesAreRefused)
{
	eBytes file, back;
	ASSERT_TRUE(Pack(Contents(), file));
	struct eCase
	{
		const char* what;
		size_t at;
		dword value;   // written as 32 bits at `at`, or one byte flipped when ~0
	};
	const eCase cases[] = {
		{ "magic", 0, ~0u },
		{ "version", 8, ~0u },
		{ "reserved", 10, ~0u },
		{ "unpacked size one less", 12, dword(Contents().size() - 1) },
		{ "unpacked size one more", 12, dword(Contents().size() + 1) },
		{ "unpacked size over the limit", 12, dword(MAX_CONTENTS + 1) },
		{ "crc", 16, ~0u },
		{ "packed size", 20, dword(file.size() - HEADER_SIZE - 1) },
		{ "stream start", HEADER_SIZE, ~0u },
		{ "stream middle", HEADER_SIZE + 40, ~0u },
		{ "stream end", file.size() - 1, ~0u },
	};
	for(const eCase& c : cases)
	{
		eBytes bad = file;
		// The exclusive or always changes the byte, whatever it held.
		if(c.value == ~0u)
			bad[c.at] ^= 0x41;
		else
			Put32(bad, c.at, c.value);
		EXPECT_FALSE(Unpack(bad.data(), bad.size(), back)) << c.what;
		// A refusal must not hand out the part unpacked before the damage was met.
		EXPECT_TRUE(back.empty()) << c.what;
	}
	for(size_t n = 0; n < file.size(); n += 7)
		EXPECT_FALSE(Unpack(file.data(), n, back)) << n;
	eBytes longer = file;
	// Even one byte after the stream is refused, so the length has to match exactly.
	longer.push_back(0);
	EXPECT_FALSE(Unpack(longer.data(), longer.size(), back));
}

TEST(StateFile, WriteReplacesAndReadHonoursItsLimit)
{
	// A writable array, because mkdtemp puts the chosen name in place of the X's.
	char dir[] = "/tmp/vantor_state_file_XXXXXX";
	ASSERT_TRUE(mkdtemp(dir));
	const std::string path = std::string(dir) + "/slot.vst";
	// The second file is shorter, so leftovers of the first would show.
	const eBytes one(100, 1), two(50, 2);
	ASSERT_TRUE(WriteFile(path.c_str(), one));
	ASSERT_TRUE(WriteFile(path.c_str(), two));
	eBytes back;
	ASSERT_TRUE(ReadFile(path.c_str(), back, 1000));
	EXPECT_EQ(back, two);
	// One byte below the file's size; the earlier contents of back must be cleared too.
	EXPECT_FALSE(ReadFile(path.c_str(), back, 49));
	EXPECT_TRUE(back.empty());
	EXPECT_FALSE(ReadFile((std::string(dir) + "/none").c_str(), back, 1000));
	// A folder that is not there: the write fails and leaves nothing.
	EXPECT_FALSE(WriteFile((std::string(dir) + "/no/slot.vst").c_str(), one));
	unlink(path.c_str());
	rmdir(dir);
}
}
