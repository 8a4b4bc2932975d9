// The disk operating system in ROM page 3, run on the whole machine with
// disks built by the project's disk code and read through the WD1793:
// booting, BASIC commands, the function call, the catalogue menu, errors.
#include "tests/roms/disk_builder.h"
#include "tests/roms/machine_rig.h"

#include <gtest/gtest.h>

using namespace xRomTest;

namespace
{

const int kMarkerLimit = 400;      // frames from choosing the disk system
const byte kRedPaper = 0x10, kGreenPaper = 0x20, kBluePaper = 0x08;
const int kRed = 2, kGreen = 4, kBlue = 1;

// Reset, then pick "3 disk" in the service ROM's menu.
void ResetIntoDisk(eDazuzo& m)
{
	m.Reset();
	RunFrames(m, 5);
	Press(m, '3');
}

// Reset into 128K BASIC and wait for its start-up screen.
void ResetIntoBasic(eDazuzo& m)
{
	m.Reset();
	ASSERT_GT(FramesUntil(m, "Nine Tiles", Basic48Font(m), 250), 0);
	RunFrames(m, 5);
}

eBytes LoadAndRun(const std::string& name, const eBytes& load_tail, int address)
{
	return Line(10, DosCommand(Tok(T_LOAD) + Quoted(name) + Tok(T_CODE) + load_tail))
		+ Line(20, Tok(T_RANDOMIZE) + Tok(T_USR) + Number(address));
}

}//namespace

enum eImage { IMAGE_TRD, IMAGE_SCL };

struct eBootCase
{
	const char* name;
	eImage image;
	eBytes program;
	int autostart;
	word code_address;   // where the marker file says it goes
};

void PrintTo(const eBootCase& c, std::ostream* os)
{
	*os << c.name;
}


class DiskBoot : public ::testing::TestWithParam<eBootCase> {};

TEST_P(DiskBoot, BootProgramLoadsAndRunsCode)
{
	const eBootCase& c = GetParam();
	std::vector<eDiskFile> files = {
		BasicFile("boot", c.program, c.autostart),
		CodeFile("marker", c.code_address, MarkerCode(kRedPaper)),
	};
	eBytes image;
	{
		eDazuzo builder;
		ASSERT_TRUE(MakeDisk(builder, files));
		image = c.image == IMAGE_TRD ? TrdImage(builder) : SclImage(files);
	}
	eDazuzo m;
	ASSERT_TRUE(m.Get<eWD1793>()->Open(0, c.image == IMAGE_TRD ? "trd" : "scl", image.data(), image.size()));
	ResetIntoDisk(m);
	EXPECT_GT(FramesUntilPicture(m, kRed, kMarkerLimit), 0) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Images, DiskBoot, ::testing::Values(
	eBootCase{ "TRD, stored address", IMAGE_TRD, LoadAndRun("marker", eBytes(), 32768), 10, 32768 },
	eBootCase{ "SCL, stored address", IMAGE_SCL, LoadAndRun("marker", eBytes(), 32768), 10, 32768 },
	eBootCase{ "SCL, address given", IMAGE_SCL, LoadAndRun("marker", Number(45000), 45000), 10, 32768 },
	eBootCase{ "TRD, address and length given", IMAGE_TRD,
		LoadAndRun("marker", Number(30000) + Text(",") + Number(28), 30000), 10, 32768 },
	eBootCase{ "TRD, no autostart line: runs from the first", IMAGE_TRD,
		LoadAndRun("marker", eBytes(), 32768), 0x8000, 32768 },
	eBootCase{ "SCL, name in another case of keyword", IMAGE_SCL,
		Line(10, DosCommand(Text("load ") + Quoted("marker") + Text(" code")))
			+ Line(20, Tok(T_RANDOMIZE) + Tok(T_USR) + Number(32768)), 10, 32768 }
), [](const ::testing::TestParamInfo<eBootCase>& param) { return "case" + std::to_string(param.index); });

