// Protects the look of the menu, the browser and the keyboard over the
// running machine: highlight colours at known pixels and the texts in our
// font, in pictures made in-process and by vantor-headless --overlay.
#include <gtest/gtest.h>

#include <png.h>
#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <string>

#include "options/option.h"
#include "platform/screenshot.h"
#include "tests/platform/tape_builder.h"
#include "tests/ui/picture_expectations.h"
#include "tests/ui/temp_tree.h"
#include "tests/ui/ui_session.h"

using namespace xUiTest;

namespace
{

enum { kRgbBytes = 320 * 240 * 3 };

std::string Joined(const std::vector<std::string>& lines)
{
	std::string s;
	for(const std::string& l : lines)
		s += l + "\n";
	return s;
}

class PictureTest : public UiSession
{
protected:
	// The picture with the overlay blended in, also kept as a PNG beside the test.
	std::vector<uint8_t> Picture(const char* png_name)
	{
		handler->OnLoop();
		std::vector<uint8_t> rgb(kRgbBytes);
		xPlatform::PictureToRgb(handler->VideoData(), handler->OverlayData(), rgb.data());
		EXPECT_NE(handler->OverlayData(), nullptr);
		EXPECT_TRUE(xPlatform::WritePng(png_name, rgb.data()));
		return rgb;
	}
	void Frames(int n)
	{
		for(int i = 0; i < n; ++i)
			handler->OnLoop();
	}
};

TEST_F(PictureTest, Menu)
{
	Frames(50); // the machine's own picture under the menu
	Tap("m");
	const std::vector<uint8_t> rgb = Picture("menu.png");
	EXPECT_EQ(Joined(Check(rgb.data(), MenuPicture())), "");
}

TEST_F(PictureTest, Browser)
{
	eTempTree tree;
	ASSERT_TRUE(tree.Ok());
	tree.Dir("games/");
	tree.File("elite.tap");
	tree.File("notes.txt");
	xPlatform::SetLastFile(tree.Path("x").c_str());
	Frames(50);
	Tap("m");
	Tap("f");
	const std::vector<uint8_t> rgb = Picture("browser.png");
	EXPECT_EQ(Joined(Check(rgb.data(), BrowserPicture())), "");
}

TEST_F(PictureTest, Keyboard)
{
	Frames(50);
	Tap("k");
	Tap("ddd");
	Tap(" ");
	Tap("r");
	const std::vector<uint8_t> rgb = Picture("keyboard.png");
	EXPECT_EQ(Joined(Check(rgb.data(), KeyboardPicture())), "");
}

// A tape of a BASIC header, its data and a 5-byte block, as a file.
std::string ThreeBlockTape()
{
	xTestFiles::eBytes tap = xTestFiles::BorderProgramTap(3);
	xTestFiles::AppendTapBlock(&tap, 0xFF, { 1, 2, 3, 4, 5 });
	return std::string(tap.begin(), tap.end());
}

// The menu line index of an entry, counted from "open file".
int MenuLine(const char* name)
{
	xOptions::SortOptions(); // in menu order, as a session starting up puts them
	int line = 0;
	for(xOptions::eOptionB* o = xOptions::eOptionB::First(); o; o = o->Next())
	{
		if(!o->InMenu())
			continue;
		if(!strcmp(o->Name(), name))
			return line;
		++line;
	}
	return -1;
}

TEST_F(PictureTest, TapeBrowser)
{
	eTempTree tree;
	ASSERT_TRUE(tree.Ok());
	tree.File("game.tap", ThreeBlockTape());
	ASSERT_TRUE(handler->OnOpenFile(tree.Path("game.tap").c_str()));
	Frames(50);
	Tap("m");
	for(int i = MenuLine("tape blocks"); i > 0; --i)
		Tap("d");
	Tap("f");
	const std::vector<uint8_t> rgb = Picture("tape_browser.png");
	EXPECT_EQ(Joined(Check(rgb.data(), TapeBrowserPicture())), "");
}

TEST_F(PictureTest, Buttons)
{
	Frames(50);
	Tap("m");
	for(int i = MenuLine("buttons"); i > 0; --i)
		Tap("d");
	Tap("f");
	const std::vector<uint8_t> rgb = Picture("buttons.png");
	EXPECT_EQ(Joined(Check(rgb.data(), ButtonsPicture())), "");
}

TEST_F(PictureTest, Help)
{
	Frames(50);
	Tap("m");
	for(int i = MenuLine("help"); i > 0; --i)
		Tap("d");
	Tap("f");
	const std::vector<uint8_t> rgb = Picture("help.png");
	EXPECT_EQ(Joined(Check(rgb.data(), HelpPicture())), "");
}

// The same pictures from the headless front end, as a user would make them.
class HeadlessPictureTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		tool = std::string(VANTOR_BINARY_DIR) + "/tools/vantor-headless";
		struct stat st;
		if(stat(tool.c_str(), &st) != 0)
			GTEST_SKIP() << "vantor-headless is not built";
	}
	// Runs the tool and reads its screenshot back.
	std::vector<uint8_t> Run(const std::string& args, const std::string& png)
	{
		remove(png.c_str());
		const std::string cmd = "'" + tool + "' " + args + " --screenshot '" + png + "' --overlay > /dev/null";
		EXPECT_EQ(system(cmd.c_str()), 0) << cmd;
		std::vector<uint8_t> rgb(kRgbBytes);
		png_image image;
		memset(&image, 0, sizeof(image));
		image.version = PNG_IMAGE_VERSION;
		if(!png_image_begin_read_from_file(&image, png.c_str()))
		{
			ADD_FAILURE() << "cannot read " << png;
			return {};
		}
		EXPECT_EQ(image.width, 320u);
		EXPECT_EQ(image.height, 240u);
		image.format = PNG_FORMAT_RGB;
		if(image.width != 320 || image.height != 240 || !png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
		{
			png_image_free(&image);
			ADD_FAILURE() << "cannot decode " << png;
			return {};
		}
		return rgb;
	}
	std::string tool;
};

