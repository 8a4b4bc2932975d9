// Protects the dialog container: insertion limits, first-child focus, key
// routing through the focus, and focus movement along rows and columns.
#include <gtest/gtest.h>

#include <vector>

#include "tests/ui/overlay_probe.h"
#include "ui/dialog.h"

using namespace xUi;
using namespace xUiTest;

namespace
{

// A control that counts its deletions and consumes one key.
struct eProbe : public eControl
{
	eProbe(int l, int t, int* deleted_count = nullptr, uint8_t consumed_key = 0)
		: deleted(deleted_count), consumes(consumed_key)
	{
		bound = eRect(l, t, l + 10, t + 6);
	}
	~eProbe() override
	{
		if(deleted)
			++*deleted;
	}
	void Init() override { ++inits; }
	bool OnKey(uint8_t key, int) override
	{
		keys.push_back(key);
		return key == consumes;
	}
	int* deleted;
	uint8_t consumes;
	int inits = 0;
	std::vector<uint8_t> keys;
};

class DialogTest : public ::testing::Test
{
protected:
	void SetUp() override { ClearOverlay(); }
};

TEST_F(DialogTest, InsertSetsParentBackgroundAndCallsInit)
{
	eDialog d;
	d.background = kColourDialog;
	eProbe* p = new eProbe(0, 0);
	d.changed = false;
	EXPECT_TRUE(d.Insert(p));
	EXPECT_TRUE(d.changed);
	EXPECT_EQ(p->parent, &d);
	EXPECT_EQ(p->background, kColourDialog);
	EXPECT_EQ(p->inits, 1);
}

TEST_F(DialogTest, The65thChildIsRefused)
{
	int deleted = 0;
	{
		eDialog d;
		for(int i = 0; i < eDialog::MAX_CHILDREN; ++i)
			ASSERT_TRUE(d.Insert(new eProbe(i, 0, &deleted)));
		eProbe* extra = new eProbe(99, 0, &deleted);
		EXPECT_FALSE(d.Insert(extra));
		EXPECT_EQ(d.ChildCount(), eDialog::MAX_CHILDREN);
		for(int i = 0; i < d.ChildCount(); ++i)
			EXPECT_NE(d.Child(i)->bound.left, 99);
		EXPECT_EQ(deleted, 1); // the refused one, not kept anywhere
	}
	EXPECT_EQ(deleted, eDialog::MAX_CHILDREN + 1);
}

TEST_F(DialogTest, UpdateFillsItsBoundAndFocusesTheFirstChild)
{
	eDialog d;
	d.bound = eRect(10, 10, 20, 15);
	d.background = kColourDialog;
	// Children away from the dialog's own area, which they would paint over.
	eProbe* a = new eProbe(100, 100);
	eProbe* b = new eProbe(100, 110);
	d.Insert(a);
	d.Insert(b);
	d.Update();
	EXPECT_EQ(d.Focus(), a);
	EXPECT_TRUE(a->focused);
	EXPECT_FALSE(b->focused);
	EXPECT_EQ(Pixel(10, 10), kColourDialog);
	EXPECT_EQ(Pixel(19, 14), kColourDialog);
	EXPECT_FALSE(d.changed);
}

TEST_F(DialogTest, DestructionDeletesChildrenAndClearsItsArea)
{
	int deleted = 0;
	{
		eDialog d;
		d.bound = eRect(0, 0, 5, 5);
		d.background = kColourDialog;
		d.Insert(new eProbe(100, 0, &deleted));
		d.Insert(new eProbe(100, 6, &deleted));
		d.Update();
		ASSERT_EQ(CountColour(eRect(0, 0, 5, 5), kColourDialog), 25);
	}
	EXPECT_EQ(deleted, 2);
	EXPECT_EQ(CountColour(eRect(0, 0, 5, 5), kColourTransparent), 25);
}

TEST_F(DialogTest, KeysGoToTheFocusFirst)
{
	eDialog d;
	eProbe* a = new eProbe(0, 0, nullptr, 'd');
	eProbe* b = new eProbe(0, 10);
	d.Insert(a);
	d.Insert(b);
	d.Update();
	// a consumes 'd' itself, so the focus stays.
	EXPECT_TRUE(d.OnKey('d', 1));
	EXPECT_EQ(d.Focus(), a);
	EXPECT_EQ(a->keys, std::vector<uint8_t>{ 'd' });
	// An unknown key nobody consumes is refused.
	EXPECT_FALSE(d.OnKey('x', 1));
	EXPECT_TRUE(b->keys.empty());
}

TEST_F(DialogTest, DirectionsMoveTheFocusWithinRowsAndColumns)
{
	// From the top-left of a 3 x 3 grid (lefts 0/20/40, tops 0/10/20) with a
	// stray control off every row and column; no wrap-around at the edges.
	struct { const char* keys; int row, col; } cases[] = {
		{ "r", 0, 1 }, { "rr", 0, 2 }, { "rrr", 0, 2 }, { "l", 0, 0 }, { "u", 0, 0 },
		{ "d", 1, 0 }, { "ddd", 2, 0 }, { "rrdd", 2, 2 }, { "rrddu", 1, 2 },
		{ "rrddl", 2, 1 }, { "drul", 0, 0 },
	};
	for(const auto& c : cases)
	{
		eDialog d;
		eProbe* grid[3][3];
		for(int r = 0; r < 3; ++r)
			for(int k = 0; k < 3; ++k)
				d.Insert(grid[r][k] = new eProbe(20 * k, 10 * r));
		d.Insert(new eProbe(55, 35));
		d.Update();
		for(const char* k = c.keys; *k; ++k)
			EXPECT_TRUE(d.OnKey(uint8_t(*k), 1));
		EXPECT_EQ(d.Focus(), grid[c.row][c.col]) << c.keys;
		int focused = 0;
		for(int i = 0; i < d.ChildCount(); ++i)
			focused += d.Child(i)->focused;
		EXPECT_EQ(focused, 1) << c.keys;
	}
}

TEST_F(DialogTest, OnEqualCandidatesTheEarlierChildWins)
{
	eDialog d;
	eProbe* start = new eProbe(0, 0);
	eProbe* first = new eProbe(30, 0);
	eProbe* twin = new eProbe(30, 0);
	eProbe* nearer = new eProbe(20, 0);
	d.Insert(start);
	d.Insert(first);
	d.Insert(twin);
	d.Update();
	d.MoveFocus('r');
	EXPECT_EQ(d.Focus(), first);
	d.Insert(nearer); // refocuses the first child on the next Update
	d.Update();
	d.MoveFocus('r');
	EXPECT_EQ(d.Focus(), nearer);
}

}//namespace
