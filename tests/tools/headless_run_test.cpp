// Protects vantor-headless end to end: exit codes and messages, files it opens and writes, scripted keys and buttons reaching the machine and the menus, and a BASIC tape loaded by typing LOAD "".
#include "tests/platform/snapshot_builder.h"
#include "tests/platform/tape_builder.h"
#include "tests/platform/test_files.h"

#include <gtest/gtest.h>
#include <png.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

namespace
{

using xTestFiles::eBytes;

const char HEADLESS[] = VANTOR_BINARY_DIR "/tools/vantor-headless";
const char SYSTEM_48K_ROM[] = "/usr/share/spectrum-roms/opense.rom";

std::string Quote(const std::string& s)
{
	std::string q = "'";
	for(char c : s)
		q += c == '\'' ? std::string("'\\''") : std::string(1, c);
	return q + "'";
}

struct eRun
{
	int status = -1;
	std::string out, err;
};

class Headless : public ::testing::Test
{
protected:
	// Runs the program in the scratch directory.
	// shell: run before the program in the same shell (a ulimit, say).
	eRun Run(const std::vector<std::string>& args, const std::string& shell = "")
	{
		std::string command = "cd " + Quote(dir.Path()) + " && " + (shell.empty() ? "" : shell + " && ") + Quote(HEADLESS);
		for(const std::string& a : args)
			command += " " + Quote(a);
		command += " > out.txt 2> err.txt";
		eRun r;
		const int s = std::system(command.c_str());
		r.status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
		r.out = xTestFiles::ReadText(dir / "out.txt");
		r.err = xTestFiles::ReadText(dir / "err.txt");
		return r;
	}
	std::string Write(const std::string& name, const eBytes& data)
	{
		EXPECT_TRUE(xTestFiles::WriteFile(dir / name, data));
		return dir / name;
	}
	// The RGB pixel of a decoded screenshot, or an empty vector.
	static std::vector<unsigned char> Pixel(const std::string& png, int x, int y)
	{
		png_image image = {};
		image.version = PNG_IMAGE_VERSION;
		if(!png_image_begin_read_from_file(&image, png.c_str()))
			return {};
		image.format = PNG_FORMAT_RGB;
		std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
		if(!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) || image.width != 320 || image.height != 240)
			return {};
		const unsigned char* p = &pixels[(y * 320 + x) * 3];
		return { p[0], p[1], p[2] };
	}
	// The 48K RAM of a saved snapshot.
	static eBytes SavedRam(const std::string& sna)
	{
		eBytes d;
		if(!xTestFiles::ReadFile(sna, &d) || d.size() < size_t(xTestFiles::SNA_HEADER + xTestFiles::RAM_48K))
			return {};
		return eBytes(d.begin() + xTestFiles::SNA_HEADER, d.begin() + xTestFiles::SNA_HEADER + xTestFiles::RAM_48K);
	}

	xTestFiles::eTempDir dir;
};

// A program that copies keyboard rows and the Kempston port to 0x9000 in a loop:
// 0x9000 row SPACE SYMBOL M N B, 0x9001 row P O I U Y, 0x9002 row CAPS Z X C V, 0x9003 Kempston.
eBytes InputProbeSnapshot()
{
	const unsigned char code[] = {
		0xF3,                          // DI
		0x3E, 0x7F, 0xDB, 0xFE, 0x32, 0x00, 0x90,  // LD A,7F : IN A,(FE) : LD (9000),A
		0x3E, 0xDF, 0xDB, 0xFE, 0x32, 0x01, 0x90,  // LD A,DF : IN A,(FE) : LD (9001),A
		0x3E, 0xFE, 0xDB, 0xFE, 0x32, 0x02, 0x90,  // LD A,FE : IN A,(FE) : LD (9002),A
		0xDB, 0x1F, 0x32, 0x03, 0x90,              // IN A,(1F) : LD (9003),A
		0x18, 0xE4,                                // JR back to the first LD
	};
	eBytes ram = xTestFiles::ParkedRam();
	std::copy(code, code + sizeof(code), ram.begin() + (xTestFiles::PARK_ADDRESS - xTestFiles::RAM_START));
	return xTestFiles::Sna48(ram, 1);
}