TEST_F(HeadlessPictureTest, Menu)
{
	const std::vector<uint8_t> rgb = Run("--frames 60 --key 50:START", "headless_menu.png");
	ASSERT_EQ(rgb.size(), size_t(kRgbBytes));
	EXPECT_EQ(Joined(Check(rgb.data(), MenuPicture())), "");
}

TEST_F(HeadlessPictureTest, Browser)
{
	eTempTree tree;
	ASSERT_TRUE(tree.Ok());
	tree.Dir("games/");
	tree.File("elite.tap");
	tree.File("notes.txt");
	const std::vector<uint8_t> rgb = Run("--set 'last file=" + tree.root + "' --frames 70 --key 50:START "
		"--key 56:BUTTON_A", "headless_browser.png");
	ASSERT_EQ(rgb.size(), size_t(kRgbBytes));
	EXPECT_EQ(Joined(Check(rgb.data(), BrowserPicture())), "");
}

// Console buttons: START at frame 50, then DOWN n times and A.
std::string MenuKeys(int down)
{
	std::string keys = "--key 50:START";
	int frame = 55;
	for(int i = 0; i < down; ++i, frame += 5)
		keys += " --key " + std::to_string(frame) + ":DOWN:1";
	return keys + " --key " + std::to_string(frame) + ":BUTTON_A --frames " + std::to_string(frame + 10);
}

TEST_F(HeadlessPictureTest, TapeBrowser)
{
	eTempTree tree;
	ASSERT_TRUE(tree.Ok());
	tree.File("game.tap", ThreeBlockTape());
	const std::vector<uint8_t> rgb = Run("--open '" + tree.Path("game.tap") + "' " + MenuKeys(MenuLine("tape blocks")),
		"headless_tape_browser.png");
	ASSERT_EQ(rgb.size(), size_t(kRgbBytes));
	EXPECT_EQ(Joined(Check(rgb.data(), TapeBrowserPicture())), "");
}

TEST_F(HeadlessPictureTest, Buttons)
{
	const std::vector<uint8_t> rgb = Run(MenuKeys(MenuLine("buttons")), "headless_buttons.png");
	ASSERT_EQ(rgb.size(), size_t(kRgbBytes));
	EXPECT_EQ(Joined(Check(rgb.data(), ButtonsPicture())), "");
}

TEST_F(HeadlessPictureTest, Help)
{
	const std::vector<uint8_t> rgb = Run(MenuKeys(MenuLine("help")), "headless_help.png");
	ASSERT_EQ(rgb.size(), size_t(kRgbBytes));
	EXPECT_EQ(Joined(Check(rgb.data(), HelpPicture())), "");
}

