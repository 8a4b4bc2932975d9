// Protects the button mapping as the player meets it: set in the buttons
// dialog, sent by the console's buttons outside dialogs (a Spectrum key or a
// joystick direction), kept per game and in the settings file, and never
// leaving a key held when a dialog opens between press and release.
#include <gtest/gtest.h>

#include <string>

#include "core/kempston.h"
#include "machine/dazuzo.h"
#include "options/option.h"
#include "platform/button_map.h"
#include "platform/console_buttons.h"
#include "platform/platform_options.h"
#include "tests/ui/temp_tree.h"
#include "tests/ui/ui_session.h"
#include "ui/file_open_dialog.h"
#include "ui/menu.h"
#include "ui/option_dialogs.h"

using namespace xUi;
using namespace xUiTest;

namespace
{

class RemapTest : public UiSession
{
protected:
	void SetUp() override
	{
		UiSession::SetUp();
		ASSERT_TRUE(tree.Ok());
		xOptions::FindOption("button maps")->SetValue("");
		tree.File("elite.tap");
		tree.File("manic.tap");
		xPlatform::SetLastFile(tree.Path("elite.tap").c_str());
	}
	void TearDown() override
	{
		xOptions::FindOption("button maps")->SetValue("");
		UiSession::TearDown();
	}
	// A console button as the SDL program sends it.
	void Button(int which, bool down)
	{
		const xPlatform::eButtonEvent ev = xPlatform::OnButton(buttons, which, down, xPlatform::JoystickKeyFlag(),
			handler->DialogOpen());
		handler->OnKey(ev.key, ev.flags);
		handler->OnLoop();
	}
	// Opens the buttons dialog from the menu.
	void OpenButtons()
	{
		Tap("m");
		for(int i = 0; i < 40 && std::string(FocusedText()).compare(0, 7, "buttons"); ++i)
			Tap("d");
		ASSERT_EQ(std::string(FocusedText()).compare(0, 7, "buttons"), 0);
		Tap("f");
		ASSERT_TRUE(DialogOpen());
		ASSERT_EQ(Main()->Shown()->id, REMAP_ID);
	}
	// Steps the focused line right until its value is target.
	void StepTo(const std::string& target)
	{
		for(int i = 0; i < 60; ++i)
		{
			const std::string t = FocusedText();
			if(t.size() >= target.size() && t.compare(t.size() - target.size(), target.size(), target) == 0
				&& t[t.size() - target.size() - 1] == ' ')
				return;
			Tap("r");
		}
		FAIL() << "never reached " << target;
	}
	byte Joystick() const { return Machine()->Get<eKempstonJoy>()->State(); }

