// Protects disk write-back: a sector a program writes through the disk
// controller reaches the image file when the program quits or the disk goes,
// in the image's own format where it may be written, else as a TRD beside it
// under a new name; nothing the player did not choose is ever overwritten.
#include "disk/floppy_drive.h"
#include "disk/wd1793.h"
#include "machine/dazuzo.h"
#include "options/option.h"
#include "platform/dazuzo_handler.h"
#include "platform/disk_write_back.h"
#include "platform/platform_options.h"
#include "platform/status.h"
#include "tests/disk/beta_ports.h"
#include "tests/disk/z80_asm.h"
#include "tests/platform/quiet_session.h"
#include "tests/platform/test_files.h"
#include "tests/platform/zip_builder.h"
#include "z80/z80.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>

namespace
{
using namespace xPlatform;
typedef std::vector<unsigned char> eBytes;

enum { SECTOR_BYTES = 256, WRITTEN_SECTOR = 16, SECTORS = 2560 };

// A TR-DOS disk with one 2-sector file "data" on logical sectors 16 and 17.
eFloppyDrive& DiskWithAFile(eFloppyDrive& d)
{
	d.NewTrdosDisk();
	byte header[14] = { 'd', 'a', 't', 'a', ' ', ' ', ' ', ' ', 'C', 0, 0, 0, 2, 2 };
	byte data[2 * SECTOR_BYTES];
	memset(data, 0x11, sizeof(data));
	EXPECT_TRUE(d.AddFile(header, data));
	return d;
}

eBytes Trd()
{
	eFloppyDrive d;
	std::vector<byte> image;
	EXPECT_TRUE(DiskWithAFile(d).SaveTrd(image));
	return eBytes(image.begin(), image.end());
}

eBytes Scl()
{
	eFloppyDrive d;
	std::vector<byte> image;
	EXPECT_TRUE(DiskWithAFile(d).SaveScl(image));
	return eBytes(image.begin(), image.end());
}

// Logical sector 16 (cylinder 0, side 1, sector 1) of an image as a drive reads it.
eBytes SectorOf(const eBytes& image, const char* type)
{
	eFloppyDrive d;
	if(!d.Open(type, image.data(), image.size()))
		return eBytes();
	byte s[SECTOR_BYTES];
	if(!d.ReadSector(0, 1, 1, s))
		return eBytes();
	return eBytes(s, s + SECTOR_BYTES);
}

const eBytes kWritten(SECTOR_BYTES, 0xA5);

// A program in the TR-DOS ROM page that writes 256 bytes of A5 to cylinder
// 0, side 1, sector 1 (or another sector of cylinder 0) through the
// controller's ports, as a game's save routine does, then halts.
void RunWriteProgram(eDazuzo& m, int side = 1, int sector = 1)
{
	using namespace beta;
	rig::Asm a(0x0100);
	a.Di();
	a.Out(SYSTEM, side ? SIDE_1 : SIDE_0);
	a.Out(STATUS, 0x00);
	a.Label("restore");
	a.InA(SYSTEM);
	a.AndN(0x80);
	a.JrZ("restore");
	a.Out(beta::SECTOR, byte(sector));
	a.Out(STATUS, 0xA0);
	a.LdHL(0x8000);
	a.Label("write");
	a.InA(SYSTEM);
	a.AndN(0xC0);
	a.JrZ("write");
	a.JpM("done");
	a.LdC(DATA);
	a.Outi();
	a.Jp("write");
	a.Label("done");
	a.Halt();
	ASSERT_TRUE(a.Resolve());
	memcpy(m.Memory()->Get(eMemory::P_ROM_DOS) + a.org, a.Code().data(), a.Code().size());
	memset(m.Memory()->Get(eMemory::P_RAM0 + 2), 0xA5, SECTOR_BYTES);   // 0x8000
	m.Get<eRom>()->SetPage(eMemory::P_ROM_DOS);
	eZ80& cpu = *m.CPU();
	cpu.pc = a.org;
	cpu.sp = 0x6000;
	cpu.halted = 0;
	for(int f = 0; f < 200 && !cpu.halted; ++f)
		m.Update();
	ASSERT_TRUE(cpu.halted);
	ASSERT_TRUE(m.Get<eWD1793>()->Drive(0).changed);
}

struct DiskWriteBack : ::testing::Test
{
	void SetUp() override
	{
		h->Session(xTestHandler::QuietSession(nullptr));
		h->OnInit();
		Option("drive")->SetValue("A");
		Option("disk write-back")->SetValue("on");
	}
	void TearDown() override
	{
		if(h->Machine())
			h->OnDone();
	}
	static xOptions::eOptionB* Option(const char* name)
	{
		xOptions::eOptionB* o = xOptions::FindOption(name);
		EXPECT_TRUE(o) << name;
		return o;
	}
	// Opens path, lets the program write, quits.
	void WriteAndQuit(const std::string& path)
	{
		ASSERT_TRUE(h->OnOpenFile(path.c_str())) << path;
		RunWriteProgram(*h->Machine());
		h->OnDone();
	}
	std::string Write(const std::string& name, const eBytes& data)
	{
		EXPECT_TRUE(xTestFiles::WriteFile(dir / name, data));
		return dir / name;
	}
	eDazuzoHandler* h = DazuzoHandler();
	xTestFiles::eTempDir dir;
};

TEST_F(DiskWriteBack, TrdIsRewrittenInPlaceAndTheChangeSurvivesARestart)
{
	const std::string path = Write("game.trd", Trd());
	WriteAndQuit(path);
	const eBytes after = xTestFiles::ReadBytes(path);
	EXPECT_EQ(after.size(), size_t(SECTORS * SECTOR_BYTES));
	EXPECT_EQ(SectorOf(after, "trd"), kWritten);
	EXPECT_STREQ(LastStatus().text, "disk A written to game.trd");
	// Started again, the program finds what it saved.
	h->OnInit();
	ASSERT_TRUE(h->OnOpenFile(path.c_str()));
	byte s[SECTOR_BYTES];
	ASSERT_TRUE(h->Machine()->Get<eWD1793>()->Drive(0).ReadSector(0, 1, 1, s));
	EXPECT_EQ(eBytes(s, s + SECTOR_BYTES), kWritten);
	EXPECT_FALSE(xTestFiles::Exists(dir / "game-1.trd"));
}

TEST_F(DiskWriteBack, SclStaysSclWhileItsFilesAreValid)
{
	const std::string path = Write("game.scl", Scl());
	WriteAndQuit(path);
	const eBytes after = xTestFiles::ReadBytes(path);
	ASSERT_GT(after.size(), 8u);
	EXPECT_EQ(0, memcmp(after.data(), "SINCLAIR", 8));
	EXPECT_EQ(SectorOf(after, "scl"), kWritten);
	EXPECT_FALSE(xTestFiles::Exists(dir / "game.trd"));
}

// Overwriting the system sector leaves no TR-DOS file set: the SCL stays as
// it was and the disk goes to a TRD beside it, which then keeps the changes.
TEST_F(DiskWriteBack, SclWithoutAFileSetBecomesATrdBeside)
{
	const eBytes original = Scl();
	const std::string path = Write("game.scl", original);
	ASSERT_TRUE(h->OnOpenFile(path.c_str()));
	RunWriteProgram(*h->Machine(), 0, 9);
	h->OnDone();
	EXPECT_EQ(xTestFiles::ReadBytes(path), original);
	const eBytes trd = xTestFiles::ReadBytes(dir / "game.trd");
	ASSERT_EQ(trd.size(), size_t(SECTORS * SECTOR_BYTES));
	EXPECT_EQ(eBytes(trd.begin() + 8 * SECTOR_BYTES, trd.begin() + 9 * SECTOR_BYTES), kWritten);
	EXPECT_STREQ(LastStatus().text, "disk A written to game.trd");
}

TEST_F(DiskWriteBack, ReadOnlyAndZippedImagesGoToANewTrdBeside)
{
	const eBytes original = Trd();
	const std::string locked = Write("locked.trd", original);
	chmod(locked.c_str(), 0444);
	WriteAndQuit(locked);
	EXPECT_EQ(xTestFiles::ReadBytes(locked), original) << "the read-only file is untouched";
	EXPECT_EQ(SectorOf(xTestFiles::ReadBytes(dir / "locked-1.trd"), "trd"), kWritten);
	EXPECT_STREQ(LastStatus().text, "disk A written to locked-1.trd");

	// From a zip: beside the archive, under the archive's name; a file of
	// that name already there is the player's and stays as it is.
	ASSERT_TRUE(xTestFiles::WriteZip(dir / "pack.zip", { { "inside.trd", Trd() } }));
	const eBytes players = { 'm', 'i', 'n', 'e' };
	Write("pack.trd", players);
	h->OnInit();
	WriteAndQuit(dir / "pack.zip");
	EXPECT_EQ(xTestFiles::ReadBytes(dir / "pack.trd"), players);
	EXPECT_EQ(SectorOf(xTestFiles::ReadBytes(dir / "pack-1.trd"), "trd"), kWritten);
}

TEST_F(DiskWriteBack, ReplacingAndEjectingWriteBackToo)
{
	const std::string first = Write("first.trd", Trd());
	const std::string second = Write("second.trd", Trd());
	ASSERT_TRUE(h->OnOpenFile(first.c_str()));
	RunWriteProgram(*h->Machine());
	ASSERT_TRUE(h->OnOpenFile(second.c_str()));
	EXPECT_EQ(SectorOf(xTestFiles::ReadBytes(first), "trd"), kWritten) << "replaced";
	RunWriteProgram(*h->Machine());
	ASSERT_TRUE(EjectDisk(0));
	EXPECT_EQ(SectorOf(xTestFiles::ReadBytes(second), "trd"), kWritten) << "ejected";
	EXPECT_EQ(h->Machine()->Get<eWD1793>()->Drive(0).disk, nullptr);
	EXPECT_FALSE(EjectDisk(0));
	EXPECT_STREQ(LastStatus().text, "drive A is empty");
}

TEST_F(DiskWriteBack, OffLeavesTheFileAlone)
{
	const eBytes original = Trd();
	const std::string path = Write("game.trd", original);
	Option("disk write-back")->SetValue("off");
	WriteAndQuit(path);
	EXPECT_EQ(xTestFiles::ReadBytes(path), original);
	Option("disk write-back")->SetValue("on");
}
}
