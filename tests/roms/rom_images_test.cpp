// Where each ROM page comes from: the built-in set, the user's "roms"
// folder, the distribution's Pentagon set, and images of the wrong size.
#include "core/roms/rom_images.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

std::vector<byte> ReadWhole(const std::string& path)
{
	std::vector<byte> data;
	FILE* f = fopen(path.c_str(), "rb");
	if(!f)
		return data;
	byte buf[4096];
	size_t n;
	while((n = fread(buf, 1, sizeof(buf), f)) > 0)
		data.insert(data.end(), buf, buf + n);
	fclose(f);
	return data;
}

void WriteFilled(const std::string& path, size_t size, byte fill)
{
	std::vector<byte> data(size, fill);
	FILE* f = fopen(path.c_str(), "wb");
	ASSERT_TRUE(f);
	if(size)
	{
		ASSERT_EQ(fwrite(data.data(), 1, size, f), size);
	}
	fclose(f);
}

// A fresh folder under the system's temporary directory, removed afterwards.
class eTempDir
{
public:
	eTempDir()
	{
		char pattern[] = "/tmp/vantor-roms-XXXXXX";
		path = mkdtemp(pattern);
	}
	~eTempDir()
	{
		std::string command = "rm -rf '" + path + "'";
		if(system(command.c_str()) != 0)
			fprintf(stderr, "could not remove %s\n", path.c_str());
	}
	std::string path;
};

bool Filled(const byte* page, byte fill)
{
	for(int i = 0; i < ROM_PAGE_SIZE; ++i)
		if(page[i] != fill)
			return false;
	return true;
}

}//namespace

TEST(RomImages, BuiltInEditorAndBasicAreTheOpenSeImages)
{
	const char* files[2] = { "/usr/share/spectrum-roms/opense-stub.rom", "/usr/share/spectrum-roms/opense.rom" };
	for(int page = 0; page < 2; ++page)
	{
		std::vector<byte> file = ReadWhole(files[page]);
		if(file.empty())
			GTEST_SKIP() << files[page] << " is not installed";
		ASSERT_EQ(file.size(), size_t(ROM_PAGE_SIZE));
		EXPECT_EQ(0, memcmp(BuiltInRomImage(page), file.data(), ROM_PAGE_SIZE)) << "page " << page;
	}
}

TEST(RomImages, BuiltInServiceAndDiskPagesAreTheAssembledSources)
{
	const char* bins[2] = { VANTOR_BINARY_DIR "/core/roms/service.bin", VANTOR_BINARY_DIR "/core/roms/dos.bin" };
	for(int i = 0; i < 2; ++i)
	{
		std::vector<byte> bin = ReadWhole(bins[i]);
		ASSERT_EQ(bin.size(), size_t(ROM_PAGE_SIZE)) << bins[i];
		EXPECT_EQ(0, memcmp(BuiltInRomImage(2 + i), bin.data(), ROM_PAGE_SIZE)) << bins[i];
	}
}

// The addresses other software jumps to must hold what it expects.
TEST(RomImages, BuiltInPagesHaveTheirEntryPoints)
{
	const byte* service = BuiltInRomImage(2);
	const byte* dos = BuiltInRomImage(3);
	const byte kDi = 0xF3, kJp = 0xC3, kRet = 0xC9;
	struct { const byte* page; int address; byte opcode; } cases[] = {
		{ service, 0x0000, kDi },
		{ dos, 0x0000, kDi },      // cold start: boots drive A
		{ dos, 0x3D00, kJp },      // enter the disk system
		{ dos, 0x3D03, kJp },      // command after REM
		{ dos, 0x3D13, kJp },      // function call
		{ dos, 0x3D21, kJp },      // initialise
		{ dos, 0x3D2F, kRet },     // return through the ROM
		{ dos, 0x2A53, 0xED },     // OUT (C),A
		{ dos, 0x2A54, 0x79 },
		{ dos, 0x2A55, kRet },
		{ dos, 0x1FF3, 0xD3 },     // OUT (0xFF),A
		{ dos, 0x1FF4, 0xFF },
		{ dos, 0x1FF5, kRet },
		{ dos, 0x2FC3, 0xD3 },     // OUT (0x1F),A: a command
		{ dos, 0x2FC4, 0x1F },
	};
	for(const auto& c : cases)
		EXPECT_EQ(c.page[c.address], c.opcode) << "address " << std::hex << c.address;
}