	eTempTree tree;
	xPlatform::eButtonState buttons;
};

TEST_F(RemapTest, TheDialogSetsWhatEachButtonSendsInThisGameOnly)
{
	OpenButtons();
	EXPECT_STREQ(xPlatform::LastStatus().text, "buttons for elite");
	const char* expected[] = {
		"button A       fire",
		"button B      ENTER",
		"button X          1",
		"button Y      SPACE",
	};
	eDialog* d = Shown();
	ASSERT_EQ(d->ChildCount(), 4);
	for(int i = 0; i < 4; ++i)
	{
		EXPECT_STREQ(static_cast<const eButton*>(d->Child(i))->Text(), expected[i]);
		EXPECT_TRUE(TextAt(16, 14 + 6 * i, expected[i])) << expected[i];
	}
	// A sends Q, B pushes the joystick up.
	StepTo("Q");
	Tap("d");
	Tap("l");
	EXPECT_EQ(std::string(FocusedText()), "button B      right") << "left steps back";
	StepTo("up");
	Tap("m");
	Tap("m");
	EXPECT_FALSE(DialogOpen());

	Button(xPlatform::BUTTON_A, true);
	EXPECT_TRUE(MatrixKey(2, 0)) << "Q held";
	EXPECT_EQ(Joystick(), 0) << "no fire";
	Button(xPlatform::BUTTON_A, false);
	EXPECT_FALSE(MatrixKey(2, 0));
	Button(xPlatform::BUTTON_B, true);
	EXPECT_EQ(Joystick(), 0x08) << "Kempston up";
	Button(xPlatform::BUTTON_B, false);
	EXPECT_EQ(Joystick(), 0);

	// Another game keeps the buttons' own keys; the first keeps its mapping.
	xPlatform::SetLastFile(tree.Path("manic.tap").c_str());
	Button(xPlatform::BUTTON_A, true);
	EXPECT_EQ(Joystick(), 0x10) << "fire";
	EXPECT_FALSE(MatrixKey(2, 0));
	Button(xPlatform::BUTTON_A, false);
	xPlatform::SetLastFile(tree.Path("elite.tap").c_str());
	EXPECT_EQ(xPlatform::MappedButtonKey(xPlatform::BUTTON_A), 'Q');
	EXPECT_EQ(xPlatform::MappedButtonKey(xPlatform::BUTTON_B), 'u');
	EXPECT_EQ(xPlatform::MappedButtonKey(xPlatform::BUTTON_X), '1');

	// In a dialog A still chooses.
	Tap("m");
	Button(xPlatform::BUTTON_A, true);
	EXPECT_FALSE(MatrixKey(2, 0));
	Button(xPlatform::BUTTON_A, false);
	EXPECT_EQ(Main()->Shown()->id, eFileOpenDialog::BROWSER_ID) << "A pressed \"open file\"";
}

TEST_F(RemapTest, MappingsAreKeptInTheSettingsFile)
{
	ASSERT_TRUE(xPlatform::MapButton(xPlatform::BUTTON_Y, 'P'));
	ASSERT_TRUE(xPlatform::MapButton(xPlatform::BUTTON_X, ' '));
	xPlatform::SetLastFile(tree.Path("manic.tap").c_str());
	ASSERT_TRUE(xPlatform::MapButton(xPlatform::BUTTON_A, 'l'));
	EXPECT_FALSE(xPlatform::MapButton(xPlatform::BUTTON_L, 'P')) << "L is no mapped button";
	EXPECT_FALSE(xPlatform::MapButton(xPlatform::BUTTON_A, 'm')) << "the menu's key is no target";
	const std::string kept = xOptions::FindOption("button maps")->Value();
	EXPECT_EQ(kept, "elite=fe_P;manic=le1_;") << "a space is stored as '_'";
	ASSERT_TRUE(xOptions::ProfileDir(tree.root.c_str()));
	ASSERT_TRUE(xOptions::SaveOptions());
	xOptions::FindOption("button maps")->SetValue("");
	EXPECT_EQ(xPlatform::MappedButtonKey(xPlatform::BUTTON_A), 'f');
	ASSERT_TRUE(xOptions::LoadOptions());
	xOptions::ProfileDir("");
	EXPECT_EQ(xPlatform::MappedButtonKey(xPlatform::BUTTON_A), 'l');
	xPlatform::SetLastFile(tree.Path("elite.tap").c_str());
	EXPECT_EQ(xPlatform::MappedButtonKey(xPlatform::BUTTON_X), ' ');
	EXPECT_EQ(xPlatform::MappedButtonKey(xPlatform::BUTTON_Y), 'P');
	// Back to the buttons' own keys: the game's entry goes.
	for(int b : { xPlatform::BUTTON_X, xPlatform::BUTTON_Y })
		ASSERT_TRUE(xPlatform::MapButton(b, 0));
	EXPECT_STREQ(xOptions::FindOption("button maps")->Value(), "manic=le1_;");
	// A hand-edited entry with a key that is no target keeps that button's own.
	xOptions::FindOption("button maps")->SetValue("elite=#e1_;");
	EXPECT_EQ(xPlatform::MappedButtonKey(xPlatform::BUTTON_A), 'f');
}

TEST_F(RemapTest, ADialogOpeningBetweenPressAndReleaseLeavesNoKeyHeld)
{
	ASSERT_TRUE(xPlatform::MapButton(xPlatform::BUTTON_A, 'Q'));
	Button(xPlatform::BUTTON_A, true);
	ASSERT_TRUE(MatrixKey(2, 0));
	Tap("m"); // the menu opens while A is held
	ASSERT_TRUE(DialogOpen());
	Button(xPlatform::BUTTON_A, false);
	EXPECT_FALSE(MatrixKey(2, 0)) << "the release let Q go";
	EXPECT_EQ(Main()->Shown()->id, eMenu::MENU_ID) << "and did not press a menu line";
}

}//namespace
