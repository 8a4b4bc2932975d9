// Protects the host and machine options: their values, stepping, what their menu presses do to the machine, the accessors and the state file names.
#include "core/rom.h"
#include "disk/wd1793.h"
#include "machine/dazuzo.h"
#include "options/option.h"
#include "platform/dazuzo_handler.h"
#include "platform/platform_options.h"
#include "sound/ay.h"
#include "sound/covox.h"
#include "tests/platform/quiet_session.h"
#include "tests/platform/tape_builder.h"
#include "tests/platform/test_files.h"
#include "z80/z80.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace xPlatform;

// Looks an option up by its menu name. A wrong name fails the test with that name in the message;
// ASSERT_NE cannot be used here, as it needs a function returning void.
xOptions::eOptionB* Option(const char* name)
{
	xOptions::eOptionB* o = xOptions::FindOption(name);
	EXPECT_NE(o, nullptr) << name;
	return o;
}

// Gives the value as a string, so that comparisons are of text and not of pointers. Options that
// are mere commands, such as "reset", have a null value, which a std::string cannot be built from.
std::string Value(const char* name)
{
	const char* v = Option(name)->Value();
	return v ? v : "<null>";
}

class PlatformOptions : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// No desktop is needed here, as the tests press the options directly.
		h->Session(xTestHandler::QuietSession(nullptr));
		SetLastFile("/");
		// Options are found by name and outlive a session, so what one test chose would still be
		// set in the next. Taking the first of Values() puts these five back to their first
		// choice, for example "kempston" and "abc".
		for(const char* name : { "joystick", "sound chip", "ay stereo", "drive", "tape" })
			Option(name)->SetValue(Option(name)->Values()[0]);
		Option("sound")->SetValue("ay");
		Option("volume")->SetValue("50%");
		Option("mode 48k")->SetValue("off");
		Option("memory")->SetValue("128k");
		Option("turbo sound")->SetValue("on");
		Option("covox")->SetValue("on");
		// Comes after the values, so that the machine starts out with them.
		h->OnInit();
	}
	void TearDown() override
	{
		// The option holds a pause request of its own, and SetUp does not put it back. Switching
		// it off through Change releases the request and clears the value together; the loop after
		// it then drops any other requests.
		if(Value("pause") == "on")
			Option("pause")->Change(true);
		while(h->PauseCounter() > 0)
			h->PauseVideo(false);
		h->OnDone();
	}
	eDazuzo* M() { return h->Machine(); }
	// The AY's volume tables as a chip set up with these settings has them.
	static bool VolumesAre(const eAY& ay, int chip, int stereo)
	{
		// Builds a separate chip with the wanted settings and compares every level of every table,
		// so the tests need no volume numbers of their own.
		eAY expected;
		expected.ApplySoundSettings(chip, stereo);
		for(int t = 0; t < eAY::TABLES; ++t)
		{
			for(int i = 0; i < eAY::LEVELS; ++i)
			{
				if(ay.Volume(t, i) != expected.Volume(t, i))
					return false;
			}
		}
		return true;
	}
	// Puts a file into the test's directory and returns its full path, ready for OnOpenFile. A
	// failed write is reported here, but the path is returned all the same.
	std::string Write(const char* name, const std::vector<unsigned char>& data)
	{
		const std::string path = dir / name;
		EXPECT_TRUE(xTestFiles::WriteFile(path, data));
		return path;
	}

	eDazuzoHandler* h = DazuzoHandler();
	xTestFiles::eTempDir dir;
};