// Machine code calls 0x3D13 to read three sectors across a track boundary
// and write them back elsewhere, also across one.
TEST(DiskFunctions, ReadAndWriteSectorsThroughTheFunctionCall)
{
	const word kBuffer = 0x9000;
	eBytes io = {
		0x21, byte(kBuffer), byte(kBuffer >> 8),   // LD HL,buffer
		0x06, 0x03,                                // LD B,3
		0x16, 40, 0x1E, 14,                        // LD D,40 : LD E,14
		0x0E, 0x05,                                // LD C,5: read
		0xCD, 0x13, 0x3D,
		0x3A, 0xF4, 0x5C, 0x32, 0x00, 0xA0,        // next sector to 0xA000
		0x3A, 0xF5, 0x5C, 0x32, 0x01, 0xA0,        // next track to 0xA001
		0x21, byte(kBuffer), byte(kBuffer >> 8),
		0x06, 0x03,
		0x16, 60, 0x1E, 15,                        // track 60, sector 15
		0x0E, 0x06,                                // write
		0xCD, 0x13, 0x3D,
		0x3A, 0x0F, 0x5D, 0x32, 0x02, 0xA0,        // error code to 0xA002
	};
	eBytes marker = MarkerCode(kGreenPaper);
	io.insert(io.end(), marker.begin(), marker.end());
	eDazuzo m;
	ASSERT_TRUE(MakeDisk(m, { BasicFile("boot", LoadAndRun("io", eBytes(), 32768), 10),
		CodeFile("io", 32768, io) }));
	// Three distinct sectors: logical track 40 sectors 14 and 15, track 41 sector 0.
	eFloppyDrive& d = m.Get<eWD1793>()->Drive(0);
	byte pattern[3][256];
	const int where[3][3] = { { 20, 0, 15 }, { 20, 0, 16 }, { 20, 1, 1 } };
	for(int s = 0; s < 3; ++s)
	{
		for(int i = 0; i < 256; ++i)
			pattern[s][i] = byte(i * 7 + s * 31 + 1);
		ASSERT_TRUE(d.WriteSector(where[s][0], where[s][1], where[s][2], pattern[s]));
	}
	ResetIntoDisk(m);
	ASSERT_GT(FramesUntilPicture(m, kGreen, kMarkerLimit), 0);
	for(int s = 0; s < 3; ++s)
		for(int i = 0; i < 256; ++i)
			ASSERT_EQ(m.Memory()->Read(word(kBuffer + s * 256 + i)), pattern[s][i]) << s << " " << i;
	EXPECT_EQ(m.Memory()->Read(0xA000), 1);    // after track 41 sector 0
	EXPECT_EQ(m.Memory()->Read(0xA001), 41);
	EXPECT_EQ(m.Memory()->Read(0xA002), 0);
	// Written to logical track 60 sector 15 (cylinder 30 side 0, sector 16)
	// and track 61 sectors 0 and 1.
	const int written[3][3] = { { 30, 0, 16 }, { 30, 1, 1 }, { 30, 1, 2 } };
	for(int s = 0; s < 3; ++s)
	{
		byte sector[256];
		ASSERT_TRUE(d.ReadSector(written[s][0], written[s][1], written[s][2], sector));
		EXPECT_EQ(0, memcmp(sector, pattern[s], 256)) << "sector " << s;
	}
}

TEST(DiskCommands, SaveThenLoadCode)
{
	const int kLength = 600;   // two whole sectors and part of a third
	eBytes source(kLength);
	for(int i = 0; i < kLength; ++i)
		source[i] = byte(i * 13 + 5);
	eBytes boot = Line(10, DosCommand(Tok(T_LOAD) + Quoted("src") + Tok(T_CODE)))
		+ Line(20, DosCommand(Tok(T_SAVE) + Quoted("copy") + Tok(T_CODE) + Number(40000) + Text(",") + Number(kLength)))
		+ Line(30, DosCommand(Tok(T_LOAD) + Quoted("copy") + Tok(T_CODE) + Number(50000)))
		+ Line(40, DosCommand(Tok(T_LOAD) + Quoted("marker") + Tok(T_CODE)))
		+ Line(50, Tok(T_RANDOMIZE) + Tok(T_USR) + Number(32768));
	eDazuzo m;
	ASSERT_TRUE(MakeDisk(m, { BasicFile("boot", boot, 10), CodeFile("src", 40000, source),
		CodeFile("marker", 32768, MarkerCode(kBluePaper)) }));
	ResetIntoDisk(m);
	ASSERT_GT(FramesUntilPicture(m, kBlue, kMarkerLimit), 0);
	EXPECT_EQ(ReadFileFromDisk(m, "copy", 'C'), source);
	eBytes loaded;
	for(int i = 0; i < kLength; ++i)
		loaded.push_back(m.Memory()->Read(word(50000 + i)));
	EXPECT_EQ(loaded, source);
	// The byte after the loaded length is left alone.
	EXPECT_EQ(m.Memory()->Read(word(50000 + kLength)), 0);
	// The system sector counts the new file and its three sectors.
	byte system[256];
	ASSERT_TRUE(m.Get<eWD1793>()->Drive(0).ReadSector(0, 0, 9, system));
	EXPECT_EQ(system[0xE4], 4);
	EXPECT_EQ(system[0xE5] | (system[0xE6] << 8), 2544 - 1 - 3 - 1 - 3);
}

