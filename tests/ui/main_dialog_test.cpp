// Protects the menu and the on-screen keyboard as the console drives them
// through the handler: toggling, the option buttons and their texts, value
// stepping, commands, and keys reaching the machine with their shifts.
#include <gtest/gtest.h>

#include <string>

#include "options/option.h"
#include "tests/ui/ui_session.h"
#include "ui/keyboard_dialog.h"
#include "ui/menu.h"
#include "ui/option_dialogs.h"

using namespace xUi;
using namespace xUiTest;

namespace
{

class MenuTest : public UiSession {};

TEST_F(MenuTest, MOpensTheMenuOnOpenFileAndClosesIt)
{
	EXPECT_FALSE(DialogOpen());
	Press('m');
	ASSERT_TRUE(DialogOpen());
	EXPECT_EQ(Main()->Shown()->id, eMenu::MENU_ID);
	Release('m');
	EXPECT_EQ(std::string(FocusedText()).substr(0, 9), "open file");
	Tap("d");
	EXPECT_EQ(std::string(FocusedText()).substr(0, 10), "save state");
	EXPECT_GT(CountColour(eRect(8, 8, 138, 110), kColourDialog), 0);
	Tap("m");
	EXPECT_FALSE(DialogOpen());
	EXPECT_EQ(CountColour(eRect(0, 0, OVERLAY_WIDTH, OVERLAY_HEIGHT), kColourTransparent),
		OVERLAY_WIDTH * OVERLAY_HEIGHT);
}

TEST_F(MenuTest, KReplacesTheMenuByTheKeyboardAndMBack)
{
	Tap("m");
	Tap("k");
	ASSERT_TRUE(DialogOpen());
	EXPECT_EQ(Main()->Shown()->id, xUi::eKeyboardDialog::KEYBOARD_ID);
	EXPECT_EQ(CountColour(eRect(8, 8, 138, 110), kColourDialog), 0); // the menu's area is cleared
	Tap("m");
	EXPECT_EQ(Main()->Shown()->id, eMenu::MENU_ID);
	Tap("m");
	EXPECT_FALSE(DialogOpen());
}

TEST_F(MenuTest, OneButtonPerOptionFromOpenFileToQuit)
{
	Tap("m");
	const char* expected[] = {
		"open file         >",
		"save state        >",
		"load state        >",
		"joystick   kempston",
		"buttons           >",
		"sound           all",
		"sound chip       ay",
		"ay stereo       abc",
		"volume          50%",
		"tape        no tape",
		"tape blocks       >",
		"fast tape       off",
		"drive             A",
		"eject              ",
		"mode 48k        off",
		"pause           off",
		"screenshot         ",
		"reset              ",
		"more settings     >",
		"help              >",
		"quit               ",
	};
	eDialog* menu = Shown();
	const int n = int(sizeof(expected) / sizeof(expected[0]));
	ASSERT_EQ(menu->ChildCount(), n);
	for(int i = 0; i < n; ++i)
	{
		const eButton* b = static_cast<const eButton*>(menu->Child(i));
		EXPECT_STREQ(b->Text(), expected[i]);
		EXPECT_EQ(b->bound, eRect(6, 6 + 6 * i, 124, 12 + 6 * i));
		EXPECT_EQ(b->id, i);
		// Drawn in the font, line by line: absolute x 16, y 14 + 6 i.
		EXPECT_TRUE(TextAt(16, 14 + 6 * i, expected[i])) << expected[i];
	}
	EXPECT_EQ(menu->bound, eRect(8, 8, 138, 20 + 6 * n));
	EXPECT_EQ(strlen(expected[3]), 19u);
	// The focused first line is green around its glyphs, the rest is the menu's grey.
	EXPECT_EQ(Pixel(14, 14), kColourFocus);
	EXPECT_EQ(Pixel(14, 20), kColourDialog);
}

TEST_F(MenuTest, LeftAndRightStepValues)
{
	Tap("m");
	int line = 0;
	for(; line < 30 && std::string(FocusedText()).compare(0, 6, "volume"); ++line)
		Tap("d");
	ASSERT_EQ(std::string(FocusedText()), "volume          50%");
	Tap("r");
	EXPECT_EQ(std::string(FocusedText()), "volume          60%");
	EXPECT_TRUE(TextAt(16, 14 + 6 * line, "volume          60%"));
	Tap("l");
	EXPECT_EQ(std::string(FocusedText()), "volume          50%");
	EXPECT_STREQ(xOptions::FindOption("volume")->Value(), "50%");
}

// The settings kept off the menu: their page lists them with their values,
// a step reaches the machine at once, and START goes back to the menu.
TEST_F(MenuTest, MoreSettingsPageChangesTheMachineAndLeadsBack)
{
	Tap("m");
	for(int i = 0; i < 40 && std::string(FocusedText()).compare(0, 13, "more settings"); ++i)
		Tap("d");
	ASSERT_EQ(std::string(FocusedText()), "more settings     >");
	Tap("f");
	ASSERT_TRUE(DialogOpen());
	ASSERT_EQ(Main()->Shown()->id, SETTINGS_ID);
	const char* expected[] = {
		"turbo sound      on",
		"covox            on",
		"auto-load        on",
		"tape auto-start  on",
		"disk write-back  on",
		"memory         128k",
	};
	eDialog* page = Shown();
	const int n = int(sizeof(expected) / sizeof(expected[0]));
	ASSERT_EQ(page->ChildCount(), n);
	for(int i = 0; i < n; ++i)
	{
		EXPECT_STREQ(static_cast<const eButton*>(page->Child(i))->Text(), expected[i]);
		EXPECT_TRUE(TextAt(16, 14 + 6 * i, expected[i])) << expected[i];
	}
	EXPECT_EQ(std::string(FocusedText()), expected[0]);

	// Top to bottom: the focus does not wrap round.
	struct Step { const char* line; const char* key; const char* now; bool memory_512k; bool turbo_sound; };
	const Step steps[] = {
		{ "turbo sound", "f", "turbo sound     off", false, false },
		{ "turbo sound", "f", "turbo sound      on", false, true },
		{ "memory", "r", "memory         512k", true, true },
		{ "memory", "l", "memory         128k", false, true },
	};
	for(const Step& s : steps)
	{
		for(int i = 0; i < n && std::string(FocusedText()).compare(0, strlen(s.line), s.line); ++i)
			Tap("d");
		Tap(s.key);
		EXPECT_EQ(std::string(FocusedText()), s.now);
		EXPECT_EQ(Machine()->Memory512k(), s.memory_512k) << s.now;
		EXPECT_EQ(Machine()->TurboSound(), s.turbo_sound) << s.now;
	}
	Tap("m");
	ASSERT_TRUE(DialogOpen());
	EXPECT_EQ(Main()->Shown()->id, eMenu::MENU_ID);
	Tap("m");
	EXPECT_FALSE(DialogOpen());
}

TEST_F(MenuTest, RightOnResetDoesNothingAndFireResets)
{
	Tap("m");
	for(int i = 0; i < 30 && std::string(FocusedText()).substr(0, 5) != "reset"; ++i)
		Tap("d");
	ASSERT_EQ(std::string(FocusedText()).substr(0, 5), "reset");
	eControl* reset = Shown()->Focus();
	// A key held in the matrix shows whether the machine was reset.
	handler->OnKey('Q', xPlatform::KF_FROM_UI | xPlatform::KF_PRESSED);
	ASSERT_TRUE(MatrixKey(2, 0));
	Tap("r");
	EXPECT_EQ(Shown()->Focus(), reset);
	EXPECT_TRUE(MatrixKey(2, 0));
	Press('f');
	EXPECT_FALSE(MatrixKey(2, 0));
	Release('f');
	EXPECT_TRUE(DialogOpen());
}

TEST_F(MenuTest, JoystickKeysDoNotReachTheMachineWhileTheMenuIsOpen)
{
	Tap("m");
	handler->OnKey('Q', xPlatform::KF_KEMPSTON | xPlatform::KF_PRESSED);
	EXPECT_FALSE(MatrixKey(2, 0));
}

TEST_F(MenuTest, ButtonTextNeverOverflowsItsBuffer)
{
	// Long texts on an option kept off the menu.
	static struct eLongOption : public xOptions::eOptionB
	{
		eLongOption() { in_menu = false; }
		const char* Name() const override { return "a very long option name indeed"; }
		const char* Value() const override { return "and a long value too"; }
	} long_option;
	static struct eShortOption : public xOptions::eOptionB
	{
		eShortOption() { in_menu = false; }
		const char* Name() const override { return "x"; }
	} short_option;
	struct { xOptions::eOptionB* option; int width; size_t size; const char* text; } cases[] = {
		{ &long_option, 118, 65, "a very long option name indeedand a long value too" },
		{ &long_option, 118, 10, "a very lo" },
		{ &long_option, 306, 65, "a very long option name indeed and a long value too" },
		{ &long_option, 600, 40, "a very long option name indeed         " },
		{ &short_option, 30, 65, "x    " },
		{ &short_option, 30, 1, "" },
	};
	for(const auto& c : cases)
	{
		eOptionButton b(c.option);
		b.bound = eRect(0, 0, c.width, 6);
		char text[80];
		memset(text, '#', sizeof(text));
		eMenu::ButtonText(b, text, c.size);
		EXPECT_STREQ(text, c.text);
		EXPECT_EQ(text[c.size], '#') << "wrote past the buffer";
	}
}

class KeyboardTest : public UiSession
{
protected:
	void SetUp() override
	{
		UiSession::SetUp();
		Tap("k");
		ASSERT_TRUE(DialogOpen());
		keyboard = static_cast<xUi::eKeyboardDialog*>(Shown());
	}
	xUi::eKeyboardDialog* keyboard = nullptr;
};

TEST_F(KeyboardTest, FortyKeysInFourRows)
{
	ASSERT_EQ(keyboard->ChildCount(), 40);
	EXPECT_EQ(keyboard->bound, eRect(143, 8, 312, 78));
	const char ids[] = "1234567890QWERTYUIOPASDFGHJKLecZXCVBNMs ";
	for(int i = 0; i < 40; ++i)
	{
		const eButton* b = keyboard->KeyButton(i);
		const int r = i / 10, k = i % 10;
		EXPECT_EQ(b->bound, eRect(6 + 16 * k, 6 + 16 * r, 19 + 16 * k, 14 + 16 * r)) << i;
		EXPECT_EQ(b->id, uint8_t(ids[i])) << i;
		EXPECT_TRUE(b->latch_colour);
	}
	EXPECT_STREQ(keyboard->KeyButton(xUi::eKeyboardDialog::CAPS_CHILD)->Text(), "Cs");
	EXPECT_STREQ(keyboard->KeyButton(xUi::eKeyboardDialog::SYMBOL_CHILD)->Text(), "Ss");
	struct { const char* caption; int id; } names[] = {
		{ "Cs", 'c' }, { "Ss", 's' }, { "En", 'e' }, { "Sp", ' ' }, { "Q", 'Q' }, { "Xy", NO_ID }, { "", NO_ID },
	};
	for(const auto& n : names)
		EXPECT_EQ(xUi::eKeyboardDialog::KeyId(n.caption), n.id) << n.caption;
}

TEST_F(KeyboardTest, FireOnQPressesAndReleasesQInTheMatrix)
{
	Tap("d"); // from "1" down to "Q"
	ASSERT_STREQ(FocusedText(), "Q");
	Press('f');
	EXPECT_TRUE(MatrixKey(2, 0)); // sent with the interface's own flag past the open dialog
	EXPECT_EQ(keyboard->key, 'Q');
	EXPECT_TRUE(keyboard->pressed);
	Release('f');
	EXPECT_FALSE(keyboard->pressed);
	// One press of a fixed length, however long fire was held.
	Frames(xPlatform::eKeyQueue::TAP_FRAMES - 1);
	EXPECT_FALSE(MatrixKey(2, 0));
	EXPECT_FALSE(MatrixKey(0, 0));
}

TEST_F(KeyboardTest, FireHeldLongTypesTheKeyOnce)
{
	Tap("d");
	ASSERT_STREQ(FocusedText(), "Q");
	Press('f');
	// The press reached the machine as the frame ended.
	for(int frame = 0; frame < xPlatform::eKeyQueue::TAP_FRAMES; ++frame)
	{
		EXPECT_TRUE(MatrixKey(2, 0)) << frame;
		Frames(1);
	}
	EXPECT_FALSE(MatrixKey(2, 0));
	Frames(100);
	EXPECT_FALSE(MatrixKey(2, 0)) << "held fire does not press it again";
	Release('f');
	EXPECT_FALSE(MatrixKey(2, 0));
}

TEST_F(KeyboardTest, MovingOffAHeldKeyReleasesIt)
{
	// Fire held on "Q", then the focus moves away: the release of fire never
	// reaches "Q" by itself, yet Q must not stay held in the machine.
	Tap("d");
	ASSERT_STREQ(FocusedText(), "Q");
	Press('f');
	ASSERT_TRUE(MatrixKey(2, 0));
	Press('r');
	EXPECT_STREQ(FocusedText(), "W");
	Release('f');
	Release('r');
	Frames(xPlatform::eKeyQueue::TAP_FRAMES);
	EXPECT_FALSE(MatrixKey(2, 0));
	EXPECT_FALSE(MatrixKey(2, 1));
}

TEST_F(KeyboardTest, ClosingTheKeyboardWhileAKeyIsHeldLetsItGo)
{
	// Fire held on "Q", then START or SELECT: the keyboard goes before it
	// could report the release, and Q must not stay held in the machine.
	for(char closer : { 'k', 'm' })
	{
		SCOPED_TRACE(closer);
		if(!DialogOpen() || Main()->Shown()->id != xUi::eKeyboardDialog::KEYBOARD_ID)
		{
			Tap("m");
			Tap("k");
		}
		ASSERT_TRUE(DialogOpen());
		Tap("d");
		ASSERT_STREQ(FocusedText(), "Q");
		Press('f');
		ASSERT_TRUE(MatrixKey(2, 0));
		Press(closer);
		Release(closer);
		Release('f');
		// The menu stands the machine still; the tap ends once it runs again.
		if(DialogOpen())
			Tap("m");
		Frames(xPlatform::eKeyQueue::TAP_FRAMES);
		EXPECT_FALSE(MatrixKey(2, 0));
	}
}

TEST_F(KeyboardTest, SpaceOnCapsShiftLatchesItUntilSpaceAgain)
{
	Tap("ddd");
	ASSERT_STREQ(FocusedText(), "Cs");
	Tap(" ");
	EXPECT_TRUE(keyboard->caps);
	EXPECT_TRUE(MatrixKey(0, 0));
	// Latched and focused is purple; moving away shows red.
	EXPECT_EQ(Pixel(149, 62), kColourLatchedFocus);
	Tap("r");
	EXPECT_EQ(Pixel(149, 62), kColourLatched);
	// Z typed meanwhile carries CAPS SHIFT.
	Press('f');
	EXPECT_TRUE(MatrixKey(0, 1));
	EXPECT_TRUE(MatrixKey(0, 0));
	Release('f');
	Frames(xPlatform::eKeyQueue::TAP_FRAMES);
	EXPECT_FALSE(MatrixKey(0, 1));
	EXPECT_TRUE(MatrixKey(0, 0));
	Tap("l");
	Tap(" ");
	EXPECT_FALSE(keyboard->caps);
	EXPECT_FALSE(MatrixKey(0, 0));
	EXPECT_EQ(Pixel(149, 62), kColourFocus);
}

TEST_F(KeyboardTest, TheHostShiftButtonShowsOnCapsShift)
{
	eButton* cs = keyboard->KeyButton(xUi::eKeyboardDialog::CAPS_CHILD);
	Press('r', xPlatform::KF_CAPS_SHIFT);
	EXPECT_TRUE(cs->pressed);
	EXPECT_TRUE(keyboard->caps);
	EXPECT_TRUE(MatrixKey(0, 0));
	Release('r'); // the first event without the shift flag
	EXPECT_FALSE(cs->pressed);
	EXPECT_FALSE(keyboard->caps);
	EXPECT_FALSE(MatrixKey(0, 0));
}

TEST_F(KeyboardTest, KClosesTheKeyboard)
{
	Tap("k");
	EXPECT_FALSE(DialogOpen());
	EXPECT_EQ(CountColour(eRect(143, 8, 312, 78), kColourTransparent), 169 * 70);
}

TEST_F(KeyboardTest, ClosingReleasesEveryLatchedKey)
{
	// CAPS SHIFT and Q latched with space, held in the machine.
	Tap("ddd");
	ASSERT_STREQ(FocusedText(), "Cs");
	Tap(" ");
	Tap("uu");
	ASSERT_STREQ(FocusedText(), "Q");
	Tap(" ");
	ASSERT_TRUE(MatrixKey(0, 0));
	ASSERT_TRUE(MatrixKey(2, 0));
	for(const char* closer : { "k", "m" })
	{
		SCOPED_TRACE(closer);
		Tap(closer);
		EXPECT_FALSE(MatrixKey(0, 0)) << "CAPS SHIFT let go";
		EXPECT_FALSE(MatrixKey(2, 0)) << "Q let go";
		for(int r = 0; r < 8; ++r)
			EXPECT_EQ(Machine()->Get<::eKeyboard>()->Row(r), 0xFF) << r;
		// Opened again, it shows nothing latched.
		Tap("k"); // after "m" it replaces the menu
		ASSERT_TRUE(DialogOpen());
		keyboard = static_cast<xUi::eKeyboardDialog*>(Main()->Shown());
		for(int i = 0; i < keyboard->ChildCount(); ++i)
			EXPECT_FALSE(keyboard->KeyButton(i)->latched) << i;
		EXPECT_EQ(CountColour(kColourLatched), 0);
		// Latch them again for the next way of closing.
		Tap("ddd");
		Tap(" ");
		Tap("uu");
		Tap(" ");
		ASSERT_TRUE(MatrixKey(2, 0));
	}
}

}//namespace