TEST_F(Headless, HelpAndRefusals)
{
	const eRun help = Run({ "--help" });
	EXPECT_EQ(help.status, 0);
	EXPECT_NE(help.out.find("--open PATH"), std::string::npos);
	EXPECT_NE(help.out.find("--wav SOURCE PATH"), std::string::npos);

	struct Case { std::vector<std::string> args; int status; const char* message; };
	const Case cases[] = {
		{ { "--bogus" }, 2, "unknown option: --bogus" },
		{ { "--frames" }, 2, "--frames needs a value" },
		{ { "--open", "missing.tap" }, 1, "cannot open missing.tap" },
		{ { "--open", "notes.txt" }, 1, "cannot open notes.txt" },
		{ { "--set", "no such=1" }, 2, "no option named \"no such\"" },
		{ { "--set", "volume=75%" }, 2, "does not take the value \"75%\"" },
		{ { "--tape", "0", "--frames", "1" }, 1, "no tape inserted" },
		{ { "--screenshot", "no/dir/x.png" }, 1, "cannot write the screenshot" },
		{ { "--save", "x.trd" }, 1, "cannot save x.trd" },
	};
	Write("notes.txt", eBytes{ 'h', 'i' });
	for(const Case& c : cases)
	{
		const eRun r = Run(c.args);
		EXPECT_EQ(r.status, c.status) << c.args[0];
		EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
	}
}

TEST_F(Headless, OpensSavesAndShowsASnapshot)
{
	Write("game.sna", xTestFiles::Sna48(xTestFiles::ParkedRam(), 2));
	const eRun r = Run({ "--open", "game.sna", "--frames", "3", "--screenshot", "shot.png", "--save", "state.sna" });
	ASSERT_EQ(r.status, 0) << r.err;
	EXPECT_EQ(Pixel(dir / "shot.png", 0, 0), (std::vector<unsigned char>{ 200, 0, 0 })) << "red border";
	const eBytes ram = SavedRam(dir / "state.sna");
	ASSERT_FALSE(ram.empty());
	EXPECT_EQ(ram[xTestFiles::PARK_ADDRESS - xTestFiles::RAM_START], 0x18) << "the loop is in the saved memory";
	EXPECT_FALSE(xTestFiles::Exists(dir / "vantor.xml")) << "no settings written unless asked";
}

TEST_F(Headless, ZipArchivesOpenLikeFiles)
{
	// The archive is built by hand as a stored entry so this test needs no zip writer.
	const eBytes sna = xTestFiles::Sna48(xTestFiles::ParkedRam(), 6);
	ASSERT_TRUE(xTestFiles::WriteFile(dir / "x.sna", sna));
	const std::string zip = "cd " + Quote(dir.Path()) + " && zip -q -0 game.zip x.sna > /dev/null 2>&1";
	if(std::system(zip.c_str()) != 0)
		GTEST_SKIP() << "no zip program to build the archive";
	remove((dir / "x.sna").c_str());
	const eRun r = Run({ "--open", "game.zip", "--screenshot", "shot.png" });
	ASSERT_EQ(r.status, 0) << r.err;
	EXPECT_EQ(Pixel(dir / "shot.png", 0, 0), (std::vector<unsigned char>{ 200, 200, 0 })) << "yellow border";
}