TEST_F(PlatformOptions, MenuOrderFlagsAndDefaults)
{
	// In this table an option is shown in the menu or on the settings page, never both, and "last
	// file" is on neither. Stored is false for what belongs to the running session, such as the
	// tape, the drive and the pause.
	struct Case { const char* name; int order; bool in_menu; bool in_settings_page; bool stored; const char* value; };
	const Case cases[] = {
		{ "last file", 0, false, false, true, "/" },
		{ "joystick", 10, true, false, true, "kempston" },
		{ "sound", 20, true, false, true, "ay" },
		{ "sound chip", 24, true, false, true, "ay" },
		{ "ay stereo", 25, true, false, true, "abc" },
		{ "turbo sound", 26, false, true, true, "on" },
		{ "covox", 27, false, true, true, "on" },
		{ "volume", 30, true, false, true, "50%" },
		{ "tape", 40, true, false, false, "no tape" },
		{ "auto-load", 45, false, true, true, "on" },
		{ "tape auto-start", 46, false, true, true, "on" },
		{ "fast tape", 50, true, false, false, "off" },
		{ "drive", 60, true, false, false, "A" },
		{ "disk write-back", 62, false, true, true, "on" },
		{ "mode 48k", 65, true, false, true, "off" },
		{ "memory", 66, false, true, true, "128k" },
		{ "pause", 70, true, false, false, "off" },
		{ "reset", 80, true, false, false, "<null>" },
		{ "quit", 100, true, false, false, "<null>" },
	};
	// The walk only goes forward and is not restarted between rows, which is what checks the
	// order. If "covox" stood before "turbo sound", the search for it would run off the end of the
	// list and leave o null.
	xOptions::eOptionB* o = xOptions::eOptionB::First();
	for(const Case& c : cases)
	{
		// Other parts of the program may add options of their own between these.
		while(o && o->Name() != std::string(c.name))
			o = o->Next();
		ASSERT_NE(o, nullptr) << c.name << " missing or out of order";
		EXPECT_EQ(o->Order(), c.order) << c.name;
		EXPECT_EQ(o->InMenu(), c.in_menu) << c.name;
		EXPECT_EQ(o->InSettingsPage(), c.in_settings_page) << c.name;
		EXPECT_EQ(o->Stored(), c.stored) << c.name;
		EXPECT_EQ(Value(c.name), c.value) << c.name;
	}
}

TEST_F(PlatformOptions, ChoicesStepAndWrap)
{
	// A next of true steps forward and false steps back. Several rows start at one end of the
	// choices to show that the step wraps, as from "100%" to "mute".
	struct Case { const char* name; bool next; const char* from; const char* to; };
	const Case cases[] = {
		{ "joystick", true, "sinclair2", "kempston" },
		{ "joystick", false, "kempston", "sinclair2" },
		{ "joystick", true, "cursor", "qaop" },
		{ "sound", true, "tape", "all" },
		{ "sound", false, "all", "tape" },
		{ "sound", true, "all", "beeper" },
		{ "volume", true, "50%", "60%" },
		{ "volume", false, "60%", "50%" },
		{ "volume", true, "100%", "mute" },
		{ "volume", false, "mute", "100%" },
		{ "drive", true, "D", "A" },
		{ "drive", false, "A", "D" },
		{ "ay stereo", false, "abc", "mono" },
		{ "ay stereo", true, "mono", "abc" },
		{ "sound chip", true, "ym", "ay" },
		{ "memory", true, "128k", "512k" },
		{ "memory", true, "512k", "128k" },
	};
	for(const Case& c : cases)
	{
		Option(c.name)->SetValue(c.from);
		// Makes sure the start value was accepted: from another one, Change would step to
		// something else and the failure would mislead.
		ASSERT_EQ(Value(c.name), c.from);
		Option(c.name)->Change(c.next);
		EXPECT_EQ(Value(c.name), c.to) << c.name << " from " << c.from;
	}
}

