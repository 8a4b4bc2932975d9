// The libretro core driven through its own API as a frontend drives it:
// loaded with dlopen, fed pad and keyboard input, its picture, sound and
// save states checked.
#include "tests/libretro/frontend.h"

#include "host/palette.h"
#include "tests/platform/tape_builder.h"
#include "tests/platform/test_files.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace xRetroTest
{

eFrontend* frontend = nullptr;

namespace
{

using xTestFiles::eTempDir;

const char kCorePath[] = VANTOR_BINARY_DIR "/libretro/vantor_libretro.so";

class LibretroCore : public ::testing::Test
{
protected:
	void SetUp() override
	{
		ASSERT_TRUE(core.Load(kCorePath)) << dlerror();
		frontend = &f;
		f.system_dir = system_dir.Path();
	}
	void TearDown() override
	{
		if(started)
			Stop();
		frontend = nullptr;
	}
	// As RetroArch starts a core: callbacks, environment, init, the game.
	bool Start(const char* path)
	{
		core.set_environment(Environment);
		core.set_video_refresh(Video);
		core.set_audio_sample(AudioSample);
		core.set_audio_sample_batch(AudioBatch);
		core.set_input_poll(InputPoll);
		core.set_input_state(InputState);
		core.init();
		started = true;
		retro_game_info game = {};
		game.path = path;
		return core.load_game(path ? &game : nullptr);
	}
	void Stop()
	{
		core.unload_game();
		core.deinit();
		started = false;
	}
	void Run(int frames)
	{
		for(int i = 0; i < frames; ++i)
			core.run();
	}
	void Type(unsigned keycode)
	{
		ASSERT_NE(nullptr, f.keyboard);
		f.keyboard(true, keycode, 0, 0);
		Run(3);
		f.keyboard(false, keycode, 0, 0);
		Run(3);
	}
	void Hold(unsigned id, int frames)
	{
		f.pad |= 1u << id;
		Run(frames);
		f.pad &= ~(1u << id);
	}
	// The border's colour, left of the paper half way down.
	uint16_t Border() const { return f.picture.at(size_t(120) * 320 + 8); }
	// The whole left border in one colour (loading stripes are not).
	bool BorderAll(uint16_t colour) const
	{
		for(size_t y = 0; y < 240; ++y)
		{
			if(f.picture.at(y * 320 + 8) != colour)
				return false;
		}
		return true;
	}

	eCore core;
	eFrontend f;
	eTempDir system_dir;
	bool started = false;
};

TEST_F(LibretroCore, DescribesTheMachineAsAFrontendNeedsIt)
{
	EXPECT_EQ(unsigned(RETRO_API_VERSION), core.api_version());
	retro_system_info info;
	core.get_system_info(&info);
	EXPECT_STREQ("Vantor", info.library_name);
	const std::string extensions = info.valid_extensions;
	for(const char* e : { "sna", "z80", "trd", "scl", "tap", "csw", "tzx", "zip" })
		EXPECT_NE(std::string::npos, extensions.find(e)) << e;
	ASSERT_TRUE(Start(nullptr));
	retro_system_av_info av;
	core.get_system_av_info(&av);
	EXPECT_EQ(320u, av.geometry.base_width);
	EXPECT_EQ(240u, av.geometry.base_height);
	EXPECT_DOUBLE_EQ(3500000.0 / 71680.0, av.timing.fps);
	EXPECT_DOUBLE_EQ(44100.0, av.timing.sample_rate);
	EXPECT_EQ(RETRO_PIXEL_FORMAT_RGB565, f.pixel_format);
	// One core option per machine setting a player changes per game; a
	// renamed option would silently drop out of the frontend's list.
	for(const char* key : { "vantor_mode_48k", "vantor_memory", "vantor_sound_chip", "vantor_ay_stereo",
	                        "vantor_turbo_sound", "vantor_covox", "vantor_sound", "vantor_joystick",
	                        "vantor_auto_load", "vantor_tape_auto_start", "vantor_fast_tape",
	                        "vantor_disk_write_back" })
		EXPECT_TRUE(f.declared.count(key)) << key;
}

// Every run is one emulated frame: 320 x 240 pixels and 44100 / 48.83 sample frames.
TEST_F(LibretroCore, EveryRunGivesOneFrameOfPictureAndSound)
{
	ASSERT_TRUE(Start(nullptr));
	Run(1);
	f.sound.clear();
	Run(100);
	EXPECT_EQ(320u, f.width);
	EXPECT_EQ(240u, f.height);
	const size_t frames = f.sound.size() / 2;
	EXPECT_GE(frames, size_t(100 * 903));
	EXPECT_LE(frames, size_t(100 * 904));
}

TEST_F(LibretroCore, RefusesAFileItCannotOpen)
{
	const std::string missing = system_dir / "missing.tap";
	EXPECT_FALSE(Start(missing.c_str()));
}

// A tape opened by the frontend loads and runs by itself: its program sets
// the border. With fast tape the same load takes far fewer runs, since a
// run covers several frames while the loader is skipped through (the reset
// and the typing of LOAD "" before it stay at real speed).
TEST_F(LibretroCore, TapeLoadsAndRunsByItself)
{
	enum { RED = 2, LIMIT = 3000 };
	const std::string tape = system_dir / "marker.tap";
	ASSERT_TRUE(xTestFiles::WriteFile(tape, xTestFiles::BorderProgramTap(RED)));
	auto runs_to_load = [&](const char* fast) {
		f.variables["vantor_fast_tape"] = fast;
		if(!Start(tape.c_str()))
			return -1;
		int runs = 1;
		for(Run(1); runs < LIMIT && !BorderAll(xHost::palette16[RED]); ++runs)
			Run(1);
		Stop();
		return runs;
	};
	const int normal = runs_to_load("off");
	const int fast = runs_to_load("on");
	EXPECT_LT(normal, int(LIMIT));
	EXPECT_GT(normal, 0);
	EXPECT_LT(fast * 2, normal) << "fast " << fast << " runs, normal " << normal;
}

// The frontend's keyboard types into BASIC: a key typed changes the screen
// that the same run without it shows.
TEST_F(LibretroCore, KeyboardReachesTheMachine)
{
	f.variables["vantor_mode_48k"] = "on";
	ASSERT_TRUE(Start(nullptr));
	Run(200);
	Run(6);
	const std::vector<uint16_t> untouched = f.picture;
	Stop();

	ASSERT_TRUE(Start(nullptr));
	Run(200);
	Type(RETROK_p); // PRINT in 48K BASIC
	EXPECT_NE(untouched, f.picture);
}

// START on the RetroPad opens our menu over the picture; SELECT with it asks
// the frontend to shut the core down.
TEST_F(LibretroCore, PadOpensTheMenuAndQuits)
{
	ASSERT_TRUE(Start(nullptr));
	Run(50);
	const std::vector<uint16_t> before = f.picture;
	Hold(RETRO_DEVICE_ID_JOYPAD_START, 2);
	Run(2);
	EXPECT_NE(before, f.picture);
	EXPECT_FALSE(f.shutdown);
	f.pad = 1u << RETRO_DEVICE_ID_JOYPAD_START | 1u << RETRO_DEVICE_ID_JOYPAD_SELECT;
	Run(2);
	f.pad = 0;
	EXPECT_TRUE(f.shutdown);
}

// A 48K BASIC of the user's that only sets a blue border and stops.
bool WriteBlueBorderRom(const std::string& path)
{
	std::vector<unsigned char> rom(16384, 0);
	const unsigned char program[] = { 0xF3, 0x3E, 0x01, 0xD3, 0xFE, 0x76 }; // DI; LD A,1; OUT (254),A; HALT
	std::copy(program, program + sizeof(program), rom.begin());
	return xTestFiles::WriteFile(path, rom);
}

enum { BLUE = 1 };

// The user's own ROMs come from the frontend's system folder.
TEST_F(LibretroCore, UsersRomsFromTheSystemFolder)
{
	ASSERT_TRUE(WriteBlueBorderRom(system_dir / "48.rom"));
	f.variables["vantor_mode_48k"] = "on";
	ASSERT_TRUE(Start(nullptr));
	Run(5);
	EXPECT_EQ(xHost::palette16[BLUE], Border());
}

// A core option the player changes takes effect: in 48K mode the next reset
// starts 48K BASIC (here the user's) instead of the service menu.
TEST_F(LibretroCore, CoreOptionsChangeTheMachine)
{
	ASSERT_TRUE(WriteBlueBorderRom(system_dir / "48.rom"));
	ASSERT_TRUE(Start(nullptr));
	Run(5);
	EXPECT_NE(xHost::palette16[BLUE], Border());
	f.variables["vantor_mode_48k"] = "on";
	f.variables_updated = true;
	Run(1);
	core.reset();
	Run(5);
	EXPECT_EQ(xHost::palette16[BLUE], Border());
}

// The left channel's spread over the sound taken since the last clear.
int Spread(const std::vector<int16_t>& sound)
{
	int low = 0, high = 0;
	for(size_t i = 0; i < sound.size(); i += 2)
	{
		low = std::min<int>(low, sound[i]);
		high = std::max<int>(high, sound[i]);
	}
	return high - low;
}

// The mixed output reaches the frontend: a 48K ROM of the user's that
// toggles the speaker about 1300 times a second is heard, one that only
// halts is silent.
TEST_F(LibretroCore, SpeakerIsHeardThroughTheMix)
{
	std::vector<unsigned char> rom(16384, 0);
	// DI; LD A,16; loop: XOR 16; OUT (254),A; LD B,100; DJNZ $; JR loop
	const unsigned char program[] = { 0xF3, 0x3E, 0x10, 0xEE, 0x10, 0xD3, 0xFE, 0x06, 0x64, 0x10, 0xFE, 0x18, 0xF6 };
	std::copy(program, program + sizeof(program), rom.begin());
	ASSERT_TRUE(xTestFiles::WriteFile(system_dir / "48.rom", rom));
	f.variables["vantor_mode_48k"] = "on";
	ASSERT_TRUE(Start(nullptr));
	Run(5);
	f.sound.clear();
	Run(50);
	EXPECT_GT(Spread(f.sound), 1500); // about 3200 at the default volume
	Stop();

	ASSERT_TRUE(WriteBlueBorderRom(system_dir / "48.rom"));
	ASSERT_TRUE(Start(nullptr));
	Run(5);
	f.sound.clear();
	Run(50);
	EXPECT_LT(Spread(f.sound), 50);
}

// What the frontend saw over some runs: every picture and all the sound.
struct eRecording
{
	std::vector<std::vector<uint16_t>> pictures;
	std::vector<int16_t> sound;
};

// A save state taken mid-program and loaded again gives the very frames
// that followed it the first time. The program (the user's 48K ROM) never
// settles: it counts through memory and sends the low byte of its pointer
// to the border and the speaker.
TEST_F(LibretroCore, SaveStateResumesExactly)
{
	std::vector<unsigned char> rom(16384, 0);
	// DI; LD HL,16384; loop: INC (HL); INC HL; LD A,L; OUT (254),A; JR loop
	const unsigned char program[] = { 0xF3, 0x21, 0x00, 0x40, 0x34, 0x23, 0x7D, 0xD3, 0xFE, 0x18, 0xF9 };
	std::copy(program, program + sizeof(program), rom.begin());
	ASSERT_TRUE(xTestFiles::WriteFile(system_dir / "48.rom", rom));
	f.variables["vantor_mode_48k"] = "on";
	ASSERT_TRUE(Start(nullptr));
	Run(37);
	const size_t size = core.serialize_size();
	ASSERT_GT(size, size_t(48 * 1024));
	std::vector<unsigned char> state(size);
	ASSERT_TRUE(core.serialize(state.data(), state.size()));
	std::vector<unsigned char> small(size - 1, 0xA5);
	EXPECT_FALSE(core.serialize(small.data(), small.size())) << "a buffer too small is refused";
	EXPECT_EQ(std::vector<unsigned char>(size - 1, 0xA5), small) << "and left as it was";

	auto record = [&](eRecording* r) {
		f.sound.clear();
		for(int i = 0; i < 20; ++i)
		{
			Run(1);
			r->pictures.push_back(f.picture);
		}
		r->sound = f.sound;
	};
	eRecording first, again;
	record(&first);
	EXPECT_EQ(size, core.serialize_size()) << "the size a frontend was told stays";
	ASSERT_TRUE(core.unserialize(state.data(), state.size()));
	record(&again);
	EXPECT_NE(first.pictures.front(), first.pictures.back()) << "the program changes the picture";
	EXPECT_TRUE(first.pictures == again.pictures);
	EXPECT_TRUE(first.sound == again.sound);

	// A damaged state is refused and the machine runs on as before.
	std::vector<unsigned char> damaged = state;
	damaged[0] ^= 0xFF;
	ASSERT_TRUE(core.unserialize(state.data(), state.size()));
	EXPECT_FALSE(core.unserialize(damaged.data(), damaged.size()));
	EXPECT_FALSE(core.unserialize(state.data(), state.size() / 2));
	eRecording after_refusal;
	record(&after_refusal);
	EXPECT_TRUE(first.pictures == after_refusal.pictures);
}

}//namespace
}//namespace xRetroTest