TEST_F(Headless, SettingsFileOnlyWhenAsked)
{
	const std::string mine = "<Vantor><Options><joystick>qaop</joystick></Options></Vantor>";
	ASSERT_TRUE(xTestFiles::WriteFile(dir / "vantor.xml", mine));
	ASSERT_EQ(Run({ "--frames", "1", "--set", "joystick=cursor" }).status, 0);
	EXPECT_EQ(xTestFiles::ReadText(dir / "vantor.xml"), mine);
	ASSERT_EQ(Run({ "--frames", "1", "--settings", "--set", "joystick=cursor" }).status, 0);
	EXPECT_NE(xTestFiles::ReadText(dir / "vantor.xml").find("<joystick>cursor</joystick>"), std::string::npos);
	// Like the console program, a run starts with the root as its last file.
	EXPECT_NE(xTestFiles::ReadText(dir / "vantor.xml").find("<last_file>/</last_file>"), std::string::npos);
}

TEST_F(Headless, AFailedSettingsSaveIsToldAndKeepsTheFile)
{
	const std::string mine = "<Vantor><Options><joystick>qaop</joystick></Options></Vantor>";
	ASSERT_TRUE(xTestFiles::WriteFile(dir / "vantor.xml", mine));
	ASSERT_EQ(chmod((dir / "vantor.xml").c_str(), 0444), 0);
	const eRun r = Run({ "--frames", "1", "--settings", "--set", "joystick=cursor" });
	EXPECT_NE(r.status, 0);
	EXPECT_NE(r.err.find("settings not saved"), std::string::npos) << r.err;
	EXPECT_EQ(xTestFiles::ReadText(dir / "vantor.xml"), mine);
}

TEST_F(Headless, ScriptedKeysReachTheMachine)
{
	Write("probe.sna", InputProbeSnapshot());
	enum { ROW_SYMBOL = 0, ROW_P = 1, ROW_CAPS = 2, KEMPSTON = 3 };
	struct Case
	{
		std::vector<std::string> args;
		int frames;
		unsigned char symbol_row, p_row, caps_row, kempston;
	};
	const Case cases[] = {
		// SYMBOL held over frames 10-13 and P over 11-12: P carries the shift.
		{ { "--key", "10:SYMBOL:4", "--key", "11:P" }, 11, 0xBD, 0xBF, 0xBF, 0x00 },
		{ { "--key", "10:SYMBOL:4", "--key", "11:P" }, 12, 0xBD, 0xBE, 0xBF, 0x00 },
		{ { "--key", "10:SYMBOL:4", "--key", "11:P" }, 14, 0xBD, 0xBF, 0xBF, 0x00 },
		{ { "--key", "10:SYMBOL:4", "--key", "11:P" }, 15, 0xBF, 0xBF, 0xBF, 0x00 },
		{ { "--key", "2:CAPS:5", "--key", "3:Z:1" }, 4, 0xBF, 0xBF, 0xBC, 0x00 },
		// Console buttons go through the joystick the "joystick" option selects.
		{ { "--key", "2:BUTTON_A:5", "--key", "3:UP:5" }, 5, 0xBF, 0xBF, 0xBF, 0x18 },
		{ { "--set", "joystick=qaop", "--key", "2:RIGHT:5" }, 5, 0xBF, 0xBE, 0xBF, 0x00 },
		{ { "--set", "joystick=cursor", "--key", "2:UP:5" }, 5, 0xBF, 0xBF, 0xBE, 0x00 },
		{ { "--set", "joystick=sinclair2", "--key", "2:BUTTON_Y:5" }, 5, 0xBE, 0xBF, 0xBF, 0x00 },
		{ { "--set", "joystick=sinclair2", "--key", "2:BUTTON_Y:2" }, 5, 0xBF, 0xBF, 0xBF, 0x00 },
	};
	for(const Case& c : cases)
	{
		std::vector<std::string> args = { "--open", "probe.sna", "--frames", std::to_string(c.frames), "--save", "out.sna" };
		args.insert(args.end(), c.args.begin(), c.args.end());
		const eRun r = Run(args);
		ASSERT_EQ(r.status, 0) << r.err;
		const eBytes ram = SavedRam(dir / "out.sna");
		ASSERT_FALSE(ram.empty());
		const unsigned char* seen = &ram[0x9000 - xTestFiles::RAM_START];
		const std::string what = c.args[1] + " at " + std::to_string(c.frames);
		EXPECT_EQ(seen[ROW_SYMBOL] | 0x40, c.symbol_row | 0x40) << what;
		EXPECT_EQ(seen[ROW_P] | 0x40, c.p_row | 0x40) << what;
		EXPECT_EQ(seen[ROW_CAPS] | 0x40, c.caps_row | 0x40) << what;
		EXPECT_EQ(seen[KEMPSTON], c.kempston) << what;
	}
}

