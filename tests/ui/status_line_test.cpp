// Protects the status line and the menu's tape line as the player meets
// them through the handler: a message after a save that goes after its time,
// errors on red and longer, long texts on two lines, the tape's block and
// position while it plays, and the tape line's four states.
#include <gtest/gtest.h>

#include <string>

#include "machine/dazuzo.h"
#include "platform/status.h"
#include "tape/tape.h"
#include "tests/platform/tape_builder.h"
#include "tests/platform/test_files.h"
#include "tests/ui/temp_tree.h"
#include "tests/ui/ui_session.h"
#include "ui/status_line.h"

using namespace xUi;
using namespace xUiTest;

namespace
{

int64_t now_us = 0;
int64_t TestClock() { return now_us; }

enum { kTextX = 2, kOneLineY = 232, kTwoLinesY = 226 };

class StatusTest : public UiSession
{
protected:
	void SetUp() override
	{
		UiSession::SetUp();
		now_us = 1000000;
		SetClock(TestClock);
	}
	void Wait(int64_t us)
	{
		now_us += us;
		handler->OnLoop();
	}
	const eStatusLine& Status() const { return Link()->Status(); }
	std::string FileOf(const xTestFiles::eBytes& b) { return std::string(b.begin(), b.end()); }
	// The menu's tape line, read from the menu opened for it.
	std::string TapeLine()
	{
		Tap("m");
		std::string line;
		for(int i = 0; i < Shown()->ChildCount(); ++i)
		{
			const std::string t = static_cast<const eButton*>(Shown()->Child(i))->Text();
			if(t.compare(0, 5, "tape ") == 0 && line.empty())
				line = t; // the tape line comes before the tape blocks
		}
		Tap("m");
		return line;
	}
};

TEST_F(StatusTest, SavedStateIsToldForThreeSecondsOverThePicture)
{
	eTempTree tree;
	ASSERT_TRUE(tree.Ok());
	tree.File("game.tap", FileOf(xTestFiles::BorderProgramTap(2)));
	xPlatform::SetLastFile(tree.Path("game.tap").c_str());
	EXPECT_EQ(handler->OverlayData(), nullptr);
	Tap("m");
	Tap("d"); // save state
	ASSERT_EQ(std::string(FocusedText()).substr(0, 10), "save state");
	Tap("f"); // the slot list
	Tap("f"); // slot 1: saved, and the list closes
	ASSERT_FALSE(DialogOpen());
	EXPECT_STREQ(Status().Text(), "state saved in slot 1");
	EXPECT_TRUE(xTestFiles::Exists(tree.Path("states/game-1.vst")));
	// Shown with no dialog open, on the panel's colour, and the keys go to the machine.
	ASSERT_NE(handler->OverlayData(), nullptr);
	EXPECT_TRUE(TextAt(kTextX, kOneLineY, "state saved in slot 1"));
	EXPECT_EQ(Pixel(0, 239), kColourDialog);
	EXPECT_EQ(Pixel(0, 229), kColourTransparent);
	Press('A');
	EXPECT_TRUE(MatrixKey(1, 0)) << "A reaches the matrix while a message shows";
	Release('A');

	Wait(eStatusLine::INFO_US - 100000);
	EXPECT_NE(handler->OverlayData(), nullptr);
	Wait(200000);
	EXPECT_EQ(handler->OverlayData(), nullptr);
	EXPECT_EQ(CountColour(kColourTransparent), OVERLAY_WIDTH * OVERLAY_HEIGHT);
}

// The host blends only the rows the handler names: they must hold all of
// the status line and of the menu over it, and shrink back as these go.
TEST_F(StatusTest, OverlayRowsHoldWhatIsShown)
{
	auto rows_read_back = [] {
		xPlatform::eOverlayRows r{0, 0};
		for(int y = 0; y < OVERLAY_HEIGHT; ++y)
			if(CountColour(eRect(0, y, OVERLAY_WIDTH, y + 1), kColourTransparent) < OVERLAY_WIDTH)
				r = xPlatform::eOverlayRows{r.end ? r.first : y, y + 1};
		return r;
	};
	auto expect_rows = [&](int first, int end, const char* what) {
		const xPlatform::eOverlayRows rows = handler->OverlayRows();
		const xPlatform::eOverlayRows seen = rows_read_back();
		EXPECT_EQ(rows.first, first) << what;
		EXPECT_EQ(rows.end, end) << what;
		EXPECT_EQ(seen.first, rows.first) << what;
		EXPECT_EQ(seen.end, rows.end) << what;
	};
	expect_rows(0, 0, "nothing shown");
	xPlatform::ShowStatus(xPlatform::SK_INFO, "one line");
	Wait(0);
	ASSERT_NE(handler->OverlayData(), nullptr);
	expect_rows(OVERLAY_HEIGHT - 10, OVERLAY_HEIGHT, "one line of message");
	Tap("m");
	ASSERT_TRUE(DialogOpen());
	const int menu_top = handler->OverlayRows().first;
	EXPECT_LT(menu_top, OVERLAY_HEIGHT - 10);
	expect_rows(menu_top, OVERLAY_HEIGHT, "the menu over the message");
	Tap("m");
	ASSERT_FALSE(DialogOpen());
	expect_rows(OVERLAY_HEIGHT - 10, OVERLAY_HEIGHT, "the menu closed");
	xPlatform::ShowStatus(xPlatform::SK_ERROR, "%s", std::string(eStatusLine::LINE_CHARS + 5, 'x').c_str());
	Wait(0);
	expect_rows(OVERLAY_HEIGHT - 16, OVERLAY_HEIGHT, "two lines");
	Wait(eStatusLine::ERROR_US + 1);
	EXPECT_EQ(handler->OverlayData(), nullptr);
	expect_rows(0, 0, "the message gone");
}

TEST_F(StatusTest, ErrorsShowOnRedAndLonger)
{
	// Loading a slot never saved.
	eTempTree tree;
	ASSERT_TRUE(tree.Ok());
	tree.File("game.tap", FileOf(xTestFiles::BorderProgramTap(2)));
	xPlatform::SetLastFile(tree.Path("game.tap").c_str());
	Tap("m");
	Tap("d");
	Tap("d"); // load state
	Tap("f");
	Tap("f");
	ASSERT_FALSE(DialogOpen());
	EXPECT_STREQ(xPlatform::LastStatus().text, "slot 1 is empty");
	EXPECT_EQ(xPlatform::LastStatus().kind, xPlatform::SK_ERROR);
	EXPECT_EQ(Pixel(0, 239), kColourError);
	Wait(eStatusLine::INFO_US + 100000);
	EXPECT_EQ(Pixel(0, 239), kColourError);
	Wait(eStatusLine::ERROR_US - eStatusLine::INFO_US);
	EXPECT_EQ(handler->OverlayData(), nullptr);
}

TEST_F(StatusTest, NewMessageReplacesTheOldAndLongOnesTakeTwoLines)
{
	// A message's time runs from the first frame after its post.
	xPlatform::ShowStatus(xPlatform::SK_INFO, "first");
	Wait(0);
	Wait(2000000);
	const std::string long_text(60, 'x');
	xPlatform::ShowStatus(xPlatform::SK_INFO, "%s", long_text.c_str());
	Wait(0);
	Wait(2000000); // four seconds after the first, two after the second
	ASSERT_NE(handler->OverlayData(), nullptr);
	EXPECT_TRUE(TextAt(kTextX, kTwoLinesY, long_text.substr(0, eStatusLine::LINE_CHARS)));
	EXPECT_TRUE(TextAt(kTextX, kTwoLinesY + 6, long_text.substr(eStatusLine::LINE_CHARS)));
	// The same text posted again is a new message with its own time.
	xPlatform::ShowStatus(xPlatform::SK_INFO, "%s", long_text.c_str());
	Wait(0);
	Wait(2000000);
	EXPECT_NE(handler->OverlayData(), nullptr);
	Wait(1100000);
	EXPECT_EQ(handler->OverlayData(), nullptr);
}

TEST_F(StatusTest, TapeLineFollowsTheDeckAndPlayingShowsBlockAndPosition)
{
	EXPECT_EQ(TapeLine(), "tape        no tape");
	eTempTree tree;
	ASSERT_TRUE(tree.Ok());
	xTestFiles::eBytes tap;
	xTestFiles::AppendTapBlock(&tap, 0xFF, { 1, 2, 3 });
	xTestFiles::AppendTapBlock(&tap, 0xFF, { 4 });
	tree.File("two.tap", FileOf(tap));
	ASSERT_TRUE(handler->OnOpenFile(tree.Path("two.tap").c_str()));
	EXPECT_EQ(TapeLine(), "tape        stopped");

	// Started from the menu: the line says so and the status line follows the tape.
	Tap("m");
	while(std::string(FocusedText()).compare(0, 5, "tape "))
		Tap("d");
	Tap("f");
	EXPECT_EQ(std::string(FocusedText()), "tape        playing");
	Tap("m");
	EXPECT_STREQ(xPlatform::LastStatus().text, "tape playing");
	Wait(eStatusLine::INFO_US);
	// The machine's keyboard scan reads the EAR port, so the tape has moved on a little.
	const std::string playing = Status().Text();
	EXPECT_EQ(playing.substr(0, 9), "tape 1/2 ") << playing;
	EXPECT_NE(playing.find("% data block, 3 bytes, crc ok"), std::string::npos) << playing;
	EXPECT_TRUE(TextAt(kTextX, kOneLineY, playing));

	// Read to the end at a frame's end in every frame.
	eTape* tape = Machine()->Get<eTape>();
	bool second_seen = false;
	for(int frame = 0; frame < 1000 && tape->IsStarted(); ++frame)
	{
		tape->TapeBit(eDazuzo::FRAME_TACTS - 1);
		Wait(20000);
		second_seen |= std::string(Status().Text()).compare(0, 9, "tape 2/2 ") == 0;
	}
	EXPECT_TRUE(second_seen);
	ASSERT_FALSE(tape->IsStarted());
	EXPECT_EQ(handler->OverlayData(), nullptr) << "nothing shown once the tape stopped";
	EXPECT_EQ(TapeLine(), "tape         at end");
}

}//namespace