TEST(DiskCommands, EraseMarksEveryMatchDeleted)
{
	eBytes boot = Line(10, DosCommand(Tok(T_ERASE) + Quoted("victim") + Tok(T_CODE)))
		+ LoadAndRun("marker", eBytes(), 32768);
	eDazuzo m;
	ASSERT_TRUE(MakeDisk(m, { BasicFile("boot", boot, 10), CodeFile("victim", 40000, eBytes(10, 1)),
		BasicFile("victim", Line(1, Tok(T_STOP)), 1), CodeFile("victim", 41000, eBytes(10, 2)),
		CodeFile("marker", 32768, MarkerCode(kRedPaper)) }));
	ResetIntoDisk(m);
	ASSERT_GT(FramesUntilPicture(m, kRed, kMarkerLimit), 0);
	byte directory[256], system[256];
	ASSERT_TRUE(m.Get<eWD1793>()->Drive(0).ReadSector(0, 0, 1, directory));
	ASSERT_TRUE(m.Get<eWD1793>()->Drive(0).ReadSector(0, 0, 9, system));
	// Entries 1 and 3 were the CODE files of that name; the BASIC one stays.
	EXPECT_EQ(directory[1 * 16], 0x01);
	EXPECT_EQ(directory[2 * 16], 'v');
	EXPECT_EQ(directory[3 * 16], 0x01);
	EXPECT_EQ(directory[4 * 16], 'm');
	EXPECT_EQ(system[0xF4], 2);
	EXPECT_EQ(system[0xE4], 5);
}

struct eMenuCase
{
	const char* name;
	const char* keys;        // pressed once the menu shows
	const char* joystick;
	int colour;              // of the marker that must appear
};

void PrintTo(const eMenuCase& c, std::ostream* os)
{
	*os << c.name;
}


class DiskMenu : public ::testing::TestWithParam<eMenuCase> {};

// Without "boot" the disk system lists drive A and starts the file picked.
TEST_P(DiskMenu, StartsThePickedFile)
{
	const eMenuCase& c = GetParam();
	eDazuzo m;
	ASSERT_TRUE(MakeDisk(m, {
		CodeFile("first", 32768, MarkerCode(kRedPaper)),
		CodeFile("gone", 32768, MarkerCode(kGreenPaper)),
		CodeFile("second", 32768, MarkerCode(kBluePaper)),
		BasicFile("third", LoadAndRun("green", eBytes(), 40000), 10),
		CodeFile("green", 40000, MarkerCode(kGreenPaper)),
	}));
	// A deleted entry is not offered.
	byte directory[256];
	eFloppyDrive& d = m.Get<eWD1793>()->Drive(0);
	ASSERT_TRUE(d.ReadSector(0, 0, 1, directory));
	directory[16] = 0x01;
	ASSERT_TRUE(d.WriteSector(0, 0, 1, directory));
	ResetIntoDisk(m);
	ASSERT_GT(FramesUntil(m, "choose a file", Basic48Font(m), kMarkerLimit), 0);
	RunFrames(m, 10);   // the rest of the list is drawn
	EXPECT_TRUE(PictureHas(m, "first    <C>", Basic48Font(m))) << PictureText(m, Basic48Font(m));
	EXPECT_TRUE(PictureHas(m, "second   <C>", Basic48Font(m)));
	EXPECT_TRUE(PictureHas(m, "third    <B>", Basic48Font(m))) << PictureText(m, Basic48Font(m));
	EXPECT_FALSE(PictureHas(m, "gone", Basic48Font(m)));
	for(const char* k = c.keys; *k; ++k)
		Press(m, *k);
	for(const char* j = c.joystick; *j; ++j)
		Joystick(m, *j);
	EXPECT_GT(FramesUntilPicture(m, c.colour, kMarkerLimit), 0) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Inputs, DiskMenu, ::testing::Values(
	eMenuCase{ "joystick fire on the first", "", "f", kRed },
	eMenuCase{ "joystick down, fire", "", "df", kBlue },
	eMenuCase{ "joystick up stays on the first", "", "uf", kRed },
	eMenuCase{ "cursor 6 twice and ENTER: a BASIC program", "66e", "", kGreen },
	eMenuCase{ "cursor 8 jumps to the last, 7 twice back to the second", "877", "f", kBlue },
	eMenuCase{ "joystick right jumps to the last", "", "rf", kGreen }
), [](const ::testing::TestParamInfo<eMenuCase>& param) { return "case" + std::to_string(param.index); });

