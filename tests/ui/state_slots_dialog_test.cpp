// Protects the slot list as the player reaches it from the menu: nine lines,
// empty ones said so, a saved one with its date and its picture beside the
// list, and a choice that saves or loads and closes the list.
#include <gtest/gtest.h>

#include <string>

#include "machine/dazuzo.h"
#include "platform/platform_options.h"
#include "platform/status.h"
#include "tests/platform/tape_builder.h"
#include "tests/ui/temp_tree.h"
#include "tests/ui/ui_session.h"
#include "ui/option_dialogs.h"
#include "ui/state_slots_dialog.h"
#include "z80/z80.h"

using namespace xUi;
using namespace xUiTest;

namespace
{

class SlotsDialogTest : public UiSession
{
protected:
	void MenuEntry(const std::string& name)
	{
		Tap("m");
		for(int i = 0; i < 40 && std::string(FocusedText()).compare(0, name.size(), name); ++i)
			Tap("d");
		ASSERT_EQ(std::string(FocusedText()).compare(0, name.size(), name), 0) << name;
		Tap("f");
	}
	eStateSlotsDialog* Slots() const
	{
		eDialog* d = Shown();
		return d && (d->id == SAVE_SLOTS_ID || d->id == LOAD_SLOTS_ID) ? static_cast<eStateSlotsDialog*>(d) : nullptr;
	}
	uint32_t Pixel(int x, int y) const { return xUi::OverlayBuffer()[y * OVERLAY_WIDTH + x]; }
};

TEST_F(SlotsDialogTest, ListsSlotsSavesIntoOneAndShowsItsPicture)
{
	eTempTree tree;
	ASSERT_TRUE(tree.Ok());
	tree.File("game.tap", "x");
	xPlatform::SetLastFile(tree.Path("game.tap").c_str());
	MenuEntry("save state");
	eStateSlotsDialog* slots = Slots();
	ASSERT_NE(slots, nullptr);
	EXPECT_TRUE(slots->Saving());
	ASSERT_EQ(slots->List()->Count(), xPlatform::SLOT_COUNT);
	EXPECT_STREQ(slots->List()->Item(0), "1 empty");
	EXPECT_STREQ(slots->List()->Item(8), "9 empty");
	Tap("dd"); // slot 3
	Tap("f");
	EXPECT_FALSE(DialogOpen()) << "the choice closes the list";
	EXPECT_STREQ(xPlatform::LastStatus().text, "state saved in slot 3");

	MenuEntry("load state");
	slots = Slots();
	ASSERT_NE(slots, nullptr);
	EXPECT_FALSE(slots->Saving());
	const std::string line = slots->List()->Item(2);
	EXPECT_EQ(line.substr(0, 4), "3 20") << line;
	EXPECT_EQ(line.size(), 18u) << line;
	// The picture shows beside the list once its slot is selected.
	const eRect b = slots->AbsoluteBound();
	const int x = b.left + 190, y = b.top + 30;
	EXPECT_EQ(Pixel(x, y), kColourDialog) << "slot 1 has no picture";
	Tap("dd");
	EXPECT_EQ(Pixel(x, y) >> 24, 8u) << "an opaque picture pixel";
	EXPECT_NE(Pixel(x, y), kColourDialog);
	Machine()->CPU()->pc = 0x1234;
	Tap("f");
	EXPECT_FALSE(DialogOpen());
	EXPECT_STREQ(xPlatform::LastStatus().text, "slot 3 loaded");
	EXPECT_NE(Machine()->CPU()->pc, 0x1234);
}
}