TEST_F(PlatformOptions, SoundChipAndStereoReachTheAy)
{
	eAY* ay = M()->Get<eAY>();
	ASSERT_TRUE(VolumesAre(*ay, eAY::CHIP_AY, eAY::STEREO_ABC));
	// A menu press acts on the chip at once, with no Apply from the test.
	Option("sound chip")->Change(true);
	EXPECT_EQ(Value("sound chip"), "ym");
	EXPECT_TRUE(VolumesAre(*ay, eAY::CHIP_YM, eAY::STEREO_ABC));
	Option("sound chip")->Change(true);
	EXPECT_EQ(Value("sound chip"), "ay");
	EXPECT_TRUE(VolumesAre(*ay, eAY::CHIP_AY, eAY::STEREO_ABC));
	// "abc" is the first choice, so stepping back wraps to the last, "mono".
	Option("ay stereo")->Change(false);
	EXPECT_EQ(Value("ay stereo"), "mono");
	EXPECT_TRUE(VolumesAre(*ay, eAY::CHIP_AY, eAY::STEREO_MONO));
	// A value set from outside takes effect through Apply.
	Option("ay stereo")->SetValue("bca");
	Option("sound chip")->SetValue("ym");
	// SetValue alone has changed the two values but not the chip, which still has the tables of
	// the last press.
	EXPECT_TRUE(VolumesAre(*ay, eAY::CHIP_AY, eAY::STEREO_MONO));
	// One Apply, made on the chip option, brings in both settings: the expected tables have the
	// new stereo order too.
	Option("sound chip")->Apply();
	EXPECT_TRUE(VolumesAre(*ay, eAY::CHIP_YM, eAY::STEREO_BCA));
}

TEST_F(PlatformOptions, Mode48kSwitchesPortDecodingWithoutReset)
{
	eRom* rom = M()->Get<eRom>();
	// The page and pc are noted before the switch, to show afterwards that neither moved.
	const int page = rom->Page();
	M()->CPU()->pc = 0x1234;
	// Tells whether the ROM is among the devices that get writes to port 0x7FFD. The list ends
	// with a null pointer, and it is fetched anew on each call, because switching the mode changes
	// it.
	auto rom_answers_paging = [&] {
		for(eDevice* const* d = M()->Devices().Writers(0x7FFD); *d; ++d)
		{
			if(*d == rom)
				return true;
		}
		return false;
	};
	ASSERT_TRUE(rom_answers_paging());
	Option("mode 48k")->Change(true);
	EXPECT_EQ(Value("mode 48k"), "on");
	EXPECT_TRUE(M()->Mode48k());
	EXPECT_FALSE(rom_answers_paging());
	EXPECT_EQ(rom->Page(), page) << "the running ROM stays until a reset";
	EXPECT_EQ(M()->CPU()->pc, 0x1234) << "no reset";
	// The reset is what brings in the 48K ROM; until then only the port decoding had changed.
	h->OnAction(A_RESET);
	EXPECT_EQ(rom->Page(), eMemory::P_ROM_48);
	Option("mode 48k")->Change(true);
	EXPECT_FALSE(M()->Mode48k());
	EXPECT_TRUE(rom_answers_paging());
}

TEST_F(PlatformOptions, MemoryChoosesHowManyBitsOfThePagingPortPage)
{
	eMemory* memory = M()->Memory();
	// 0xC3 is 1100 0011 in binary. With 128k only the low three bits choose the page, giving 3.
	// With 512k bits 6 and 7 add 8 and 16, so the same byte gives 3 + 24 = 27.
	M()->Devices().Out(0x7FFD, 0xC3, 0);
	EXPECT_EQ(memory->PageOf(3), eMemory::P_RAM0 + 3);
	Option("memory")->Change(true);
	EXPECT_EQ(Value("memory"), "512k");
	EXPECT_TRUE(M()->Memory512k());
	M()->Devices().Out(0x7FFD, 0xC3, 0);
	EXPECT_EQ(memory->PageOf(3), eMemory::P_RAM0 + 27);
	// No port write follows this time: going back to 128k must by itself move the top slot from
	// page 27 to page 3.
	Option("memory")->Change(true);
	EXPECT_FALSE(M()->Memory512k());
	EXPECT_EQ(memory->PageOf(3), eMemory::P_RAM0 + 3);
}