// Leaving the menu with SPACE lands in a working BASIC.
TEST(DiskMenu, SpaceLeavesToBasic)
{
	eDazuzo m;
	ASSERT_TRUE(MakeDisk(m, { CodeFile("first", 32768, MarkerCode(kRedPaper)) }));
	ResetIntoDisk(m);
	ASSERT_GT(FramesUntil(m, "choose a file", Basic48Font(m), kMarkerLimit), 0);
	RunFrames(m, 10);
	Press(m, ' ');
	RunFrames(m, 20);
	Type(m, "print 2+2\n");
	RunFrames(m, 10);
	EXPECT_TRUE(PictureHas(m, "4       ", Basic48Font(m))) << PictureText(m, Basic48Font(m));
}

// A cold start without a disk reports it and leaves BASIC usable.
TEST(DiskErrors, NoDiskAtStartGivesAReport)
{
	eDazuzo m;
	ResetIntoDisk(m);
	ASSERT_GT(FramesUntil(m, "No disk", Basic48Font(m), kMarkerLimit), 0);
	RunFrames(m, 10);
	EXPECT_TRUE(PictureHas(m, "Loading error", Basic48Font(m))) << PictureText(m, Basic48Font(m));
	Type(m, "print 2+2\n");
	RunFrames(m, 10);
	EXPECT_TRUE(PictureHas(m, "4       ", Basic48Font(m))) << PictureText(m, Basic48Font(m));
}

struct eErrorCase
{
	const char* name;
	bool disk;
	const char* command;     // typed in 128K BASIC, ENTER added
	const char* message;     // the disk system's line
	const char* report;      // BASIC's report
	byte code;               // left in 23823
};

void PrintTo(const eErrorCase& c, std::ostream* os)
{
	*os << c.name;
}


class DiskErrors : public ::testing::TestWithParam<eErrorCase> {};

