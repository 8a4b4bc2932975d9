// Protects the push button: press and release reports, the ignored second
// press, latching with space, the highlight colours and the caption placement.
#include <gtest/gtest.h>

#include "tests/ui/overlay_probe.h"
#include "tests/ui/recorder.h"
#include "ui/button.h"

using namespace xUi;
using namespace xUiTest;

namespace
{

// Tests one push button inside a recording dialog that collects its reports as pairs of kind and
// id, kind 0 for a press and 1 for a release. The fixture builds a dialog with two buttons in one
// row; the first holds the focus and is the one tested. Keys go straight to the button, then a
// dialog update repaints the overlay, so tests can compare both its flags and the pixels drawn.
typedef std::vector<std::pair<int, int>> eEvents;

class ButtonTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		FontInit(6, 6);
		ClearOverlay();
		dialog.bound = eRect(10, 20, 100, 60);
		// Set before the inserts, because Insert copies the dialog's background into the child,
		// and a button without highlight shows that colour.
		dialog.background = kColourDialog;
		button = new eButton;
		button->bound = eRect(4, 4, 40, 12); // absolute (14, 24, 50, 32)
		button->id = 7;
		button->SetText("OK");
		other = new eButton;
		other->bound = eRect(44, 4, 80, 12);
		// Inserted first, so the first Update gives it the focus.
		dialog.Insert(button);
		dialog.Insert(other);
		dialog.Update();
	}
	// Key 0 stands for a release and carries no pressed flag. This bypasses the dialog's routing,
	// so a direction key sent here can't move the focus.
	void Key(uint8_t key, eControl* to = nullptr)
	{
		(to ? to : button)->OnKey(key, key ? xPlatform::KF_PRESSED : 0);
		dialog.Update();
	}
	uint32_t Inside() const { return Pixel(15, 25); } // a corner pixel, never text

	eRecorder dialog;
	eButton* button = nullptr;
	eButton* other = nullptr;
};

TEST_F(ButtonTest, ANewButtonStartsClear)
{
	eButton b;
	EXPECT_TRUE(b.changed);
	EXPECT_TRUE(b.latch_colour);
	EXPECT_FALSE(b.pressed || b.latched || b.pressed_drawn || b.focused);
	EXPECT_STREQ(b.Text(), "");
	EXPECT_EQ(b.background, 0u);
	EXPECT_EQ(b.id, NO_ID);
}

TEST_F(ButtonTest, FireAndEnterPressUntilRelease)
{
	for(uint8_t key : { 'f', 'e' })
	{
		// Both rounds share one recorder, so the first round's reports must go.
		dialog.events.clear();
		Key(key);
		EXPECT_TRUE(button->pressed);
		Key(0);
		EXPECT_FALSE(button->pressed);
		EXPECT_EQ(dialog.events, (eEvents{ { 0, 7 }, { 1, 7 } })) << key;
	}
}

TEST_F(ButtonTest, ASecondFireWithoutReleaseIsIgnored)
{
	Key('f');
	// Called directly because Key drops the return value.
	EXPECT_FALSE(button->OnKey('f', xPlatform::KF_PRESSED));
	dialog.Update();
	EXPECT_EQ(dialog.events, (eEvents{ { 0, 7 } }));
	EXPECT_TRUE(button->pressed);
}

TEST_F(ButtonTest, OtherKeysAreNotConsumed)
{
	// Refusing the direction keys leaves them to the dialog, which moves the focus with them.
	for(uint8_t key : { 'u', 'd', 'l', 'r', 'Q' })
		EXPECT_FALSE(button->OnKey(key, xPlatform::KF_PRESSED)) << key;
	dialog.Update();
	EXPECT_TRUE(dialog.events.empty());
}

TEST_F(ButtonTest, SpaceLatchesWithColoursAndSpaceAgainReleases)
{
	ASSERT_TRUE(button->focused);
	ASSERT_EQ(Inside(), kColourFocus);
	Key(' ');
	EXPECT_TRUE(button->latched);
	EXPECT_EQ(Inside(), kColourLatchedFocus);
	Key(0); // the release of space leaves it down
	EXPECT_TRUE(button->pressed);
	EXPECT_EQ(dialog.events, (eEvents{ { 0, 7 } }));
	dialog.MoveFocus('r');
	dialog.Update();
	EXPECT_EQ(Inside(), kColourLatched);
	dialog.MoveFocus('l');
	dialog.Update();
	EXPECT_EQ(Inside(), kColourLatchedFocus);
	Key(' ');
	EXPECT_FALSE(button->latched);
	EXPECT_FALSE(button->pressed);
	EXPECT_EQ(Inside(), kColourFocus);
	EXPECT_EQ(dialog.events, (eEvents{ { 0, 7 }, { 1, 7 } }));
	// The caption survives every repaint.
	EXPECT_TRUE(TextAt(26, 25, "OK"));
}

TEST_F(ButtonTest, FireUnlatchesAndReleasesOnTheRelease)
{
	Key(' ');
	Key(0);
	// Fire on a latched button clears the latch but reports nothing, as the button is already
	// down; only the following key 0 sends the release.
	Key('f');
	EXPECT_FALSE(button->latched);
	EXPECT_TRUE(button->pressed);
	Key(0);
	EXPECT_FALSE(button->pressed);
	EXPECT_EQ(dialog.events, (eEvents{ { 0, 7 }, { 1, 7 } }));
}

TEST_F(ButtonTest, WithoutLatchColourALatchedButtonShowsTheFocus)
{
	button->latch_colour = false;
	Key(' ');
	EXPECT_TRUE(button->latched);
	EXPECT_EQ(Inside(), kColourFocus);
	dialog.MoveFocus('r');
	dialog.Update();
	EXPECT_EQ(Inside(), kColourDialog);
}

TEST_F(ButtonTest, TheCaptionIsCentred)
{
	// Button (14, 24)-(50, 32): centre (32, 28); "OK" is 12 wide, top at 25.
	EXPECT_TRUE(TextAt(26, 25, "OK"));
	EXPECT_EQ(CountColour(eRect(14, 24, 26, 32), kColourText), 0);
	button->SetText("abc");
	dialog.Update();
	// Three characters take 18 pixels, so the text starts at 32 - 9 = 23.
	EXPECT_TRUE(TextAt(23, 25, "abc"));
	EXPECT_EQ(CountColour(eRect(14, 24, 23, 32), kColourText), 0);
}

TEST_F(ButtonTest, ACaptionWiderThanTheButtonStaysInsideIt)
{
	// 10 characters need 60 pixels; the button has 36.
	button->SetText("WWWWWWWWWW");
	dialog.Update();
	// Centring 60 pixels would start at 32 - 30 = 2, outside the button. The text starts at the
	// left edge instead, and 36 / 6 = 6 characters fit.
	EXPECT_TRUE(TextAt(14, 25, "WWWWWW"));
	EXPECT_EQ(CountColour(eRect(0, 0, 14, 240), kColourText), 0);
	EXPECT_EQ(CountColour(eRect(50, 0, 320, 240), kColourText), 0);
}

TEST_F(ButtonTest, SetTextKeepsAtMost64Characters)
{
	const std::string long_text(200, 'X');
	button->SetText(long_text.c_str());
	EXPECT_EQ(std::string(button->Text()), std::string(64, 'X'));
	EXPECT_TRUE(button->changed);
}

}//namespace