TEST_F(PlatformOptions, TheMixHearsBothChipsWithTheAyAndTheCovoxWithAll)
{
	// The mix's sources: the three of eAudioSource, then the second AY and the Covox.
	ASSERT_EQ(h->Mixer().Count(), int(MS_COUNT));
	EXPECT_EQ(h->Mixer().Source(MS_AY2), M()->SecondAY());
	EXPECT_EQ(h->Mixer().Source(MS_COVOX), static_cast<eDeviceSound*>(M()->Get<eCovox>()));
	struct { const char* sound; unsigned heard; } cases[] = {
		{ "ay", (1u << AS_AY) | (1u << MS_AY2) },
		{ "beeper", 1u << AS_BEEPER },
		{ "tape", 1u << AS_TAPE },
	};
	for(const auto& c : cases)
	{
		Option("sound")->SetValue(c.sound);
		// The mask keeps one bit for each source of the mix and ignores higher ones. With five
		// sources it is 31, the value expected when "all" is chosen.
		EXPECT_EQ(HeardSources() & ((1u << MS_COUNT) - 1), c.heard) << c.sound;
	}
	Option("sound")->SetValue("all");
	EXPECT_EQ(HeardSources() & ((1u << MS_COUNT) - 1), (1u << MS_COUNT) - 1);
	Option("sound")->SetValue("ay");
}

TEST_F(PlatformOptions, TurboSoundAndCovoxSwitchTheMachinesAddOns)
{
	ASSERT_TRUE(M()->TurboSound());
	ASSERT_TRUE(M()->Covox());
	// With TurboSound a select write of 0xFE makes the second chip active.
	M()->Devices().Out(0xFFFD, 0xFE, 0);
	EXPECT_EQ(1, M()->Get<eAY>()->ActiveChip());
	// Switching off while the second chip is active must also bring the first one back, or writes
	// would go on reaching a chip that is no longer there.
	Option("turbo sound")->Change(true);
	EXPECT_EQ(Value("turbo sound"), "off");
	EXPECT_FALSE(M()->TurboSound());
	EXPECT_EQ(0, M()->Get<eAY>()->ActiveChip());
	// The same byte is now an ordinary register select, of which the low four bits count: 0xFE
	// gives register 14.
	M()->Devices().Out(0xFFFD, 0xFE, 0);
	EXPECT_EQ(0, M()->Get<eAY>()->ActiveChip());
	EXPECT_EQ(14, M()->Get<eAY>()->Selected());
	// The Covox stops answering its port.
	EXPECT_NE(*M()->Devices().Writers(0x00FB), nullptr);
	// Writers returns a list ended by null, so a null first entry means that no device answers the
	// port any more.
	Option("covox")->Change(true);
	EXPECT_EQ(Value("covox"), "off");
	EXPECT_FALSE(M()->Covox());
	EXPECT_EQ(*M()->Devices().Writers(0x00FB), nullptr);
	Option("covox")->Change(true);
	Option("turbo sound")->Change(true);
	EXPECT_TRUE(M()->Covox());
	EXPECT_TRUE(M()->TurboSound());
}

TEST_F(PlatformOptions, Mode48kFromSettingsStartsIn48kRom)
{
	// The settings file is read when a session starts, so the one from SetUp must end before the
	// file is put in place.
	h->OnDone();
	Option("mode 48k")->SetValue("on");
	// The space in the option's name is an underscore in the file, as an XML element name cannot
	// hold a space.
	xTestFiles::WriteFile(dir / "vantor.xml", "<Vantor><Options><mode_48k>on</mode_48k></Options></Vantor>");
	ASSERT_TRUE(xOptions::ProfileDir((dir.Path() + "/").c_str()));
	// Takes the quiet session and changes one field, so shutting down still does not hand over.
	eDazuzoHandler::eSession session = h->Session();
	session.settings_file = true;
	h->Session(session);
	h->OnInit();
	EXPECT_TRUE(M()->Mode48k());
	// The 48K ROM is there right from the start, with no reset made by the test.
	EXPECT_EQ(M()->Get<eRom>()->Page(), eMemory::P_ROM_48);
	Option("mode 48k")->SetValue("off");
	h->OnDone();
	EXPECT_TRUE(xTestFiles::Exists(dir / "vantor.xml")) << "the session with settings saves them";
	// Takes the profile directory back from this test's own, before a session is started again.
	xOptions::ProfileDir("");
	// The handler keeps the session it was given, so the settings file has to be turned off again.
	// The OnInit that follows also gives TearDown a session to end.
	session.settings_file = false;
	h->Session(session);
	h->OnInit();
	EXPECT_FALSE(M()->Mode48k());
}