TEST_P(DiskErrors, CommandFromBasicReportsAndReturns)
{
	const eErrorCase& c = GetParam();
	eDazuzo m;
	if(c.disk)
	{
		ASSERT_TRUE(MakeDisk(m, { CodeFile("there", 40000, eBytes(300, 7)) }));
	}
	ResetIntoBasic(m);
	Type(m, c.command);
	Type(m, "\n");
	RunFrames(m, 100);
	if(*c.message)
	{
		EXPECT_TRUE(PictureHas(m, c.message, Basic48Font(m))) << c.name;
	}
	else
	{
		for(const char* message : { "No file(s)", "File exists", "No space", "No disk", "Disk error" })
			EXPECT_FALSE(PictureHas(m, message, Basic48Font(m))) << c.name << ": " << message;
	}
	EXPECT_TRUE(PictureHas(m, c.report, Basic48Font(m))) << c.name;
	EXPECT_EQ(m.Memory()->Read(0x5D0F), c.code) << c.name;
	Type(m, "print 2+2\n");
	RunFrames(m, 10);
	EXPECT_TRUE(PictureHas(m, "4       ", Basic48Font(m))) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Commands, DiskErrors, ::testing::Values(
	// Only a missing disk stops a command BASIC runs; file errors come back
	// silently with their code, as under TR-DOS.
	eErrorCase{ "no disk", false, "randomize usr 15619: rem: load \"there\" code", "No disk", "Loading error", 6 },
	eErrorCase{ "file not there", true, "randomize usr 15619: rem: load \"where\" code", "", "OK, 0:1", 1 },
	eErrorCase{ "wrong type", true, "randomize usr 15619: rem: load \"there\"", "", "OK, 0:1", 1 },
	eErrorCase{ "name taken", true, "randomize usr 15619: rem: save \"there\" code 16384,10", "", "OK, 0:1", 2 },
	eErrorCase{ "erase nothing", true, "randomize usr 15619: rem: erase \"where\"", "", "OK, 0:1", 1 },
	eErrorCase{ "unknown command", true, "randomize usr 15619: rem: frobnicate", "", "OK, 0:1", 0 },
	eErrorCase{ "longer than 255 sectors", true, "randomize usr 15619: rem: save \"big\" code 0,65281", "", "OK, 0:1", 3 },
	eErrorCase{ "save without length", true, "randomize usr 15619: rem: save \"new\" code 16384", "", "Syntax error", 8 },
	eErrorCase{ "loaded fine", true, "randomize usr 15619: rem: load \"there\" code", "", "OK, 0:1", 0 }
), [](const ::testing::TestParamInfo<eErrorCase>& param) { return "case" + std::to_string(param.index); });

// The sequence machine-code loaders use: a descriptor from memory (0x13),
// save CODE (0x0B), find (0x0A), read the entry (0x08), load (0x0E) at an
// address of their own.
TEST(DiskFunctions, SaveFindAndLoadThroughTheFunctionCall)
{
	const word kCode = 32768, kSource = 0x9000, kTarget = 0xA000;
	const int kLength = 300;
	eBytes code = {
		0x21, 0, 0,                  // LD HL,descriptor (patched below)
		0x0E, 0x13, 0xCD, 0x13, 0x3D,
		0x21, byte(kSource), byte(kSource >> 8),
		0x11, byte(kLength), byte(kLength >> 8),
		0x0E, 0x0B, 0xCD, 0x13, 0x3D,  // save CODE
		0x21, 0, 0,
		0x0E, 0x13, 0xCD, 0x13, 0x3D,  // the descriptor again: name and type
		0x3E, 9, 0x32, 0x06, 0x5D,     // compare 9 bytes
		0x0E, 0x0A, 0xCD, 0x13, 0x3D,  // find: C = entry
		0x79, 0x32, 0x00, 0xB0,        // entry to 0xB000
		0x0E, 0x08, 0xCD, 0x13, 0x3D,  // A = entry: read it
		0xAF, 0x32, 0xF9, 0x5C,        // load, not verify
		0x21, byte(kTarget), byte(kTarget >> 8),
		0x3E, 0xFF,                    // HL = address, length from the entry
		0x0E, 0x0E, 0xCD, 0x13, 0x3D,
	};
	eBytes marker = MarkerCode(kGreenPaper);
	code.insert(code.end(), marker.begin(), marker.end());
	word descriptor = word(kCode + code.size());
	code[1] = code[20] = byte(descriptor);
	code[2] = code[21] = byte(descriptor >> 8);
	eBytes name = Text("saved   C");
	name.resize(16, 0);
	code.insert(code.end(), name.begin(), name.end());

	eBytes source(kLength);
	for(int i = 0; i < kLength; ++i)
		source[i] = byte(i * 5 + 11);
	eBytes boot = Line(10, DosCommand(Tok(T_LOAD) + Quoted("data") + Tok(T_CODE)))
		+ LoadAndRun("fn", eBytes(), kCode);
	eDazuzo m;
	ASSERT_TRUE(MakeDisk(m, { BasicFile("boot", boot, 10), CodeFile("data", kSource, source),
		CodeFile("fn", kCode, code) }));
	ResetIntoDisk(m);
	ASSERT_GT(FramesUntilPicture(m, kGreen, kMarkerLimit), 0);
	EXPECT_EQ(ReadFileFromDisk(m, "saved", 'C'), source);
	EXPECT_EQ(m.Memory()->Read(0xB000), 3);   // after boot, data and fn
	eBytes loaded;
	for(int i = 0; i < kLength; ++i)
		loaded.push_back(m.Memory()->Read(word(kTarget + i)));
	EXPECT_EQ(loaded, source);
	EXPECT_EQ(m.Memory()->Read(0x5D0F), 0);
}