TEST_F(Headless, StartOpensTheMenuOverThePicture)
{
	Write("game.sna", xTestFiles::Sna48(xTestFiles::ParkedRam(), 7));
	ASSERT_EQ(Run({ "--open", "game.sna", "--frames", "2", "--screenshot", "plain.png", "--overlay" }).status, 0);
	ASSERT_EQ(Run({ "--open", "game.sna", "--key", "0:START:1", "--frames", "3", "--screenshot", "menu.png", "--overlay" })
	              .status,
	          0);
	ASSERT_EQ(Run({ "--open", "game.sna", "--key", "0:START:1", "--frames", "3", "--screenshot", "hidden.png" }).status, 0);
	const std::vector<unsigned char> white = { 200, 200, 200 };
	EXPECT_EQ(Pixel(dir / "plain.png", 10, 10), white);
	EXPECT_EQ(Pixel(dir / "hidden.png", 10, 10), white) << "without --overlay the picture alone";
	const std::vector<unsigned char> menu = Pixel(dir / "menu.png", 10, 10);
	ASSERT_EQ(menu.size(), 3u);
	EXPECT_NE(menu, white) << "the menu is blended in";
}

TEST_F(Headless, MenuKeyRepeatRunsOnEmulatedTime)
{
	// A held direction repeats after 200 ms, then every 20 ms, of the
	// machine's time (a frame is 20.48 ms): held 8 frames it moves the
	// keyboard's focus once, held 14 frames as far as three single presses,
	// however fast the host runs the frames.
	const std::vector<std::string> open = { "--frames", "90", "--key", "50:SELECT", "--overlay" };
	auto shot = [&](std::vector<std::string> keys, const char* png) {
		std::vector<std::string> args = open;
		args.insert(args.end(), keys.begin(), keys.end());
		args.push_back("--screenshot");
		args.push_back(png);
		EXPECT_EQ(Run(args).status, 0);
		return xTestFiles::ReadText(dir / png);
	};
	const std::string once = shot({ "--key", "55:DOWN:1" }, "once.png");
	const std::string thrice = shot({ "--key", "55:DOWN:1", "--key", "58:DOWN:1", "--key", "61:DOWN:1" }, "thrice.png");
	ASSERT_NE(once, thrice);
	EXPECT_EQ(shot({ "--key", "55:DOWN:8" }, "held8.png"), once);
	EXPECT_EQ(shot({ "--key", "55:DOWN:14" }, "held14.png"), thrice);
}

TEST_F(Headless, RecordsTheChosenSoundSource)
{
	Write("game.sna", xTestFiles::Sna48(xTestFiles::ParkedRam(), 0));
	const eRun r = Run({ "--open", "game.sna", "--frames", "10", "--wav", "beeper", "b.wav", "--wav", "ay", "a.wav" });
	ASSERT_EQ(r.status, 0) << r.err;
	for(const char* name : { "b.wav", "a.wav" })
	{
		eBytes d;
		ASSERT_TRUE(xTestFiles::ReadFile(dir / name, &d));
		ASSERT_GE(d.size(), 44u);
		// 10 frames of 71680 T-states at 3.5 MHz: 9031.68 samples of 4 bytes.
		const size_t samples = (d.size() - 44) / 4;
		EXPECT_NEAR(double(samples), 9031.7, 2.0) << name;
	}
}

