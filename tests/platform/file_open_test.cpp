// Protects opening and saving by file type: extension rules, whole-file reads, the walk through zip archives, refused saves and the last-file record.
#include "machine/dazuzo.h"
#include "platform/dazuzo_handler.h"
#include "platform/file_type.h"
#include "platform/platform_options.h"
#include "tape/tape.h"
#include "tests/platform/quiet_session.h"
#include "tests/platform/snapshot_builder.h"
#include "tests/platform/tape_builder.h"
#include "tests/platform/test_files.h"
#include "tests/platform/zip_builder.h"
#include "z80/z80.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

namespace
{

using namespace xPlatform;
using xTestFiles::Bytes;

// A type of this test's own: accepts content starting with "OK" and keeps a
// record of everything it was offered.
class eProbeType : public eFileType
{
public:
	// Records the content before judging it, so refused and empty content is counted too. The
	// bytes are copied by length, which keeps zero bytes and does not depend on how long the
	// caller's buffer lives. With fewer than two bytes, the size test stops before p[1] is read.
	bool Open(const void* data, size_t size) override
	{
		const char* p = static_cast<const char*>(data);
		offered.emplace_back(p, p + size);
		return size >= 2 && p[0] == 'O' && p[1] == 'K';
	}
	const char* Extension() const override { return "tst"; }
	// One string for each call of Open, in order. probe is a global object, so the record outlasts
	// a test and SetUp has to clear it.
	std::vector<std::string> offered;
} probe;

class FileOpen : public ::testing::Test
{
protected:
	void SetUp() override
	{
		h->Session(xTestHandler::QuietSession(nullptr));
		h->OnInit();
		probe.offered.clear();
		// A known value that no test opens, so a later LastFile shows whether a call recorded its
		// name.
		SetLastFile("/");
	}
	void TearDown() override { h->OnDone(); }
	std::string Write(const std::string& name, const std::vector<unsigned char>& data)
	{
		const std::string path = dir / name;
		EXPECT_TRUE(xTestFiles::WriteFile(path, data));
		return path;
	}
	std::string Zip(const std::string& name, const std::vector<xTestFiles::eZipEntry>& entries,
	                int level = Z_DEFAULT_COMPRESSION)
	{
		const std::string path = dir / name;
		EXPECT_TRUE(xTestFiles::WriteZip(path, entries, level));
		return path;
	}
	eDazuzo* M() { return h->Machine(); }