TEST(DiskCommands, CatListsTheFiles)
{
	eDazuzo m;
	ASSERT_TRUE(MakeDisk(m, { CodeFile("first", 40000, eBytes(300, 1)), BasicFile("prog", Line(1, Tok(T_STOP)), 1) }));
	ResetIntoBasic(m);
	Type(m, "randomize usr 15619: rem: cat\n");
	RunFrames(m, 60);
	std::string text = PictureText(m, Basic48Font(m));
	EXPECT_NE(text.find("\nA:first   <C>  2:prog    <B>  1 \n"), std::string::npos) << text;
	EXPECT_NE(text.find("\n2 File(s) "), std::string::npos) << text;
	EXPECT_NE(text.find("\n2541 Free "), std::string::npos) << text;
}

struct eDriveCase
{
	const char* name;
	const char* commands;   // typed in BASIC, each ending with ENTER
	byte expected;          // first byte loaded at 40000
};

void PrintTo(const eDriveCase& c, std::ostream* os)
{
	*os << c.name;
}


class DiskDrives : public ::testing::TestWithParam<eDriveCase> {};

TEST_P(DiskDrives, NamePrefixAndDefaultDriveChooseTheDisk)
{
	const eDriveCase& c = GetParam();
	eDazuzo m;
	ASSERT_TRUE(MakeDisk(m, { CodeFile("same", 40000, eBytes(300, 0xA1)) }, 0));
	ASSERT_TRUE(MakeDisk(m, { CodeFile("same", 40000, eBytes(300, 0xB2)) }, 1));
	ResetIntoBasic(m);
	Type(m, c.commands);
	RunFrames(m, 60);
	EXPECT_EQ(m.Memory()->Read(40000), c.expected) << c.name << "\n" << PictureText(m, Basic48Font(m));
	EXPECT_EQ(m.Memory()->Read(40299), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Commands, DiskDrives, ::testing::Values(
	eDriveCase{ "drive A by default", "randomize usr 15619: rem: load \"same\" code\n", 0xA1 },
	eDriveCase{ "drive letter in the name", "randomize usr 15619: rem: load \"b:same\" code\n", 0xB2 },
	eDriveCase{ "lower and upper case letters", "randomize usr 15619: rem: load \"B:same\" code\n", 0xB2 },
	eDriveCase{ "default drive set to B", "randomize usr 15619: rem: *\"b:\"\nrandomize usr 15619: rem: load \"same\" code\n", 0xB2 },
	eDriveCase{ "the prefix applies once", "randomize usr 15619: rem: load \"b:same\" code\npoke 40000,0\npoke 40299,0\n"
		"randomize usr 15619: rem: load \"same\" code\n", 0xA1 }
), [](const ::testing::TestParamInfo<eDriveCase>& param) { return "case" + std::to_string(param.index); });

// A program saved with LINE comes back with RUN and starts at that line.
TEST(DiskCommands, SaveBasicWithLineThenRunIt)
{
	eDazuzo m;
	m.Get<eWD1793>()->Drive(0).NewTrdosDisk();
	ResetIntoBasic(m);
	Type(m, "10 poke 40000,77\n");
	Type(m, "randomize usr 15619: rem: save \"prog\" line 10\n");
	RunFrames(m, 60);
	eFloppyDrive& d = m.Get<eWD1793>()->Drive(0);
	byte directory[256], data[256];
	ASSERT_TRUE(d.ReadSector(0, 0, 1, directory));
	ASSERT_EQ(0, memcmp(directory, "prog    B", 9)) << PictureText(m, Basic48Font(m));
	int total = directory[9] | (directory[10] << 8);
	int program = directory[11] | (directory[12] << 8);
	ASSERT_TRUE(d.ReadSector(0, 1, 1, data));   // the first free place: track 1
	EXPECT_EQ(data[0], 0);    // line 10, high byte first
	EXPECT_EQ(data[1], 10);
	EXPECT_EQ(data[program - 1], 0x0D);
	// No variables: the trailer follows the program, its 0x80 where the
	// variables' end marker is in memory.
	EXPECT_EQ(program, total);
	const byte trailer[4] = { 0x80, 0xAA, 10, 0 };
	EXPECT_EQ(0, memcmp(data + total, trailer, 4));

	Type(m, "new\n");
	RunFrames(m, 20);
	ASSERT_EQ(m.Memory()->Read(40000), 0);
	Type(m, "randomize usr 15619: rem: run \"prog\"\n");
	RunFrames(m, 60);
	EXPECT_EQ(m.Memory()->Read(40000), 77) << PictureText(m, Basic48Font(m));
}

TEST(DiskCommands, RunCodeStartsIt)
{
	eDazuzo m;
	ASSERT_TRUE(MakeDisk(m, { CodeFile("marker", 40000, MarkerCode(kBluePaper)) }));
	ResetIntoBasic(m);
	Type(m, "randomize usr 15619: rem: run \"marker\" code\n");
	EXPECT_GT(FramesUntilPicture(m, kBlue, kMarkerLimit), 0);
}

// RANDOMIZE USR 15616 from BASIC enters the command line: the prompt
// names the default drive, and RUN alone there boots drive A like the
// menu's choice.
TEST(DiskEntry, EnterFromBasicPromptsThenRunBoots)
{
	eDazuzo m;
	ASSERT_TRUE(MakeDisk(m, { BasicFile("boot", LoadAndRun("marker", eBytes(), 32768), 10),
		CodeFile("marker", 32768, MarkerCode(kRedPaper)) }));
	ResetIntoBasic(m);
	Type(m, "randomize usr 15616\n");
	RunFrames(m, 20);
	EXPECT_TRUE(PictureHas(m, "A>", Basic48Font(m))) << PictureText(m, Basic48Font(m));
	EXPECT_FALSE(PictureIs(m, kRed));
	Type(m, "run\n");
	EXPECT_GT(FramesUntilPicture(m, kRed, kMarkerLimit), 0) << PictureText(m, Basic48Font(m));
}

// Function 0x0E with 23801 = 0xFF compares instead of loading.
TEST(DiskFunctions, VerifyComparesWithoutLoading)
{
	const word kCode = 32768;
	eBytes code = {
		0x21, 0, 0, 0x0E, 0x13, 0xCD, 0x13, 0x3D,      // descriptor "data C"
		0x3E, 9, 0x32, 0x06, 0x5D,
		0x0E, 0x0A, 0xCD, 0x13, 0x3D, 0x79,            // find, A = entry
		0x0E, 0x08, 0xCD, 0x13, 0x3D,
		0x3E, 0xFF, 0x32, 0xF9, 0x5C,                  // verify
		0xAF, 0x0E, 0x0E, 0xCD, 0x13, 0x3D,            // against the stored address
		0x3A, 0x0F, 0x5D, 0x32, 0x00, 0xB0,            // result to 0xB000
		0x3E, 0x55, 0x32, byte(40100 & 0xFF), byte(40100 >> 8),  // change one byte
		0xAF, 0x0E, 0x0E, 0xCD, 0x13, 0x3D,
		0x3A, 0x0F, 0x5D, 0x32, 0x01, 0xB0,            // result to 0xB001
	};
	eBytes marker = MarkerCode(kGreenPaper);
	code.insert(code.end(), marker.begin(), marker.end());
	word descriptor = word(kCode + code.size());
	code[1] = byte(descriptor);
	code[2] = byte(descriptor >> 8);
	eBytes name = Text("data    C");
	name.resize(16, 0);
	code.insert(code.end(), name.begin(), name.end());
	eBytes data(700);
	for(size_t i = 0; i < data.size(); ++i)
		data[i] = byte(i * 3 + 1);
	eBytes boot = Line(10, DosCommand(Tok(T_LOAD) + Quoted("data") + Tok(T_CODE)))
		+ LoadAndRun("fn", eBytes(), kCode);
	eDazuzo m;
	ASSERT_TRUE(MakeDisk(m, { BasicFile("boot", boot, 10), CodeFile("data", 40000, data), CodeFile("fn", kCode, code) }));
	ResetIntoDisk(m);
	ASSERT_GT(FramesUntilPicture(m, kGreen, kMarkerLimit), 0);
	EXPECT_EQ(m.Memory()->Read(0xB000), 0);
	EXPECT_EQ(m.Memory()->Read(0xB001), 13);
	EXPECT_EQ(m.Memory()->Read(40100), 0x55);   // the verify loaded nothing
}

// Programs that drive the controller themselves call small routines inside
// the disk system's page by pushing their address and jumping to 0x3D2F.
TEST(DiskEntry, RoutinesReachedThroughTheReturnAt3D2F)
{
	const word kCode = 32768, kBuffer = 0x9000;
	eBytes code;
	// Calls `routine` with the registers set up by `setup`, returning to
	// the next instruction.
	auto call = [&](const eBytes& setup, word routine)
	{
		code.insert(code.end(), setup.begin(), setup.end());
		word back = word(kCode + code.size() + 15);
		eBytes via = { 0xDD, 0x21, byte(back), byte(back >> 8), 0xDD, 0xE5,       // LD IX,back : PUSH IX
			0xDD, 0x21, byte(routine), byte(routine >> 8), 0xDD, 0xE5,            // LD IX,routine : PUSH IX
			0xC3, 0x2F, 0x3D };                                                   // JP 0x3D2F
		code.insert(code.end(), via.begin(), via.end());
	};
	call({ 0x3E, 0x3C }, 0x1FF3);                        // system register: drive A, side 0
	call({}, 0x2F5F);                                    // head to track 0, wait
	call({ 0x3E, 0x01, 0x0E, 0x5F }, 0x2A53);            // sector register = 1
	call({ 0x21, byte(kBuffer), byte(kBuffer >> 8), 0x0E, 0x7F }, 0x2090);   // read it
	eBytes marker = MarkerCode(kRedPaper);
	code.insert(code.end(), marker.begin(), marker.end());
	eDazuzo m;
	ASSERT_TRUE(MakeDisk(m, { BasicFile("boot", LoadAndRun("raw", eBytes(), kCode), 10), CodeFile("raw", kCode, code) }));
	ResetIntoDisk(m);
	ASSERT_GT(FramesUntilPicture(m, kRed, kMarkerLimit), 0);
	byte directory[256];
	ASSERT_TRUE(m.Get<eWD1793>()->Drive(0).ReadSector(0, 0, 1, directory));
	for(int i = 0; i < 256; ++i)
		ASSERT_EQ(m.Memory()->Read(word(kBuffer + i)), directory[i]) << i;
}

// A catalogue longer than the screen's list turns over in pages of 20.
TEST(DiskMenu, LongCataloguesTurnPages)
{
	std::vector<eDiskFile> files;
	for(int i = 0; i < 25; ++i)
	{
		char name[8];
		snprintf(name, sizeof(name), "f%02d", i);
		files.push_back(CodeFile(name, 32768, MarkerCode(i == 21 ? kBluePaper : kRedPaper)));
	}
	eDazuzo m;
	ASSERT_TRUE(MakeDisk(m, files));
	ResetIntoDisk(m);
	ASSERT_GT(FramesUntil(m, "choose a file", Basic48Font(m), kMarkerLimit), 0);
	RunFrames(m, 20);
	EXPECT_TRUE(PictureHas(m, "f19", Basic48Font(m)));
	EXPECT_FALSE(PictureHas(m, "f20", Basic48Font(m)));
	Press(m, '8');
	RunFrames(m, 20);
	EXPECT_TRUE(PictureHas(m, "f20", Basic48Font(m))) << PictureText(m, Basic48Font(m));
	EXPECT_TRUE(PictureHas(m, "f24", Basic48Font(m)));
	EXPECT_FALSE(PictureHas(m, "f19", Basic48Font(m)));
	Press(m, '6');
	Press(m, 'e');
	EXPECT_GT(FramesUntilPicture(m, kBlue, kMarkerLimit), 0);
}