TEST_F(PlatformOptions, TapeAndFastTapeShowTheActionResults)
{
	// With no tape inserted the action is refused, and the option must show that instead of
	// stepping to another value.
	Option("tape")->Change(true);
	EXPECT_EQ(Value("tape"), "no tape");
	Option("fast tape")->Change(true);
	EXPECT_EQ(Value("fast tape"), "off");

	ASSERT_TRUE(h->OnOpenFile(Write("game.tap", xTestFiles::BorderProgramTap(1)).c_str()));
	// Each press toggles the tape. The first gives "playing", so opening the file left the tape
	// stopped.
	const char* expected[] = { "playing", "stopped", "playing", "stopped" };
	for(const char* e : expected)
	{
		Option("tape")->Change(true);
		EXPECT_EQ(Value("tape"), e);
	}
	Option("fast tape")->Change(true);
	EXPECT_EQ(Value("fast tape"), "on");
	EXPECT_TRUE(h->IsFullSpeed());
	// With just two values, stepping back toggles as stepping forward does.
	Option("fast tape")->Change(false);
	EXPECT_EQ(Value("fast tape"), "off");
	EXPECT_FALSE(h->IsFullSpeed());
}

TEST_F(PlatformOptions, PauseHoldsOneBalancedRequest)
{
	Option("pause")->Change(true);
	EXPECT_EQ(Value("pause"), "on");
	EXPECT_EQ(h->PauseCounter(), 1);
	Option("pause")->Change(true);
	EXPECT_EQ(h->PauseCounter(), 0);
	// A value read from a hand-edited file holds no request: switching it off releases none.
	Option("pause")->SetValue("on");
	Option("pause")->Change(true);
	EXPECT_EQ(Value("pause"), "off");
	EXPECT_EQ(h->PauseCounter(), 0);
	// A frame that really runs shows that nothing holds the machine.
	const qword t0 = M()->T();
	h->OnLoop();
	EXPECT_EQ(M()->T(), t0 + eDazuzo::FRAME_TACTS);
}

TEST_F(PlatformOptions, ResetAndQuit)
{
	M()->CPU()->pc = 0x4000;
	Option("reset")->Change(true);
	EXPECT_EQ(M()->CPU()->pc, 0);
	EXPECT_FALSE(QuitRequested());
	Option("quit")->Change(true);
	EXPECT_TRUE(QuitRequested());
	// The quit request outlives the handler's session, so the test clears it before it ends.
	RequestQuit(false);
	EXPECT_FALSE(QuitRequested());
	RequestQuit(true);
	EXPECT_TRUE(QuitRequested());
	RequestQuit(false);
}

TEST_F(PlatformOptions, JoystickKeyFlagAndSelectedDrive)
{
	const char* joysticks[] = { "kempston", "cursor", "qaop", "sinclair2" };
	// Paired with the names above by index, so both lists must keep the same order.
	const int flags[] = { KF_KEMPSTON, KF_CURSOR, KF_QAOP, KF_SINCLAIR2 };
	for(int i = 0; i < 4; ++i)
	{
		Option("joystick")->SetValue(joysticks[i]);
		EXPECT_EQ(JoystickKeyFlag(), flags[i]) << joysticks[i];
	}
	const char* drives[] = { "A", "B", "C", "D" };
	for(int i = 0; i < 4; ++i)
	{
		Option("drive")->SetValue(drives[i]);
		// The letters map to the drive numbers 0 to 3 that the disk controller uses.
		EXPECT_EQ(SelectedDrive(), i);
	}
}