	eDazuzoHandler* h = DazuzoHandler();
	xTestFiles::eTempDir dir;
};

TEST(FileExtension, LastDotOfTheFileNameLowered)
{
	struct Case { std::string name; bool fits; const char* extension; };
	const Case cases[] = {
		{ "game.Z80", true, "z80" },
		{ "GAME.TAP.ZIP", true, "zip" },
		{ "/dir.v1/file", true, "file" },
		{ "C:\\dir.v1\\file.TZX", true, "tzx" },
		{ "sna", true, "sna" },
		{ "/games/sna", true, "sna" },
		{ "/games/", true, "" },
		{ "name.", true, "" },
		{ "x.Z8O", true, "z8o" },
		{ "x.\xC4Z", true, "\xC4z" },
		{ "x." + std::string(1023, 'A'), true, nullptr },
		{ "x." + std::string(1024, 'A'), false, "" },
		{ std::string(2000, 'A'), false, "" },
	};
	for(const Case& c : cases)
	{
		char extension[EXTENSION_BUFFER];
		ASSERT_EQ(FileExtension(c.name.c_str(), extension), c.fits) << c.name.substr(0, 20);
		if(c.extension)
		{
			EXPECT_STREQ(extension, c.extension);
		}
		else
		{
			EXPECT_EQ(std::string(extension), std::string(1023, 'a'));
		}
	}
}

// None of these files is created: the answer comes from the name alone. a.Z8O ends in the letter
// O, not a zero, and /games.tap/readme has its dot in the folder.
TEST_F(FileOpen, OpenableNames)
{
	struct Case { const char* name; bool openable; };
	const Case cases[] = {
		{ "a.z80", true }, { "a.Z80", true }, { "a.Z8O", false }, { "a.sna", true }, { "sna", true },
		{ "a.trd", true }, { "a.SCL", true }, { "a.tap", true }, { "a.csw", true }, { "a.tzx", true },
		{ "a.zip", true }, { "empty.ZIP", true }, { "a.png", false }, { "a.txt", false }, { "a.", false },
		{ "readme", false }, { "a.tap.bak", false }, { "/games.tap/readme", false }, { "/games/sna", true },
	};
	for(const Case& c : cases)
		EXPECT_EQ(h->IsOpenableFile(c.name), c.openable) << c.name;
	EXPECT_STREQ(LastFile(), "/") << "asking does not record the name";
	const std::string overlong = "a." + std::string(5000, 'z');
	EXPECT_FALSE(h->IsOpenableFile(overlong.c_str()));
	EXPECT_FALSE(h->IsOpenableFile(nullptr));
}

TEST_F(FileOpen, SnapshotExtensionsAnyCase)
{
	const std::vector<unsigned char> z80 = xTestFiles::Z80v1(xTestFiles::ParkedRam(), xTestFiles::PARK_ADDRESS, 1);
	struct Case { const char* name; bool opens; };
	const Case cases[] = { { "game.Z80", true }, { "game.z80", true }, { "game.Z8O", false } };
	for(const Case& c : cases)
	{
		// A marker value: a snapshot that loads moves pc to PARK_ADDRESS, a refused one must leave
		// 0x1111 in place. The three names get the same bytes, so only the extension decides.
		M()->CPU()->pc = 0x1111;
		EXPECT_EQ(h->OnOpenFile(Write(c.name, z80).c_str()), c.opens) << c.name;
		EXPECT_EQ(M()->CPU()->pc, c.opens ? xTestFiles::PARK_ADDRESS : 0x1111) << c.name;
		EXPECT_EQ(LastFile(), dir / c.name);
	}
}

TEST_F(FileOpen, NameWithoutDotIsItsOwnExtension)
{
	const std::string path = Write("sna", xTestFiles::Sna48(xTestFiles::ParkedRam(), 2));
	EXPECT_TRUE(h->OnOpenFile(path.c_str()));
	EXPECT_EQ(M()->CPU()->pc, xTestFiles::PARK_ADDRESS);
}

TEST_F(FileOpen, PlainFileFailuresAreReportedAndRecorded)
{
	ASSERT_EQ(mkdir((dir / "folder.tap").c_str(), 0755), 0);
	// Building this list also writes some of the files. notes.txt and shot.png hold content the
	// probe would accept, so their refusal comes from the extension. The last name is not created;
	// its 1100 letters are too long for the extension buffer.
	const std::string cases[] = {
		dir / "missing.tap",
		dir / "folder.tap",
		Write("notes.txt", Bytes("OK")),
		Write("shot.png", Bytes("OK")),
		Write("empty.tst", {}),
		dir / ("x." + std::string(1100, 'y')),
	};
	for(const std::string& name : cases)
	{
		EXPECT_FALSE(h->OnOpenFile(name.c_str())) << name.substr(0, 60);
		EXPECT_EQ(LastFile(), name);
	}
	ASSERT_EQ(probe.offered.size(), 1u) << "only the empty probe file reached a type";
	EXPECT_EQ(probe.offered[0], "");
	EXPECT_FALSE(h->OnOpenFile(nullptr));
}

// A FIFO would block the program for ever, a device act on it or be read
// without end: only regular files are opened, as files or as archives.
TEST_F(FileOpen, OnlyRegularFilesAreOpened)
{
	ASSERT_EQ(mkfifo((dir / "pipe.tap").c_str(), 0644), 0);
	ASSERT_EQ(mkfifo((dir / "pipe.zip").c_str(), 0644), 0);
	// The target decides, not the link: /dev/zero would be read without end. The rule has to hold
	// for archives as well as plain files, hence the .zip twins.
	ASSERT_EQ(symlink("/dev/zero", (dir / "zero.tst").c_str()), 0);
	ASSERT_EQ(symlink("/dev/zero", (dir / "zero.zip").c_str()), 0);
	ASSERT_EQ(mkdir((dir / "folder.zip").c_str(), 0755), 0);
	alarm(10);  // a blocking open fails the test instead of hanging it
	for(const char* name : { "pipe.tap", "pipe.zip", "zero.tst", "zero.zip", "folder.zip" })
	{
		EXPECT_FALSE(h->OnOpenFile((dir / name).c_str())) << name;
		EXPECT_STREQ(h->OpenFailure(), "not a regular file") << name;
	}
	// Cancels the timer; left running, its signal would end the test program during a later test.
	alarm(0);
	EXPECT_TRUE(probe.offered.empty());
	// A link to a regular file is that file.
	Write("real.tst", Bytes("OK real"));
	ASSERT_EQ(symlink("real.tst", (dir / "link.tst").c_str()), 0);
	EXPECT_TRUE(h->OnOpenFile((dir / "link.tst").c_str()));
	// The success has to clear the text left by the failures above.
	EXPECT_STREQ(h->OpenFailure(), "");
}

TEST_F(FileOpen, WholeFileReachesItsType)
{
	// The content grows to 70002 bytes, more than 16 bits can count. As 7 is odd, i * 7 runs
	// through all 256 byte values, so a read that stops at a zero or alters line ends changes the
	// content and is caught.
	std::string content = "OK";
	for(int i = 0; i < 70000; ++i)
		content.push_back(char(i * 7));
	EXPECT_TRUE(h->OnOpenFile(Write("big.TST", Bytes(content)).c_str()));
	ASSERT_EQ(probe.offered.size(), 1u);
	EXPECT_EQ(probe.offered[0], content);
}

TEST_F(FileOpen, ZipOpensTheFirstAcceptedEntry)
{
	struct Case
	{
		const char* what;
		std::vector<xTestFiles::eZipEntry> entries;
		bool opens;
		// What the probe must have been given, in order. The list ends at the accepted entry:
		// after "OK two", later.tst is not offered. Entries with other extensions or overlong
		// names do not appear in it.
		std::vector<std::string> offered;
	};
	const std::string long_name = std::string(1100, 'n') + ".tst";
	// 1023 characters and the terminator fill the 1024-byte name buffer exactly.
	const std::string longest_name = std::string(1019, 'n') + ".tst";
	// 1020 and 4 make 1024 characters, which leaves no byte for the terminator; the entry is
	// passed over and the walk goes on to c.tst.
	const std::string one_too_long = std::string(1020, 'n') + ".tst";
	const Case cases[] = {
		{ "text, then a probe", { { "readme.txt", Bytes("OK text") }, { "a.tst", Bytes("OK one") } }, true, { "OK one" } },
		{ "rejected, then accepted",
		  { { "bad.tst", Bytes("no") }, { "good.TST", Bytes("OK two") }, { "later.tst", Bytes("OK three") } },
		  true,
		  { "no", "OK two" } },
		{ "all rejected", { { "a.tst", Bytes("x") }, { "b.tst", Bytes("y") } }, false, { "x", "y" } },
		{ "no known type", { { "a.txt", Bytes("OK") }, { "b", Bytes("OK") } }, false, {} },
		{ "name too long for the buffer", { { long_name, Bytes("OK long") }, { "c.tst", Bytes("OK c") } }, true, { "OK c" } },
		{ "name one byte past the buffer", { { one_too_long, Bytes("OK long") }, { "c.tst", Bytes("OK c") } }, true, { "OK c" } },
		{ "longest name the buffer holds", { { longest_name, Bytes("OK longest") } }, true, { "OK longest" } },
		{ "in a folder", { { "games/", {} }, { "games/d.tst", Bytes("OK d") } }, true, { "OK d" } },
		{ "empty entry", { { "e.tst", {} }, { "f.tst", Bytes("OK f") } }, true, { "", "OK f" } },
		{ "empty archive", {}, false, {} },
	};
	for(const Case& c : cases)
	{
		probe.offered.clear();
		const std::string path = Zip("case.zip", c.entries);
		EXPECT_EQ(h->OnOpenFile(path.c_str()), c.opens) << c.what;
		EXPECT_EQ(probe.offered, c.offered) << c.what;
		// The archive's path is recorded, not the entry's name. The archive also stays openable by
		// name when nothing in it was accepted.
		EXPECT_EQ(LastFile(), path);
		EXPECT_TRUE(h->IsOpenableFile(path.c_str()));
		remove(path.c_str());
	}
}

TEST_F(FileOpen, NestedZipIsSkipped)
{
	// The inner archive holds content the probe would accept, so an empty record shows that it was
	// not walked. In both.zip the entry after it is still reached.
	const std::string inner = Zip("inner.zip", { { "a.tst", Bytes("OK inner") } });
	std::vector<unsigned char> inner_bytes;
	ASSERT_TRUE(xTestFiles::ReadFile(inner, &inner_bytes));
	const std::string outer = Zip("outer.zip", { { "inner.zip", inner_bytes } });
	EXPECT_FALSE(h->OnOpenFile(outer.c_str()));
	EXPECT_TRUE(probe.offered.empty());
	const std::string both = Zip("both.zip", { { "inner.zip", inner_bytes }, { "b.tst", Bytes("OK outer") } });
	EXPECT_TRUE(h->OnOpenFile(both.c_str()));
	EXPECT_EQ(probe.offered, std::vector<std::string>{ "OK outer" });
}

TEST_F(FileOpen, DamagedArchivesFailCleanly)
{
	const std::string good = Zip("good.zip", { { "a.tst", Bytes("OK " + std::string(3000, 'p')) } });
	std::vector<unsigned char> bytes;
	ASSERT_TRUE(xTestFiles::ReadFile(good, &bytes));
	std::vector<unsigned char> corrupt = bytes;
	// The offset counts on a 30-byte local header and the 5-byte name a.tst, 35 bytes in all,
	// before the data. A longer entry name would move the data and could put the changed byte
	// outside it.
	corrupt[40] ^= 0x55;  // inside the deflated data
	std::vector<unsigned char> truncated(bytes.begin(), bytes.begin() + bytes.size() / 2);
	const std::string cases[] = {
		Write("text.zip", Bytes("this is not an archive")),
		Write("empty-file.zip", {}),
		Write("corrupt.zip", corrupt),
		Write("truncated.zip", truncated),
		dir / "missing.zip",
	};
	for(const std::string& path : cases)
	{
		probe.offered.clear();
		EXPECT_FALSE(h->OnOpenFile(path.c_str())) << path;
		// Nothing may be offered, not even the part of corrupt.zip that inflates before the damage
		// shows.
		EXPECT_TRUE(probe.offered.empty()) << path;
	}
}

// A directory listing one large entry many times, or many large entries,
// inflated each again: minutes for a few hundred records.
TEST_F(FileOpen, ZipOpenInflatesEachEntryOnceAndBoundsTheTotal)
{
	// The largest entry a type takes, refused by the probe after inflating.
	const std::vector<unsigned char> large(MAX_FILE_SIZE, 'N');
	const std::string once = Zip("once.zip", { { "big.tst", large } }, Z_BEST_SPEED);
	std::vector<unsigned char> bytes;
	ASSERT_TRUE(xTestFiles::ReadFile(once, &bytes));
	// 65535 is the most a zip's 16-bit entry count can state. The copies point at the same data,
	// so the probe must see it once.
	const std::vector<unsigned char> repeated = xTestFiles::RepeatFirstRecord(bytes, 65535);
	ASSERT_FALSE(repeated.empty());
	const std::string path = Write("repeated.zip", repeated);
	EXPECT_FALSE(h->OnOpenFile(path.c_str()));
	ASSERT_EQ(probe.offered.size(), 1u);
	EXPECT_EQ(probe.offered[0].size(), size_t(MAX_FILE_SIZE));
	// Distinct large entries: the first two fit the bound, then the walk ends
	// even though a good entry follows.
	probe.offered.clear();
	const std::string many = Zip("many.zip", { { "1.tst", large }, { "2.tst", large }, { "3.tst", large },
	                                           { "ok.tst", Bytes("OK") } }, Z_BEST_SPEED);
	// The third large entry would pass the bound on inflated bytes. The walk stops there instead
	// of skipping it, so ok.tst is not tried.
	EXPECT_FALSE(h->OnOpenFile(many.c_str()));
	EXPECT_EQ(probe.offered.size(), 2u);
	// The walk looks at 4096 records: a good entry listed after 4095 copies
	// of a refused one is reached, one after 4096 copies is not.
	const std::string small = Zip("small.zip", { { "no.tst", Bytes("NO") }, { "ok.tst", Bytes("OK") } });
	ASSERT_TRUE(xTestFiles::ReadFile(small, &bytes));
	// With 4095 copies ok.tst is record 4096, the last one looked at; with 4096 copies it is
	// record 4097. The copied entry is offered once, so the probe sees two contents in the first
	// case and one in the second.
	for(const unsigned times : { 4095u, 4096u })
	{
		probe.offered.clear();
		const std::vector<unsigned char> copies = xTestFiles::RepeatFirstRecord(bytes, times);
		ASSERT_FALSE(copies.empty());
		EXPECT_EQ(h->OnOpenFile(Write("copies.zip", copies).c_str()), times == 4095u) << times;
		EXPECT_EQ(probe.offered.size(), times == 4095u ? 2u : 1u) << times;
	}
	// Small entries after one large one are still reached.
	probe.offered.clear();
	const std::string mixed = Zip("mixed.zip", { { "1.tst", large }, { "ok.tst", Bytes("OK") } }, Z_BEST_SPEED);
	EXPECT_TRUE(h->OnOpenFile(mixed.c_str()));
	EXPECT_EQ(probe.offered.size(), 2u);
}

TEST_F(FileOpen, ZipWithATextFileThenATapeLoadsTheTape)
{
	const std::string path = Zip("game.zip", { { "readme.txt", Bytes("hello") },
	                                           { "game.tap", xTestFiles::BorderProgramTap(3) } });
	EXPECT_TRUE(h->OnOpenFile(path.c_str()));
	EXPECT_TRUE(M()->Get<eTape>()->IsInserted());
}

TEST_F(FileOpen, ZipWithARejectedTapeThenAGoodOne)
{
	// A TAP block whose length runs past the end of the image.
	const std::vector<unsigned char> broken = { 0x40, 0x00, 0xFF, 0x01 };
	const std::string path = Zip("two.zip", { { "broken.tap", broken }, { "good.tap", xTestFiles::BorderProgramTap(3) } });
	// A separate tape, so the machine's own is not touched. It proves the precondition: the block
	// claims 0x0040, or 64, bytes and only 2 follow. If the reader took it, broken.tap would be
	// inserted and the step on to good.tap would go untested.
	eTape probe_tape(M()->Clock());
	probe_tape.Init();
	ASSERT_FALSE(probe_tape.OpenImage("tap", broken.data(), broken.size())) << "the tape reader takes the broken image";
	EXPECT_TRUE(h->OnOpenFile(path.c_str()));
	EXPECT_TRUE(M()->Get<eTape>()->IsInserted());
}

TEST_F(FileOpen, SavingByType)
{
	const std::string trd = dir / "disk.trd";
	EXPECT_FALSE(h->OnSaveFile(trd.c_str()));
	EXPECT_EQ(LastFile(), trd);
	EXPECT_FALSE(xTestFiles::Exists(trd));

	const std::string sna = dir / "state.sna";
	EXPECT_TRUE(h->OnSaveFile(sna.c_str()));
	EXPECT_EQ(LastFile(), sna);
	std::vector<unsigned char> saved;
	ASSERT_TRUE(xTestFiles::ReadFile(sna, &saved));
	EXPECT_GE(saved.size(), size_t(xTestFiles::SNA_HEADER + xTestFiles::RAM_48K));

	// .z80, .tap and .zip can be opened but not saved, and noext counts as its own extension. A
	// refusal still records the name and must leave no file behind.
	for(const char* refused : { "x.z80", "x.tap", "x.zip", "x.txt", "noext" })
	{
		const std::string path = dir / refused;
		EXPECT_FALSE(h->OnSaveFile(path.c_str())) << refused;
		EXPECT_EQ(LastFile(), path);
		EXPECT_FALSE(xTestFiles::Exists(path)) << refused;
	}
	EXPECT_FALSE(h->OnSaveFile((dir / "no/such/dir/x.sna").c_str()));
	EXPECT_FALSE(h->OnSaveFile(nullptr));
}

}//namespace