// The recording goes beside the old file and replaces it only when complete:
// a run killed by a full disk, or one refused at the start, keeps it.
TEST_F(Headless, ARecordingThatFailsKeepsTheOldWav)
{
	Write("game.sna", xTestFiles::Sna48(xTestFiles::ParkedRam(), 0));
	ASSERT_TRUE(xTestFiles::WriteFile(dir / "old.wav", "the old recording"));
	// 100 frames make 350 KB; the disk holds 50 KB, and the run is killed
	// for passing it.
	const eRun killed = Run({ "--open", "game.sna", "--frames", "100", "--wav", "beeper", "old.wav" }, "ulimit -f 100");
	EXPECT_NE(killed.status, 0);
	EXPECT_EQ(xTestFiles::ReadText(dir / "old.wav"), "the old recording");
	ASSERT_EQ(chmod((dir / "old.wav").c_str(), 0444), 0);
	const eRun refused = Run({ "--open", "game.sna", "--frames", "2", "--wav", "beeper", "old.wav" });
	EXPECT_NE(refused.status, 0);
	EXPECT_NE(refused.err.find("cannot write old.wav: the file is read-only"), std::string::npos) << refused.err;
	EXPECT_EQ(xTestFiles::ReadText(dir / "old.wav"), "the old recording");
	// A recording that completes replaces it, keeping its permission bits.
	ASSERT_EQ(chmod((dir / "old.wav").c_str(), 0640), 0);
	ASSERT_EQ(Run({ "--open", "game.sna", "--frames", "2", "--wav", "beeper", "old.wav" }).status, 0);
	const std::string wav = xTestFiles::ReadText(dir / "old.wav");
	EXPECT_EQ(wav.substr(0, 4), "RIFF");
	struct stat st;
	ASSERT_EQ(stat((dir / "old.wav").c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// The left samples of a 16-bit stereo WAV written by a run.
std::vector<int> WavLeft(const std::string& path)
{
	eBytes d;
	if(!xTestFiles::ReadFile(path, &d) || d.size() < 44)
		return {};
	std::vector<int> left;
	for(size_t i = 44; i + 4 <= d.size(); i += 4)
		left.push_back(int16_t(d[i] | d[i + 1] << 8));
	return left;
}

int PeakToPeak(const std::vector<int>& s)
{
	if(s.empty())
		return -1;
	const auto mm = std::minmax_element(s.begin(), s.end());
	return *mm.second - *mm.first;
}

// BEEP 1,0 typed into the built-in BASIC, recorded as heard.
TEST_F(Headless, BasicBeepIsHeardOnAFreshStartAtTheVolumeSet)
{
	const std::vector<std::string> beep = { "--frames", "300", "--key", "150:B", "--key", "158:E", "--key", "166:E",
		"--key", "174:P", "--key", "182:SPACE", "--key", "190:1", "--key", "198:SYMBOL:3", "--key", "199:N",
		"--key", "206:0", "--key", "214:ENTER", "--wav", "mix", "m.wav", "--wav", "beeper", "b.wav" };
	auto run = [&](const char* volume) {
		std::vector<std::string> args = beep;
		if(volume)
		{
			args.push_back("--set");
			args.push_back(std::string("volume=") + volume);
		}
		const eRun r = Run(args);
		EXPECT_EQ(r.status, 0) << r.err;
		EXPECT_EQ(WavLeft(dir / "m.wav"), WavLeft(dir / "b.wav")) << "only the beeper sounds";
		return PeakToPeak(WavLeft(dir / "m.wav"));
	};
	const int fresh = run(nullptr);
	if(fresh == 0)
		GTEST_SKIP() << "the machine does not boot to BASIC with the ROMs of this build";
	EXPECT_GT(fresh, 2000);
	const int half = run("50%");
	const int full = run("100%");
	EXPECT_EQ(half, fresh) << "50 % is the default";
	EXPECT_NEAR(double(full), 2.0 * half, 4.0);
	EXPECT_EQ(run("mute"), 0);
}

// BASIC lines for tapes and disks.
eBytes Tokens(std::initializer_list<eBytes> parts)
{
	eBytes t;
	for(const eBytes& p : parts)
		t.insert(t.end(), p.begin(), p.end());
	return t;
}

eBytes Num(int n)
{
	eBytes t;
	xTestFiles::AppendBasicNumber(&t, n);
	return t;
}

enum { T_BORDER = 0xE7, T_PAUSE = 0xF2, T_LOAD = 0xEF, T_CODE = 0xAF, T_BEEP = 0xD7 };

// "10 <first>: BORDER 4: PAUSE 0" as a program autostarting at line 10.
eBytes GreenAfter(const eBytes& first)
{
	eBytes tokens = first;
	if(!tokens.empty())
		tokens.push_back(':');
	const eBytes rest = Tokens({ { T_BORDER }, Num(4), { ':', T_PAUSE }, Num(0) });
	tokens.insert(tokens.end(), rest.begin(), rest.end());
	eBytes program;
	xTestFiles::AppendBasicLine(&program, 10, tokens);
	return program;
}

// A CODE block of the ROM's format: header and data.
void AppendCode(eBytes* tap, const std::string& name, int address, const eBytes& data)
{
	eBytes header = { 3 };
	for(size_t i = 0; i < 10; ++i)
		header.push_back(i < name.size() ? (unsigned char)name[i] : ' ');
	const unsigned char fields[] = { (unsigned char)data.size(), (unsigned char)(data.size() >> 8),
		(unsigned char)address, (unsigned char)(address >> 8), 0, 0x80 };
	header.insert(header.end(), fields, fields + sizeof(fields));
	xTestFiles::AppendTapBlock(tap, 0x00, header);
	xTestFiles::AppendTapBlock(tap, 0xFF, data);
}

// An SCL disk holding one BASIC file "boot" that the disk system runs.
eBytes BootDisk(const eBytes& program)
{
	eBytes body = program;
	const unsigned char tail[] = { 0x80, 0xAA, 10, 0 };
	body.insert(body.end(), tail, tail + sizeof(tail));
	eBytes scl = { 'S', 'I', 'N', 'C', 'L', 'A', 'I', 'R', 1 };
	const std::string name = "boot    ";
	scl.insert(scl.end(), name.begin(), name.end());
	const size_t len = program.size();
	const unsigned char header[] = { 'B', (unsigned char)len, (unsigned char)(len >> 8), (unsigned char)len,
		(unsigned char)(len >> 8), (unsigned char)((body.size() + 255) / 256) };
	scl.insert(scl.end(), header, header + sizeof(header));
	body.resize((body.size() + 255) / 256 * 256, 0);
	scl.insert(scl.end(), body.begin(), body.end());
	uint32_t sum = 0;
	for(unsigned char b : scl)
		sum += b;
	for(int i = 0; i < 4; ++i)
		scl.push_back((unsigned char)(sum >> (8 * i)));
	return scl;
}

const std::string kPeerRoms = VANTOR_SOURCE_DIR "/../shared/peers/roms/";
const std::vector<unsigned char> kGreen = { 0, 200, 0 };

// Opening a tape or a disk starts it: no key pressed, with the built-in ROMs
// and with a user's, in 128K and 48K mode.
TEST_F(Headless, AutoLoadStartsWhatIsOpened)
{
	Write("marker.tap", xTestFiles::BasicTap("marker", GreenAfter({}), 10));
	Write("boot.scl", BootDisk(GreenAfter({})));
	struct Case { const char* what; const char* file; bool mode_48k; std::vector<std::pair<const char*, const char*>> roms; };
	const Case cases[] = {
		{ "tape, built-in ROMs", "marker.tap", false, {} },
		{ "tape, built-in ROMs, 48K mode", "marker.tap", true, {} },
		{ "tape, the user's 48K BASIC", "marker.tap", true, { { "48.rom", "48.rom" } } },
		{ "tape, the user's 128K ROMs", "marker.tap", false, { { "128-0.rom", "128.rom" }, { "128-1.rom", "48.rom" } } },
		{ "disk, built-in disk system", "boot.scl", false, {} },
		// TR-DOS calls into the 48K BASIC it was made for.
		{ "disk, the user's TR-DOS and 48K BASIC", "boot.scl", false, { { "trdos503.rom", "trdos.rom" }, { "48.rom", "48.rom" } } },
	};
	for(const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		std::system(("rm -rf " + Quote(dir / "roms")).c_str());
		bool have = true;
		for(const auto& r : c.roms)
		{
			have = have && xTestFiles::Exists(kPeerRoms + r.first);
			std::system(("mkdir -p " + Quote(dir / "roms") + " && cp " + Quote(kPeerRoms + r.first) + " " +
			             Quote(dir / (std::string("roms/") + r.second)) + " 2>/dev/null").c_str());
		}
		if(!have)
		{
			std::cout << "skipped: " << c.what << " (no peer ROMs)\n";
			continue;
		}
		const eRun r = Run({ "--set", std::string("mode 48k=") + (c.mode_48k ? "on" : "off"), "--open", c.file,
		                     "--frames", "1500", "--screenshot", "s.png" });
		ASSERT_EQ(r.status, 0) << r.err;
		EXPECT_EQ(Pixel(dir / "s.png", 0, 0), kGreen) << "green border: the program ran";
	}
	std::system(("rm -rf " + Quote(dir / "roms")).c_str());
}

// A program that loads a block, waits ten seconds (long enough for the
// tape to run past the next block's header) and loads the next: the deck
// stops while no loader reads it and starts again for the second load.
TEST_F(Headless, TapeAutoStartLoadsAMultiLoadWithPausesBetweenBlocks)
{
	const eBytes code(16, 0xC9);
	const eBytes load_code = { T_LOAD, '"', '"', T_CODE };
	eBytes first = load_code;
	first.push_back(':');
	first.push_back(T_PAUSE);
	const eBytes n500 = Num(500);
	first.insert(first.end(), n500.begin(), n500.end());
	first.push_back(':');
	first.insert(first.end(), load_code.begin(), load_code.end());
	eBytes tap = xTestFiles::BasicTap("multi", GreenAfter(first), 10);
	AppendCode(&tap, "level1", 40000, code);
	AppendCode(&tap, "level2", 41000, code);
	Write("multi.tap", tap);
	struct Case { const char* auto_start; bool loads; };
	for(const Case& c : { Case{ "on", true }, Case{ "off", false } })
	{
		SCOPED_TRACE(c.auto_start);
		const eRun r = Run({ "--set", std::string("tape auto-start=") + c.auto_start, "--open", "multi.tap",
		                     "--fast-tape", "--frames", "2500", "--screenshot", "s.png" });
		ASSERT_EQ(r.status, 0) << r.err;
		EXPECT_EQ(Pixel(dir / "s.png", 0, 0) == kGreen, c.loads) << "green border: both levels loaded";
	}
}

// A program's first sound after a fast load is heard for its whole length:
// full speed ends with the load.
TEST_F(Headless, TheFirstBeepAfterAFastLoadHasItsFullLength)
{
	const eBytes beep = Tokens({ { T_BEEP }, Num(2), { ',' }, Num(0) });
	Write("beep.tap", xTestFiles::BasicTap("beep", GreenAfter(beep), 10));
	const eRun r = Run({ "--open", "beep.tap", "--fast-tape", "--frames", "900", "--wav", "beeper", "b.wav",
	                     "--set", "volume=100%", "--screenshot", "s.png" });
	ASSERT_EQ(r.status, 0) << r.err;
	EXPECT_EQ(Pixel(dir / "s.png", 0, 0), kGreen) << "the program ran to its end";
	const std::vector<int> s = WavLeft(dir / "b.wav");
	ASSERT_FALSE(s.empty());
	const int peak = *std::max_element(s.begin(), s.end());
	size_t first = s.size(), last = 0;
	for(size_t i = 0; i < s.size(); ++i)
	{
		if(s[i] > peak / 2)
		{
			first = std::min(first, i);
			last = i;
		}
	}
	ASSERT_LT(first, last);
	// BEEP 2: two seconds of 44100 Hz samples.
	EXPECT_NEAR(double(last - first), 88200.0, 2000.0);
}

TEST_F(Headless, BenchReportsOnTheLastLine)
{
	const eRun r = Run({ "--frames", "20", "--bench" });
	ASSERT_EQ(r.status, 0) << r.err;
	const size_t last = r.out.rfind("frames/s: ");
	ASSERT_NE(last, std::string::npos) << r.out;
	EXPECT_EQ(r.out.find('\n', last), r.out.size() - 1);
	EXPECT_NE(r.out.find(" T-states/s: ", last), std::string::npos);
}

// Boots 48K BASIC, types LOAD "" and plays a tape whose program turns the border green.
TEST_F(Headless, TypedLoadRunsATapeProgram)
{
	// The machine boots the 48K ROM in 48K mode; give it Debian's open 48K BASIC
	// as the user's ROM when the build has no image of its own.
	if(xTestFiles::Exists(SYSTEM_48K_ROM))
	{
		std::system(("mkdir -p " + Quote(dir / "roms") + " && cp " + Quote(SYSTEM_48K_ROM) + " " +
		             Quote(dir / "roms/48.rom")).c_str());
	}
	ASSERT_EQ(Run({ "--set", "mode 48k=on", "--frames", "150", "--screenshot", "boot.png" }).status, 0);
	const std::vector<unsigned char> white = { 200, 200, 200 };
	if(Pixel(dir / "boot.png", 0, 0) != white || Pixel(dir / "boot.png", 160, 120) != white ||
	   Pixel(dir / "boot.png", 40, 200) != white)
		GTEST_SKIP() << "the machine does not boot to BASIC with the ROMs of this build";

	Write("marker.tap", xTestFiles::BorderProgramTap(4));
	// The open 48K BASIC takes its keywords letter by letter.
	// Typed by hand here: the program's own typing is off.
	const eRun r = Run({ "--set", "mode 48k=on", "--set", "auto-load=off", "--open", "marker.tap", "--key", "150:L", "--key", "155:O", "--key",
	                     "160:A", "--key", "165:D", "--key", "170:SPACE", "--key", "175:SYMBOL:12", "--key", "177:P",
	                     "--key", "183:P", "--key", "195:ENTER", "--tape", "205", "--fast-tape", "--frames", "1500",
	                     "--screenshot", "loaded.png" });
	ASSERT_EQ(r.status, 0) << r.err;
	EXPECT_EQ(Pixel(dir / "loaded.png", 0, 0), (std::vector<unsigned char>{ 0, 200, 0 })) << "green border";
}

}//namespace

// --rewind steps back a second at a time at the frame it names, the last
// step to the oldest state kept, and fails when there is nothing older.
TEST_F(Headless, RewindStepsBackSeconds)
{
	Write("game.sna", xTestFiles::Sna48(xTestFiles::ParkedRam(), 2));
	eRun r = Run({ "--open", "game.sna", "--frames", "160", "--rewind", "150:2" });
	ASSERT_EQ(r.status, 0) << r.err;
	r = Run({ "--open", "game.sna", "--frames", "160", "--rewind", "150:4" });
	EXPECT_NE(r.status, 0);
	EXPECT_NE(r.err.find("--rewind: only 3 s to go back at frame 150"), std::string::npos) << r.err;
	r = Run({ "--rewind", "150" });
	EXPECT_NE(r.status, 0);
	EXPECT_NE(r.err.find("--rewind"), std::string::npos) << r.err;
}