TEST_F(PlatformOptions, LastFileDirectories)
{
	// The path has 1208 characters. Its own directory would take 1203, which is too long, while
	// the parent takes 602 and fits.
	const std::string deep = "/" + std::string(600, 'a') + "/" + std::string(600, 'b') + "/x.tap";
	struct Case { std::string last; std::string dir; };
	// Both kinds of slash end a directory, and the result keeps the slash. A path without any,
	// such as "x.tap", comes back whole.
	const Case cases[] = {
		{ "/games/zx/x.tap", "/games/zx/" },
		{ "/games/zx/", "/games/zx/" },
		{ "C:\\zx\\x.tap", "C:\\zx\\" },
		{ "x.tap", "x.tap" },
		{ "/", "/" },
		{ "", "" },
		{ deep, "/" + std::string(600, 'a') + "/" },   // the deepest directory that fits
	};
	for(const Case& c : cases)
	{
		SetLastFile(c.last.c_str());
		EXPECT_EQ(LastFileDir(), c.dir) << c.last.substr(0, 40);
		// Only the directory is cut to fit; the full path must come back unchanged, even the long
		// one.
		EXPECT_EQ(LastFile(), c.last);
	}
}

// A TR-DOS disk image whose first directory entry names the file.
std::vector<unsigned char> TrdNamed(const char* name)
{
	// The size is that of a full image and all bytes start at zero. The name goes to the very
	// beginning, where the first directory entry lies; callers pad it with spaces to eight
	// characters themselves, as anything left out stays zero.
	std::vector<unsigned char> trd(eFloppyDrive::TRD_SIZE, 0);
	for(int i = 0; name[i] && i < 8; ++i)
		trd[i] = uint8_t(name[i]);
	// Sectors are numbered from 1, hence the minus one to get the byte offset.
	unsigned char* sys = &trd[(eFloppyDrive::SYSTEM_SECTOR - 1) * eFloppyDrive::SECTOR_SIZE];
	sys[eFloppyDrive::SYS_FIRST_FREE_TRACK] = 1;
	sys[eFloppyDrive::SYS_DISK_TYPE] = eFloppyDrive::DISK_TYPE_80_DS;
	sys[eFloppyDrive::SYS_FILES] = 1;
	sys[eFloppyDrive::SYS_TRDOS_ID] = eFloppyDrive::TRDOS_ID;
	return trd;
}

std::string FirstName(eFloppyDrive& drive)
{
	unsigned char sector[eFloppyDrive::SECTOR_SIZE];
	// The disk pointer is tested first, so ReadSector is not called on an empty drive. A failed
	// read gives the same text. Sector 1 of the first track is where TrdNamed wrote the name.
	if(!drive.disk || !drive.ReadSector(0, 0, 1, sector))
		return "<no disk>";
	return std::string(reinterpret_cast<char*>(sector), 8);
}

TEST_F(PlatformOptions, DriveChoosesWhereADiskGoes)
{
	eWD1793* fdc = M()->Get<eWD1793>();
	ASSERT_TRUE(h->OnOpenFile(Write("first.trd", TrdNamed("FIRST   ")).c_str()));
	// The first image went to drive A, as SetUp chose it. Changing the option affects only the
	// next file opened: the first disk must stay where it is, and B and D stay empty.
	Option("drive")->SetValue("C");
	ASSERT_TRUE(h->OnOpenFile(Write("second.trd", TrdNamed("SECOND  ")).c_str()));
	EXPECT_EQ(FirstName(fdc->Drive(0)), "FIRST   ");
	EXPECT_EQ(FirstName(fdc->Drive(1)), "<no disk>");
	EXPECT_EQ(FirstName(fdc->Drive(2)), "SECOND  ");
	EXPECT_EQ(FirstName(fdc->Drive(3)), "<no disk>");
}

}//namespace