TEST_F(HeadlessPictureTest, TapePlayingOnTheStatusLine)
{
	eTempTree tree;
	ASSERT_TRUE(tree.Ok());
	tree.File("game.tap", ThreeBlockTape());
	const std::vector<uint8_t> rgb = Run("--open '" + tree.Path("game.tap") + "' --tape 10 --frames 60",
		"headless_tape_playing.png");
	ASSERT_EQ(rgb.size(), size_t(kRgbBytes));
	EXPECT_EQ(Joined(Check(rgb.data(), TapePlayingPicture())), "");
}

TEST_F(HeadlessPictureTest, Keyboard)
{
	// Directions held one frame each: the desktop's repeat runs on the wall
	// clock, and a slow run must not move the focus twice.
	const std::vector<uint8_t> rgb = Run("--frames 90 --key 50:SELECT --key 55:DOWN:1 --key 60:DOWN:1 --key 65:DOWN:1 "
		"--key 70:BUTTON_Y --key 75:RIGHT:1", "headless_keyboard.png");
	ASSERT_EQ(rgb.size(), size_t(kRgbBytes));
	EXPECT_EQ(Joined(Check(rgb.data(), KeyboardPicture())), "");
}

}//namespace

namespace
{

// The PNG as RGB bytes; empty when it cannot be read.
std::vector<uint8_t> ReadPng(const std::string& path)
{
	png_image image;
	memset(&image, 0, sizeof(image));
	image.version = PNG_IMAGE_VERSION;
	if(!png_image_begin_read_from_file(&image, path.c_str()))
		return {};
	image.format = PNG_FORMAT_RGB;
	std::vector<uint8_t> rgb(kRgbBytes);
	if(image.width != 320 || image.height != 240 || !png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
	{
		png_image_free(&image);
		return {};
	}
	return rgb;
}

bool Exists(const std::string& path)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0;
}

TEST_F(PictureTest, ScreenshotFromTheMenuGoesToTheStatesFolderWithoutTheMenu)
{
	eTempTree tree;
	ASSERT_TRUE(tree.Ok());
	tree.File("elite.tap");
	xPlatform::SetLastFile(tree.Path("elite.tap").c_str());
	Frames(50);
	Tap("m");
	while(std::string(FocusedText()).compare(0, 10, "screenshot"))
		Tap("d");
	std::vector<uint8_t> machine(kRgbBytes);
	xPlatform::PictureToRgb(handler->VideoData(), nullptr, machine.data());
	Tap("f");
	const std::string first = tree.Path("states/elite-1.png");
	ASSERT_TRUE(Exists(first));
	EXPECT_STREQ(xPlatform::LastStatus().text, "screenshot states/elite-1.png");
	EXPECT_EQ(xPlatform::LastStatus().kind, xPlatform::SK_INFO);
	// The machine's picture alone, though the menu was open over it.
	EXPECT_TRUE(ReadPng(first) == machine);
	// The next one takes the next number; the first stays.
	Tap("f");
	EXPECT_TRUE(Exists(tree.Path("states/elite-2.png")));
	EXPECT_STREQ(xPlatform::LastStatus().text, "screenshot states/elite-2.png");
	EXPECT_TRUE(ReadPng(first) == machine);
	// The message shows over the menu's picture, at the bottom.
	std::vector<uint8_t> rgb = Picture("screenshot_message.png");
	EXPECT_EQ(Joined(Check(rgb.data(), { { { 0, 239, kRgbDialog, "status line" } },
		{ { 2, 232, "screenshot states/elite-2.png" } } })), "");
}

TEST_F(PictureTest, AScreenshotThatCannotBeWrittenSaysSoInRed)
{
	eTempTree tree;
	ASSERT_TRUE(tree.Ok());
	tree.File("elite.tap");
	tree.File("states", "a file where the folder would go");
	xPlatform::SetLastFile(tree.Path("elite.tap").c_str());
	Tap("m");
	while(std::string(FocusedText()).compare(0, 10, "screenshot"))
		Tap("d");
	Tap("f");
	EXPECT_EQ(xPlatform::LastStatus().kind, xPlatform::SK_ERROR);
	std::vector<uint8_t> rgb = Picture("screenshot_error.png");
	EXPECT_EQ(Joined(Check(rgb.data(), { { { 0, 239, kRgbError, "red status line" } }, {} })), "");
}

}//namespace