TEST(RomImages, WithoutOverridesEveryPageIsBuiltIn)
{
	eTempDir empty;
	static byte page[ROM_PAGE_SIZE];
	for(int p = 0; p < ROM_PAGES; ++p)
	{
		EXPECT_EQ(LoadRomImage(p, page, empty.path.c_str(), empty.path.c_str()), ROM_BUILT_IN);
		EXPECT_EQ(0, memcmp(page, BuiltInRomImage(p), ROM_PAGE_SIZE));
	}
}

TEST(RomImages, UserFolderReplacesEachPageByName)
{
	eTempDir user;
	const char* names[ROM_PAGES] = { "128.rom", "48.rom", "service.rom", "trdos.rom" };
	for(int p = 0; p < ROM_PAGES; ++p)
		WriteFilled(user.path + "/" + names[p], ROM_PAGE_SIZE, byte(0x10 + p));
	static byte page[ROM_PAGE_SIZE];
	for(int p = 0; p < ROM_PAGES; ++p)
	{
		EXPECT_EQ(LoadRomImage(p, page, user.path.c_str(), nullptr), ROM_USER_FOLDER);
		EXPECT_TRUE(Filled(page, byte(0x10 + p))) << "page " << p;
	}
}

TEST(RomImages, SystemSetReplacesEditorBasicAndDiskButNotService)
{
	eTempDir system_dir;
	WriteFilled(system_dir.path + "/128p-0.rom", ROM_PAGE_SIZE, 0x20);
	WriteFilled(system_dir.path + "/128p-1.rom", ROM_PAGE_SIZE, 0x21);
	WriteFilled(system_dir.path + "/trdos.rom", ROM_PAGE_SIZE, 0x23);
	// Nothing in the set is the service ROM, even under its user name.
	WriteFilled(system_dir.path + "/service.rom", ROM_PAGE_SIZE, 0x22);
	struct { int page; eRomSource source; byte fill; } cases[] = {
		{ 0, ROM_SYSTEM_SET, 0x20 },
		{ 1, ROM_SYSTEM_SET, 0x21 },
		{ 2, ROM_BUILT_IN, 0 },
		{ 3, ROM_SYSTEM_SET, 0x23 },
	};
	static byte page[ROM_PAGE_SIZE];
	for(const auto& c : cases)
	{
		EXPECT_EQ(LoadRomImage(c.page, page, nullptr, system_dir.path.c_str()), c.source) << "page " << c.page;
		if(c.source == ROM_BUILT_IN)
			EXPECT_EQ(0, memcmp(page, BuiltInRomImage(c.page), ROM_PAGE_SIZE));
		else
			EXPECT_TRUE(Filled(page, c.fill)) << "page " << c.page;
	}
}

TEST(RomImages, UserFolderComesBeforeSystemSet)
{
	eTempDir user, system_dir;
	WriteFilled(user.path + "/48.rom", ROM_PAGE_SIZE, 0x31);
	WriteFilled(system_dir.path + "/128p-1.rom", ROM_PAGE_SIZE, 0x41);
	static byte page[ROM_PAGE_SIZE];
	EXPECT_EQ(LoadRomImage(1, page, user.path.c_str(), system_dir.path.c_str()), ROM_USER_FOLDER);
	EXPECT_TRUE(Filled(page, 0x31));
}

