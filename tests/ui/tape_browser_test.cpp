// Protects the tape browser and the help page as the player reaches them
// from the menu: the blocks listed with their descriptions, the one to play
// marked, playback starting at the chosen block, rewinding, a missing tape;
// the help page's button and key tables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "machine/dazuzo.h"
#include "platform/key_help.h"
#include "platform/status.h"
#include "platform/tape_control.h"
#include "tape/tape.h"
#include "tests/platform/tape_builder.h"
#include "tests/ui/temp_tree.h"
#include "tests/ui/ui_session.h"
#include "ui/help_dialog.h"
#include "ui/option_dialogs.h"
#include "ui/tape_browser.h"

using namespace xUi;
using namespace xUiTest;

namespace
{

class TapeBrowserTest : public UiSession
{
protected:
	// Opens the menu and presses the entry whose text starts with name.
	void MenuEntry(const std::string& name)
	{
		Tap("m");
		for(int i = 0; i < 40 && std::string(FocusedText()).compare(0, name.size(), name); ++i)
			Tap("d");
		ASSERT_EQ(std::string(FocusedText()).compare(0, name.size(), name), 0) << name;
		Tap("f");
	}
	eTapeBrowser* Browser() const
	{
		eControl* c = Main()->Shown();
		return c && c->id == TAPE_BROWSER_ID ? static_cast<eTapeBrowser*>(c) : nullptr;
	}
	// A program header, its data and a second headerless block.
	void InsertTape()
	{
		ASSERT_TRUE(tree.Ok());
		xTestFiles::eBytes tap = xTestFiles::BorderProgramTap(3);
		xTestFiles::AppendTapBlock(&tap, 0xFF, { 1, 2, 3, 4, 5 });
		tree.File("game.tap", std::string(tap.begin(), tap.end()));
		ASSERT_TRUE(handler->OnOpenFile(tree.Path("game.tap").c_str()));
		ASSERT_EQ(xPlatform::TapeBlockCount(), 3);
	}
	eTape* Deck() const { return Machine()->Get<eTape>(); }
	eTempTree tree;
};

TEST_F(TapeBrowserTest, ListsTheBlocksAndPlaysFromTheChosenOne)
{
	InsertTape();
	MenuEntry("tape blocks");
	eTapeBrowser* b = Browser();
	ASSERT_NE(b, nullptr);
	xUi::eList* list = b->List();
	ASSERT_EQ(list->Count(), 4);
	EXPECT_STREQ(list->Item(0), "rewind to the start");
	for(int block = 0; block < 3; ++block)
		EXPECT_EQ(std::string(list->Item(block + 1)),
			std::string(block == 0 ? ">" : " ") + std::to_string(block + 1) + " " + xPlatform::TapeBlockText(block));
	// The header's description, as the parser makes it.
	EXPECT_NE(std::string(list->Item(1)).find("marker"), std::string::npos) << list->Item(1);
	EXPECT_NE(std::string(list->Item(3)).find("5 bytes"), std::string::npos) << list->Item(3);
	// It opens on the block that plays next, drawn in its place.
	EXPECT_EQ(list->Selected(), 1);
	EXPECT_TRUE(TextAt(14, 20, std::string(list->Item(1)).substr(0, 48)));
	EXPECT_EQ(Pixel(305, 20), kColourSelected);

	Tap("dd");
	Tap("f");
	EXPECT_FALSE(DialogOpen());
	EXPECT_EQ(xPlatform::TapeState(), xPlatform::TS_PLAYING);
	EXPECT_EQ(xPlatform::TapeCurrentBlock(), 2);
	EXPECT_GE(Deck()->PlayPosition(), Deck()->Image().Block(2).start);
	EXPECT_STREQ(xPlatform::LastStatus().text, "tape playing from block 3");

	// Opened again while it plays: the playing block is marked; rewinding stops it at the start.
	MenuEntry("tape blocks");
	b = Browser();
	ASSERT_NE(b, nullptr);
	EXPECT_EQ(b->List()->Item(3)[0], '>');
	EXPECT_EQ(b->List()->Selected(), 3);
	Tap("uuu");
	ASSERT_EQ(b->List()->Selected(), eTapeBrowser::REWIND_LINE);
	Tap("f");
	EXPECT_FALSE(DialogOpen());
	EXPECT_EQ(xPlatform::TapeState(), xPlatform::TS_STOPPED);
	EXPECT_EQ(xPlatform::TapeCurrentBlock(), 0);
	EXPECT_STREQ(xPlatform::LastStatus().text, "tape rewound");
	// The next start plays from the first block.
	MenuEntry("tape ");
	Tap("m");
	EXPECT_EQ(xPlatform::TapeState(), xPlatform::TS_PLAYING);
	EXPECT_EQ(xPlatform::TapeCurrentBlock(), 0);
}

TEST_F(TapeBrowserTest, WithoutATapeItSaysSo)
{
	MenuEntry("tape blocks");
	eTapeBrowser* b = Browser();
	ASSERT_NE(b, nullptr);
	ASSERT_EQ(b->List()->Count(), 1);
	EXPECT_STREQ(b->List()->Item(0), "no tape inserted");
	Tap("f");
	EXPECT_FALSE(DialogOpen());
	EXPECT_EQ(xPlatform::LastStatus().kind, xPlatform::SK_ERROR);
	EXPECT_EQ(xPlatform::TapeState(), xPlatform::TS_NONE);
}

TEST_F(TapeBrowserTest, HelpShowsTheButtonsAndTheHostsKeysWhenItHasThem)
{
	static const char* const pc_keys[] = { "Escape         START (menu)", "F11            full screen",
		"Page Up        L (reset; CAPS SHIFT for the buttons while held)", nullptr };
	for(bool host_keys : { false, true })
	{
		SCOPED_TRACE(host_keys);
		xPlatform::SetHostKeyHelp(host_keys ? pc_keys : nullptr);
		MenuEntry("help");
		eControl* c = Main()->Shown();
		ASSERT_NE(c, nullptr);
		ASSERT_EQ(c->id, HELP_ID);
		xUi::eList* list = static_cast<eHelpDialog*>(c)->List();
		std::string all;
		for(int i = 0; i < list->Count(); ++i)
			all += std::string(list->Item(i)) + "\n";
		EXPECT_EQ(all.find("The console's buttons:\n"), 0u) << all;
		EXPECT_NE(all.find("START+SELECT  quit\n"), std::string::npos) << all;
		EXPECT_NE(all.find("SELECT        on-screen keyboard\n"), std::string::npos) << all;
		EXPECT_EQ(all.find("On this keyboard:") != std::string::npos, host_keys) << all;
		EXPECT_EQ(all.find("F11            full screen") != std::string::npos, host_keys) << all;
		EXPECT_TRUE(TextAt(14, 14, "The console's buttons:"));
		// A line wider than the page goes on below its description: none is cut.
		EXPECT_EQ(all.find("Page Up        L (reset; CAPS SHIFT for the\n               buttons while held)\n")
			!= std::string::npos, host_keys) << all;
		for(int i = 0; i < list->Count(); ++i)
			EXPECT_LE(strlen(list->Item(i)), 48u) << list->Item(i);
		Tap("f");
		EXPECT_FALSE(DialogOpen());
	}
	xPlatform::SetHostKeyHelp(nullptr);
}

}//namespace
