// The machine boots the built-in ROM set: the service ROM's menu, the way
// to each of its choices, OpenSE BASIC answering typed input, and 48K mode.
#include "tests/roms/machine_rig.h"

#include <gtest/gtest.h>

using namespace xRomTest;

namespace
{

// OpenSE BASIC's start-up line.
const char* const kBasicStartUp = "1981 Nine Tiles Networks Ltd";
const int kBootLimit = 250;

}//namespace

TEST(Boot, ServiceMenuShowsItsChoices)
{
	eDazuzo m;
	m.Reset();
	RunFrames(m, 5);
	eFont font = ServiceFont(m);
	ASSERT_TRUE(font);
	EXPECT_EQ(PictureRow(m, 9, font, 32, 64), "          1  128K BASIC         ");
	EXPECT_EQ(PictureRow(m, 11, font, 32, 64), "          2  48K BASIC          ");
	EXPECT_EQ(PictureRow(m, 13, font, 32, 64), "          3  DISK               ");
	EXPECT_EQ(m.Get<eRom>()->Page(), int(eMemory::P_ROM_SYS));
}

// Without input the menu waits about two seconds, then starts 128K BASIC
// through the editor ROM.
TEST(Boot, ChoosesTheEditorRomByItselfAfterTwoSeconds)
{
	eDazuzo m;
	m.Reset();
	ePageWatch watch;
	watch.Attach(m);
	RunFrames(m, 85);
	EXPECT_TRUE(PictureHas(m, "128K BASIC", ServiceFont(m), 32, 64));
	EXPECT_FALSE(watch.ran[eMemory::P_ROM_128]);
	int frames = FramesUntil(m, kBasicStartUp, Basic48Font(m), kBootLimit);
	EXPECT_GT(frames, 0);
	EXPECT_TRUE(watch.ran[eMemory::P_ROM_128]);
	EXPECT_TRUE(watch.ran[eMemory::P_ROM_48]);
	EXPECT_FALSE(watch.dos_cold_start);
}

struct eChoice
{
	const char* name;
	const char* keys;         // matrix keys pressed one after another
	const char* joystick;     // Kempston directions and fire after the keys
	bool editor;              // the 128K editor ROM ran
	bool disk;                // the disk system's cold start ran
};

void PrintTo(const eChoice& c, std::ostream* os)
{
	*os << c.name;
}


class BootChoice : public ::testing::TestWithParam<eChoice> {};

TEST_P(BootChoice, ReachesTheChosenSystem)
{
	const eChoice& c = GetParam();
	eDazuzo m;
	m.Reset();
	ePageWatch watch;
	watch.Attach(m);
	RunFrames(m, 5);
	for(const char* k = c.keys; *k; ++k)
		Press(m, *k);
	for(const char* j = c.joystick; *j; ++j)
		Joystick(m, *j);
	// With no disk in drive A the disk system reports it and stops in BASIC.
	const char* expected = c.disk ? "No disk" : kBasicStartUp;
	EXPECT_GT(FramesUntil(m, expected, Basic48Font(m), kBootLimit), 0) << c.name;
	EXPECT_EQ(watch.ran[eMemory::P_ROM_128], c.editor) << c.name;
	EXPECT_EQ(watch.dos_cold_start, c.disk) << c.name;
	EXPECT_TRUE(watch.ran[eMemory::P_ROM_48]) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Inputs, BootChoice, ::testing::Values(
	eChoice{ "key 1", "1", "", true, false },
	eChoice{ "key 2", "2", "", false, false },
	eChoice{ "key 3", "3", "", false, true },
	eChoice{ "fire on the first choice", "", "f", true, false },
	eChoice{ "joystick down, fire", "", "df", false, false },
	eChoice{ "joystick down twice, fire", "", "ddf", false, true },
	eChoice{ "joystick up wraps to the last choice", "", "uf", false, true },
	eChoice{ "down past the last wraps to the first", "", "dddf", true, false },
	eChoice{ "cursor 6 and ENTER", "6e", "", false, false },
	eChoice{ "cursor 6, 7 and 0", "670", "", true, false }
), [](const ::testing::TestParamInfo<eChoice>& param) { return "case" + std::to_string(param.index); });

TEST(Boot, BasicAnswersTypedInput)
{
	eDazuzo m;
	m.Reset();
	ASSERT_GT(FramesUntil(m, kBasicStartUp, Basic48Font(m), kBootLimit), 0);
	RunFrames(m, 10);
	const std::string four = "4" + std::string(31, ' ');
	for(int r = 0; r < ROWS; ++r)
		ASSERT_NE(PictureRow(m, r, Basic48Font(m)), four) << "row " << r << " before typing";
	Type(m, "print 2+2\n");
	RunFrames(m, 10);
	bool shown = false;
	for(int r = 0; r < ROWS; ++r)
		shown = shown || PictureRow(m, r, Basic48Font(m)) == four;
	EXPECT_TRUE(shown) << PictureText(m, Basic48Font(m));
}

TEST(Boot, Mode48kResetStartsIn48kBasic)
{
	eDazuzo m;
	m.Mode48k(true);
	m.Reset();
	ePageWatch watch;
	watch.Attach(m);
	EXPECT_GT(FramesUntil(m, kBasicStartUp, Basic48Font(m), 100), 0);
	EXPECT_EQ(watch.first_page, int(eMemory::P_ROM_48));
	EXPECT_FALSE(watch.ran[eMemory::P_ROM_SYS]);
	EXPECT_FALSE(watch.ran[eMemory::P_ROM_128]);
	// Back in 128K mode the next reset shows the menu again.
	m.Mode48k(false);
	m.Reset();
	RunFrames(m, 5);
	EXPECT_TRUE(PictureHas(m, "128K BASIC", ServiceFont(m), 32, 64));
}
