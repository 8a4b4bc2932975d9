// Protects the list box: selection rules, paging and stepping that stop at
// the ends, the choice report, and scrolling that keeps the selection shown.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/ui/overlay_probe.h"
#include "tests/ui/recorder.h"
#include "ui/list.h"

using namespace xUi;
using namespace xUiTest;

namespace
{

class ListTest : public ::testing::Test
{
protected:
	// A list at (6, 6) in a dialog at (8, 8): absolute (14, 14), 10 lines high.
	void Make(int items, int lines = 10)
	{
		FontInit(6, 6);
		ClearOverlay();
		dialog.reset(new eRecorder);
		dialog->bound = eRect(8, 8, 200, 200);
		list = new eList;
		list->bound = eRect(6, 6, 106, 6 + 6 * lines);
		list->id = 3;
		dialog->Insert(list);
		for(int i = 0; i < items; ++i)
			list->Insert(("ITEM" + std::to_string(i)).c_str());
		dialog->Update();
	}
	// The index of the item whose line is painted blue, -1 when none, -2 when several.
	int Highlighted() const
	{
		int found = -1;
		for(int line = 0; line < list->Page(); ++line)
			if(Pixel(14 + 99, 14 + 6 * line) == kColourSelected)
				found = found == -1 ? list->Top() + line : -2;
		return found;
	}
	void Keys(const char* keys)
	{
		for(; *keys; ++keys)
		{
			list->OnKey(uint8_t(*keys), xPlatform::KF_PRESSED);
			dialog->Update();
		}
	}

	std::unique_ptr<eRecorder> dialog;
	eList* list = nullptr;
};

TEST_F(ListTest, InsertSelectsTheFirstItem)
{
	Make(0);
	EXPECT_EQ(list->Selected(), -1);
	list->Insert("A");
	list->Insert("B");
	EXPECT_EQ(list->Selected(), 0);
	EXPECT_EQ(list->Count(), 2);
}

TEST_F(ListTest, SelectByIndexAndText)
{
	Make(5);
	struct { int index; int selected; } cases[] = {
		{ 3, 3 }, { 5, 4 }, { 99, 4 }, { 0, 0 }, { -7, 0 }, { 1, 1 },
	};
	for(const auto& c : cases)
	{
		list->Select(c.index);
		EXPECT_EQ(list->Selected(), c.selected) << c.index;
	}
	list->Select("ITEM2");
	EXPECT_EQ(list->Selected(), 2);
	list->Select("NOTHERE");
	EXPECT_EQ(list->Selected(), 2);
	eList empty;
	empty.Select(3);
	EXPECT_EQ(empty.Selected(), -1);
}

TEST_F(ListTest, SteppingAndPagingStopAtTheEnds)
{
	Make(3);
	ASSERT_EQ(list->Page(), 3);
	Keys("ddd");
	EXPECT_EQ(list->Selected(), 2);
	// With room for 10 lines, "l" from item 2 goes back to item 0.
	Make(3, 10);
	list->Select(2);
	Keys("l");
	EXPECT_EQ(list->Selected(), 0);
	Keys("u");
	EXPECT_EQ(list->Selected(), 0);
	Keys("r");
	EXPECT_EQ(list->Selected(), 2);
}

TEST_F(ListTest, PagingMovesByTheLinesShown)
{
	Make(30, 10);
	ASSERT_EQ(list->Page(), 10);
	Keys("r");
	EXPECT_EQ(list->Selected(), 10);
	Keys("rr");
	EXPECT_EQ(list->Selected(), 29);
	Keys("l");
	EXPECT_EQ(list->Selected(), 19);
}

TEST_F(ListTest, TheSelectionIsPaintedOnItsLineOnly)
{
	Make(5);
	EXPECT_EQ(Highlighted(), 0);
	Keys("dd");
	EXPECT_EQ(Highlighted(), 2);
	EXPECT_TRUE(TextAt(14, 14 + 12, "ITEM2"));
	Keys("u");
	EXPECT_EQ(Highlighted(), 1);
	// Nothing outside the list was touched.
	EXPECT_EQ(CountColour(eRect(114, 0, 320, 240), kColourSelected), 0);
}

TEST_F(ListTest, SelectingBelowThePageScrollsItToTheLastLine)
{
	Make(30, 10);
	list->Select(15);
	dialog->Update(); // notices the scroll
	dialog->Update(); // redraws
	EXPECT_EQ(list->Top(), 6);
	EXPECT_EQ(Highlighted(), 15);
	EXPECT_TRUE(TextAt(14, 14 + 6 * 9, "ITEM15"));
	EXPECT_TRUE(TextAt(14, 14, "ITEM6"));
	list->Select(2); // above: it becomes the first line
	dialog->Update();
	dialog->Update();
	EXPECT_EQ(list->Top(), 2);
	EXPECT_EQ(Highlighted(), 2);
	EXPECT_TRUE(TextAt(14, 14, "ITEM2"));
}

TEST_F(ListTest, StepsBeyondTheLastLineScroll)
{
	Make(12, 10);
	Keys("dddddddddd"); // to item 10, one below the page
	dialog->Update();
	EXPECT_EQ(list->Top(), 1);
	EXPECT_EQ(Highlighted(), 10);
}

TEST_F(ListTest, FireEnterAndSpaceReportTheChoice)
{
	Make(3);
	for(uint8_t key : { 'f', 'e', ' ' })
		EXPECT_TRUE(list->OnKey(key, xPlatform::KF_PRESSED));
	EXPECT_EQ(dialog->events, (std::vector<std::pair<int, int>>{ { 0, 3 }, { 0, 3 }, { 0, 3 } }));
	EXPECT_FALSE(list->OnKey('m', xPlatform::KF_PRESSED)); // the menu's key is not the list's
	EXPECT_FALSE(list->OnKey(0, 0));
}

TEST_F(ListTest, At2000ItemsFurtherInsertsAreDropped)
{
	Make(0);
	for(int i = 0; i < eList::MAX_ITEMS; ++i)
		ASSERT_TRUE(list->Insert("X"));
	EXPECT_FALSE(list->Insert("ONE TOO MANY"));
	EXPECT_EQ(list->Count(), eList::MAX_ITEMS);
	EXPECT_EQ(list->Item(eList::MAX_ITEMS), nullptr);
}

TEST_F(ListTest, ClearEmptiesAndScrollsBack)
{
	Make(30, 10);
	list->Select(25);
	dialog->Update();
	dialog->Update();
	list->Clear();
	EXPECT_EQ(list->Count(), 0);
	EXPECT_EQ(list->Selected(), -1);
	EXPECT_EQ(list->Top(), 0);
	dialog->Update();
	EXPECT_EQ(CountColour(eRect(14, 14, 114, 74), kColourText), 0);
	EXPECT_EQ(Highlighted(), -1);
}

}//namespace