// A wrong-sized image is skipped as if absent, and the page that was there
// before is not half overwritten.
TEST(RomImages, WrongSizeIsIgnored)
{
	const size_t sizes[] = { 0, 1, ROM_PAGE_SIZE - 1, ROM_PAGE_SIZE + 1, 2 * ROM_PAGE_SIZE };
	for(size_t size : sizes)
	{
		eTempDir user, system_dir;
		WriteFilled(user.path + "/trdos.rom", size, 0x55);
		WriteFilled(system_dir.path + "/trdos.rom", ROM_PAGE_SIZE, 0x66);
		static byte page[ROM_PAGE_SIZE];
		EXPECT_EQ(LoadRomImage(3, page, user.path.c_str(), system_dir.path.c_str()), ROM_SYSTEM_SET) << size;
		EXPECT_TRUE(Filled(page, 0x66)) << size;
		WriteFilled(system_dir.path + "/trdos.rom", size, 0x77);
		EXPECT_EQ(LoadRomImage(3, page, user.path.c_str(), system_dir.path.c_str()), ROM_BUILT_IN) << size;
		EXPECT_EQ(0, memcmp(page, BuiltInRomImage(3), ROM_PAGE_SIZE)) << size;
	}
}

// The plain call looks in "roms" under the working directory.
TEST(RomImages, RomsFolderOfTheWorkingDirectory)
{
	eTempDir work;
	char old_dir[1024];
	ASSERT_TRUE(getcwd(old_dir, sizeof(old_dir)));
	ASSERT_EQ(0, system(("mkdir '" + work.path + "/roms'").c_str()));
	WriteFilled(work.path + "/roms/service.rom", ROM_PAGE_SIZE, 0x99);
	ASSERT_EQ(0, chdir(work.path.c_str()));
	static byte page[ROM_PAGE_SIZE];
	eRomSource service = LoadRomImage(2, page);
	bool filled = Filled(page, 0x99);
	eRomSource dos = LoadRomImage(3, page);
	bool dos_unchanged = dos != ROM_USER_FOLDER;
	ASSERT_EQ(0, chdir(old_dir));
	EXPECT_EQ(service, ROM_USER_FOLDER);
	EXPECT_TRUE(filled);
	EXPECT_TRUE(dos_unchanged);
}

// A front end that names another user folder (a frontend's system folder) is
// searched instead of "roms"; clearing it brings "roms" back.
TEST(RomImages, UserFolderNamedByTheFrontEnd)
{
	eTempDir system_dir;
	WriteFilled(system_dir.path + "/48.rom", ROM_PAGE_SIZE, 0x5A);
	static byte page[ROM_PAGE_SIZE];
	SetUserRomDir(system_dir.path.c_str());
	const eRomSource named = LoadRomImage(1, page);
	const bool filled = Filled(page, 0x5A);
	SetUserRomDir(nullptr);
	const eRomSource restored = LoadRomImage(1, page);
	EXPECT_EQ(ROM_USER_FOLDER, named);
	EXPECT_TRUE(filled);
	EXPECT_NE(ROM_USER_FOLDER, restored);
}

// A FIFO or a device under a ROM's name would block the start for ever or
// act on the device: it is passed over like a missing file.
TEST(RomImages, SpecialFilesInTheUserFolderArePassedOver)
{
	eTempDir user;
	ASSERT_EQ(mkfifo((user.path + "/48.rom").c_str(), 0644), 0);
	ASSERT_EQ(symlink("/dev/zero", (user.path + "/128.rom").c_str()), 0);
	static byte page[ROM_PAGE_SIZE];
	alarm(10);  // a blocking open fails the test instead of hanging it
	EXPECT_EQ(LoadRomImage(1, page, user.path.c_str(), nullptr), ROM_BUILT_IN);
	EXPECT_EQ(LoadRomImage(0, page, user.path.c_str(), nullptr), ROM_BUILT_IN);
	alarm(0);
	EXPECT_EQ(0, memcmp(page, BuiltInRomImage(0), ROM_PAGE_SIZE));
}
