// Protects the file browser: what a directory lists and in which order, the
// directory marks, going into and out of directories, the letter jumps, long
// names shown whole, long paths, the last file focused, and a chosen file
// really opening through the handler before the browser closes.
#include <gtest/gtest.h>

#include <dirent.h>
#include <set>
#include <string>
#include <vector>

#include "core/memory.h"
#include "platform/console_buttons.h"
#include "platform/platform_options.h"
#include "tests/ui/recorder.h"
#include "tests/ui/temp_tree.h"
#include "tests/ui/ui_session.h"
#include "ui/desktop.h"
#include "ui/directory_reader.h"
#include "ui/file_open_dialog.h"
#include "ui/option_open_file.h"

using namespace xUi;
using namespace xUiTest;

namespace
{

std::vector<std::string> Items(const eFileOpenDialog& b)
{
	std::vector<std::string> v;
	for(int i = 0; i < b.List()->Count(); ++i)
		v.push_back(b.List()->Item(i));
	return v;
}

// A browser standing alone in a dialog that records what it reports.
struct eBrowserRig
{
	explicit eBrowserRig(const std::string& dir)
	{
		ClearOverlay();
		browser = new eFileOpenDialog(dir.c_str());
		browser->id = eFileOpenDialog::BROWSER_ID;
		owner.Insert(browser);
		owner.Update();
	}
	void Key(uint8_t key)
	{
		browser->OnKey(key, xPlatform::KF_PRESSED);
		owner.Update();
	}
	eRecorder owner;
	eFileOpenDialog* browser;
};

class BrowserTest : public ::testing::Test
{
protected:
	void SetUp() override { ASSERT_TRUE(tree.Ok()); }
	eTempTree tree;
};

TEST_F(BrowserTest, DirectoriesFirstThenOnlyOpenableFiles)
{
	tree.Dir("games/");
	tree.Dir("demos/");
	for(const char* f : { "elite.tap", "notes.txt", "DISK.TRD", "pack.zip", "shot.png", "a.scl", "noext" })
		tree.File(f);
	tree.Dir("dir.tap/"); // a directory is a directory whatever its name
	eBrowserRig rig(tree.root);
	const std::vector<std::string> items = Items(*rig.browser);
	ASSERT_EQ(items.size(), 8u);
	EXPECT_EQ(items[0], "..");
	EXPECT_EQ(std::set<std::string>(items.begin() + 1, items.begin() + 4),
		(std::set<std::string>{ "games/", "demos/", "dir.tap/" }));
	EXPECT_EQ(std::set<std::string>(items.begin() + 4, items.end()),
		(std::set<std::string>{ "elite.tap", "DISK.TRD", "pack.zip", "a.scl" }));
	for(int i = 0; i < 8; ++i)
		EXPECT_EQ(rig.browser->IsDir(i), i < 4) << items[i];
	EXPECT_EQ(rig.browser->List()->Selected(), 0);
	// The first lines are drawn in the list's place, the selection in blue.
	EXPECT_TRUE(TextAt(14, 14, ".."));
	EXPECT_EQ(Pixel(305, 14), kColourSelected);
	EXPECT_EQ(Pixel(305, 20), kColourDialog);
}

TEST_F(BrowserTest, EachGroupIsSortedWithCaseIgnoredAndNamesKeepTheirCase)
{
	// Made in an order far from sorted, in mixed case.
	for(const char* d : { "mods/", "Beta/", "yard/", "alpha/", "Quest/" })
		tree.Dir(d);
	for(const char* f : { "k.tap", "Cobra.sna", "z.trd", "b.z80", "X.scl", "d.tzx", "B.tap" })
		tree.File(f);
	eBrowserRig rig(tree.root);
	EXPECT_EQ(Items(*rig.browser), (std::vector<std::string>{ "..", "alpha/", "Beta/", "mods/", "Quest/", "yard/",
		"B.tap", "b.z80", "Cobra.sna", "d.tzx", "k.tap", "X.scl", "z.trd" }));
	// Drawn as they are named, lower case included, directories with their mark.
	EXPECT_TRUE(TextAt(14, 14 + 6 * 2, "Beta/"));
	EXPECT_TRUE(TextAt(14, 14 + 6 * 8, "Cobra.sna"));
	EXPECT_FALSE(TextAt(14, 14 + 6 * 8, "COBRA.SNA"));
	for(int i = 0; i < rig.browser->List()->Count(); ++i)
		EXPECT_EQ(rig.browser->IsDir(i), i < 6) << i;
	// The mark is the browser's: entering "Beta/" enters "Beta".
	tree.File("Beta/inside.tap");
	rig.browser->List()->Select(2);
	rig.Key('f');
	EXPECT_EQ(std::string(rig.browser->Path()), tree.Path("Beta/"));
	EXPECT_EQ(Items(*rig.browser), (std::vector<std::string>{ "..", "inside.tap" }));
}

TEST_F(BrowserTest, ALetterJumpsToTheNextEntryStartingWithItAndLRToTheNextRun)
{
	for(const char* d : { "games/", "Graphics/", "music/" })
		tree.Dir(d);
	for(const char* f : { "arkanoid.tap", "Atic.tap", "gauntlet.z80", "manic.tap", "Match.tzx", "zoo.sna" })
		tree.File(f);
	eBrowserRig rig(tree.root);
	// .. games/ Graphics/ music/ arkanoid.tap Atic.tap gauntlet.z80 manic.tap Match.tzx zoo.sna
	struct { uint8_t key; int selected; } steps[] = {
		{ 'G', 1 }, { 'G', 2 }, { 'G', 6 }, { 'G', 1 },  // round again, both cases, files and directories
		{ 'M', 3 }, { 'M', 7 }, { 'Z', 9 }, { 'Q', 9 },  // no entry with Q: stays
		{ '<', 7 }, { '<', 6 }, { '<', 4 }, { '>', 6 },  // start of this run, then the run before
		{ '>', 7 }, { '>', 9 }, { '>', 9 }, { '0', 9 },
	};
	for(const auto& s : steps)
	{
		rig.Key(s.key);
		EXPECT_EQ(rig.browser->List()->Selected(), s.selected) << "after " << char(s.key);
	}
	// The jump moved the blue line with it.
	EXPECT_EQ(Pixel(305, 14 + 6 * 9), kColourSelected);
	EXPECT_TRUE(TextAt(14, 14 + 6 * 9, "zoo.sna"));
}

int64_t browser_now = 0;
int64_t BrowserClock() { return browser_now; }

TEST_F(BrowserTest, LongNamesAreNeverCutToLookAlike)
{
	// Wider than the 48 characters of a line and alike but for the end.
	const std::string stem = "the_very_long_name_of_a_collection_of_games_volume_";
	tree.File(stem + "one.tap");
	tree.File(stem + "two.tap");
	browser_now = 0;
	SetClock(BrowserClock);
	eBrowserRig rig(tree.root);
	const int columns = rig.browser->List()->Columns();
	ASSERT_EQ(columns, 48);
	// Lines not selected keep head and tail: the two differ.
	char line[64];
	rig.browser->List()->ShortText(2, line, sizeof(line));
	const std::string two = stem + "two.tap";
	EXPECT_EQ(std::string(line), two.substr(0, 23) + "~" + two.substr(two.size() - 24));
	EXPECT_TRUE(TextAt(14, 14 + 12, line));
	rig.browser->List()->ShortText(1, line, sizeof(line));
	EXPECT_EQ(std::string(line).substr(24), "_of_games_volume_one.tap");
	// The selected line scrolls through all of its text and rests at both ends.
	rig.Key('d');
	const std::string one = stem + "one.tap";
	const int hidden = int(one.size()) - columns;
	std::string seen;
	for(int step = 0; step < 200 && seen.size() < one.size(); ++step)
	{
		const int offset = rig.browser->List()->ScrollOffset();
		EXPECT_TRUE(TextAt(14, 20, one.substr(offset, columns))) << "offset " << offset;
		if(offset + columns > int(seen.size()))
			seen = one.substr(0, offset + columns);
		browser_now += xUi::eList::SCROLL_STEP_US;
		rig.owner.Update();
	}
	EXPECT_EQ(seen, one);
	EXPECT_EQ(rig.browser->List()->ScrollOffset(), hidden);
	// Resting at the end, then back to the start.
	browser_now += xUi::eList::SCROLL_REST_US;
	rig.owner.Update();
	EXPECT_EQ(rig.browser->List()->ScrollOffset(), 0);
	EXPECT_TRUE(TextAt(14, 20, one.substr(0, columns)));
	// Leaving the line puts it back to head and tail.
	rig.Key('u');
	rig.browser->List()->ShortText(1, line, sizeof(line));
	EXPECT_TRUE(TextAt(14, 20, line));
	SetClock(nullptr);
}

TEST_F(BrowserTest, TheRootHasNoParentEntry)
{
	eBrowserRig rig("/");
	const std::vector<std::string> items = Items(*rig.browser);
	ASSERT_FALSE(items.empty());
	for(const std::string& i : items)
		EXPECT_NE(i, "..");
	EXPECT_TRUE(eDirectoryReader::IsRoot("/"));
	EXPECT_FALSE(eDirectoryReader::IsRoot("//"));
	EXPECT_FALSE(eDirectoryReader::IsRoot(""));
}

TEST_F(BrowserTest, EnteringAndLeavingADirectory)
{
	tree.Dir("games/");
	tree.Dir("games/zx/");
	tree.Dir("games/aa/");
	tree.Dir("games/zz/");
	tree.File("games/zx/game.tap");
	eBrowserRig rig(tree.Path("games/zx/"));
	EXPECT_EQ(Items(*rig.browser), (std::vector<std::string>{ "..", "game.tap" }));
	rig.Key('f'); // ".." is selected first
	EXPECT_STREQ(rig.browser->Path(), tree.Path("games/").c_str());
	EXPECT_STREQ(rig.browser->List()->SelectedItem(), "zx/");
	EXPECT_EQ(rig.browser->List()->Count(), 4);
	rig.Key('f'); // back into zx
	EXPECT_STREQ(rig.browser->Path(), tree.Path("games/zx/").c_str());
	EXPECT_EQ(rig.browser->List()->Selected(), 0);
	EXPECT_TRUE(rig.owner.events.empty());
}

TEST_F(BrowserTest, ChoosingAFileReportsItsFullPath)
{
	tree.File("game.tap");
	eBrowserRig rig(tree.root);
	rig.Key('d');
	ASSERT_STREQ(rig.browser->List()->SelectedItem(), "game.tap");
	rig.Key('e');
	ASSERT_NE(rig.browser->Chosen(), nullptr);
	EXPECT_EQ(std::string(rig.browser->Chosen()), tree.Path("game.tap"));
	EXPECT_EQ(rig.owner.events, (std::vector<std::pair<int, int>>{ { 0, eFileOpenDialog::BROWSER_ID } }));
	rig.Key('f'); // a second choice before the browser closes changes nothing
	EXPECT_EQ(std::string(rig.browser->Chosen()), tree.Path("game.tap"));
	EXPECT_EQ(rig.owner.events.size(), 1u);
}

TEST_F(BrowserTest, ADirectoryThatCannotBeOpenedShowsOnlyTheParent)
{
	eBrowserRig rig(tree.Path("missing/"));
	EXPECT_EQ(Items(*rig.browser), std::vector<std::string>{ ".." });
	rig.Key('f');
	EXPECT_STREQ(rig.browser->Path(), tree.root.c_str());
	EXPECT_STREQ(rig.browser->List()->SelectedItem(), ".."); // "missing" is not listed
}

TEST_F(BrowserTest, APathWithoutFinalSeparatorGetsOne)
{
	tree.File("a.tap");
	std::string dir = tree.root;
	dir.pop_back();
	eFileOpenDialog b(dir.c_str());
	EXPECT_STREQ(b.Path(), tree.root.c_str());
	eFileOpenDialog empty("");
	EXPECT_STREQ(empty.Path(), "/");
}

TEST_F(BrowserTest, PathsThatWouldOverflowAreRefused)
{
	// Directories nested until the path nears the 1024-byte buffer.
	std::string rel;
	const std::string part(200, 'd');
	while(tree.root.size() + rel.size() + part.size() + 1 < 1000)
	{
		rel += part + "/";
		tree.Dir(rel);
	}
	const std::string deep = tree.Path(rel);
	const std::string name(1022 - deep.size(), 'n'); // deep + name + "/" = 1023 characters fit
	tree.Dir(rel + name + "/");
	tree.File(rel + name + "/a.tap");
	const std::string longer = name + "x";
	ASSERT_EQ(mkdir((deep + longer).c_str(), 0755), 0);
	eBrowserRig rig(deep);
	ASSERT_EQ(rig.browser->List()->Count(), 3);
	rig.browser->List()->Select((longer + "/").c_str());
	ASSERT_STREQ(rig.browser->List()->SelectedItem(), (longer + "/").c_str());
	rig.Key('f'); // one more character would not fit with its separator
	EXPECT_STREQ(rig.browser->Path(), deep.c_str());
	rig.browser->List()->Select((name + "/").c_str());
	rig.Key('f');
	EXPECT_EQ(std::string(rig.browser->Path()), deep + name + "/");
	EXPECT_EQ(strlen(rig.browser->Path()), 1023u);
	// A file in the deepest directory would need more than the buffer: the
	// entry's status cannot be read, so it is not listed at all.
	EXPECT_EQ(Items(*rig.browser), std::vector<std::string>{ ".." });
	rig.Key('f');
	EXPECT_STREQ(rig.browser->Path(), deep.c_str());
	EXPECT_STREQ(rig.browser->List()->SelectedItem(), (name + "/").c_str());
}

TEST_F(BrowserTest, MoreThan2000EntriesAreCut)
{
	for(int i = 0; i < 2100; ++i)
		tree.File("f" + std::to_string(i) + ".tap", "");
	tree.Dir("sub/");
	eBrowserRig rig(tree.root);
	EXPECT_EQ(rig.browser->List()->Count(), xUi::eList::MAX_ITEMS);
	EXPECT_STREQ(rig.browser->List()->Item(1), "sub/");
	EXPECT_TRUE(rig.browser->IsDir(1));
	EXPECT_FALSE(rig.browser->IsDir(xUi::eList::MAX_ITEMS - 1));
	rig.Key('l'); // still within the list after paging
	EXPECT_EQ(rig.browser->List()->Selected(), 0);
}

// The browser opened from the menu, and a file chosen in it, end to end.
class BrowserSessionTest : public UiSession
{
protected:
	eTempTree tree;
};

// A 48K snapshot that halts with interrupts off; the screen's first bytes
// hold a pattern to find after loading.
std::string HaltingSnapshot()
{
	const int header = 27, ram = 49152;
	std::string sna(header + ram, '\0');
	sna[23] = char(0xF0); // SP = 0xFFF0, where PC = 0x8000 is stacked
	sna[24] = char(0xFF);
	sna[25] = 1;          // IM 1
	for(int i = 0; i < 256; ++i)
		sna[header + i] = char(0xA5);
	sna[header + 0x8000 - 0x4000] = char(0x76); // HALT
	sna[header + 0xFFF0 - 0x4000] = 0x00;
	sna[header + 0xFFF1 - 0x4000] = char(0x80);
	return sna;
}

TEST_F(BrowserSessionTest, OpenFileShowsTheBrowserAtTheRootFirst)
{
	Tap("m");
	Tap("f");
	ASSERT_TRUE(DialogOpen());
	ASSERT_EQ(Main()->Shown()->id, eFileOpenDialog::BROWSER_ID);
	const eFileOpenDialog* b = static_cast<const eFileOpenDialog*>(Main()->Shown());
	EXPECT_STREQ(b->Path(), "/");
	ASSERT_GT(b->List()->Count(), 0);
	EXPECT_STRNE(b->List()->Item(0), "..");
	EXPECT_EQ(OpenFileOption().open_request, 0);
	// The menu is gone: no focused line of it shows.
	EXPECT_EQ(CountColour(kColourFocus), 0);
}

TEST_F(BrowserSessionTest, AChosenFileOpensThroughTheHandlerAndTheBrowserCloses)
{
	ASSERT_TRUE(tree.Ok());
	tree.Dir("snaps/");
	tree.File("snaps/halt.sna", HaltingSnapshot());
	xPlatform::SetLastFile(tree.Path("snaps/old.trd").c_str());
	Tap("m");
	Tap("f");
	ASSERT_TRUE(DialogOpen());
	Tap("d");
	ASSERT_STREQ(static_cast<const eFileOpenDialog*>(Main()->Shown())->List()->SelectedItem(), "halt.sna");
	handler->OnKey('f', xPlatform::KF_KEMPSTON | xPlatform::KF_PRESSED);
	// Opened at once: the snapshot's screen bytes are in RAM page 5.
	EXPECT_EQ(std::string(xPlatform::LastFile()), tree.Path("snaps/halt.sna"));
	EXPECT_EQ(Machine()->Memory()->Get(eMemory::P_RAM0 + 5)[0], 0xA5);
	handler->OnLoop();
	EXPECT_FALSE(DialogOpen());
	EXPECT_EQ(CountColour(eRect(8, 8, 312, 218), kColourTransparent), 304 * 210);
	EXPECT_STREQ(xPlatform::LastStatus().text, "opened halt.sna");
	Release('f'); // goes to the machine again, harmlessly
	EXPECT_FALSE(DialogOpen());
}

TEST_F(BrowserSessionTest, AFileThatFailsToOpenClosesTheBrowserToo)
{
	ASSERT_TRUE(tree.Ok());
	tree.File("broken.z80", "junk");
	xPlatform::SetLastFile(tree.Path("x").c_str());
	Tap("m");
	Tap("f");
	Tap("d");
	Tap("f");
	EXPECT_FALSE(DialogOpen());
	EXPECT_EQ(std::string(xPlatform::LastFile()), tree.Path("broken.z80"));
	EXPECT_STREQ(xPlatform::LastStatus().text, "cannot open broken.z80");
	EXPECT_EQ(xPlatform::LastStatus().kind, xPlatform::SK_ERROR);
}

TEST_F(BrowserSessionTest, LettersFromAPcKeyboardAndLRFromTheConsoleJump)
{
	ASSERT_TRUE(tree.Ok());
	for(const char* f : { "alpha.tap", "beta.tap", "bravo.tap", "delta.tap" })
		tree.File(f);
	xPlatform::SetLastFile(tree.Path("x").c_str());
	Tap("m");
	Tap("f");
	const eFileOpenDialog* b = static_cast<const eFileOpenDialog*>(Main()->Shown());
	ASSERT_EQ(b->id, eFileOpenDialog::BROWSER_ID);
	// A PC keyboard's letter arrives as the host sends it in a dialog.
	handler->OnKey('D', xPlatform::KF_PRESSED);
	handler->OnLoop();
	EXPECT_STREQ(b->List()->SelectedItem(), "delta.tap");
	// The console's L and R as the buttons make them in a dialog.
	xPlatform::eButtonState buttons;
	auto button = [&](int which) {
		for(bool down : { true, false })
		{
			const xPlatform::eButtonEvent ev = xPlatform::OnButton(buttons, which, down, xPlatform::KF_KEMPSTON,
				handler->DialogOpen());
			EXPECT_FALSE(ev.reset);
			handler->OnKey(ev.key, ev.flags);
			handler->OnLoop();
		}
	};
	button(xPlatform::BUTTON_L);
	EXPECT_STREQ(b->List()->SelectedItem(), "beta.tap");
	button(xPlatform::BUTTON_L);
	EXPECT_STREQ(b->List()->SelectedItem(), "alpha.tap");
	button(xPlatform::BUTTON_R);
	EXPECT_STREQ(b->List()->SelectedItem(), "beta.tap");
	EXPECT_TRUE(DialogOpen());
}

TEST_F(BrowserSessionTest, TheBrowserOpensOnTheLastFileOpened)
{
	ASSERT_TRUE(tree.Ok());
	for(const char* f : { "a.tap", "b.tap", "c.tap", "d.tap" })
		tree.File(f);
	xPlatform::SetLastFile(tree.Path("c.tap").c_str());
	Tap("m");
	Tap("f");
	ASSERT_TRUE(DialogOpen());
	const eFileOpenDialog* b = static_cast<const eFileOpenDialog*>(Main()->Shown());
	ASSERT_EQ(b->id, eFileOpenDialog::BROWSER_ID);
	EXPECT_STREQ(b->List()->SelectedItem(), "c.tap");
	EXPECT_EQ(Pixel(305, 14 + 6 * 3), kColourSelected);
	// Chosen again from there: the next browser opens on it too.
	Tap("d");
	Tap("f");
	EXPECT_EQ(std::string(xPlatform::LastFile()), tree.Path("d.tap"));
	Tap("m");
	Tap("f");
	ASSERT_TRUE(DialogOpen());
	ASSERT_EQ(Main()->Shown()->id, eFileOpenDialog::BROWSER_ID);
	b = static_cast<const eFileOpenDialog*>(Main()->Shown());
	EXPECT_STREQ(b->List()->SelectedItem(), "d.tap");
	// A last file that is gone leaves the first entry selected. START
	// replaces the browser by the menu.
	xPlatform::SetLastFile(tree.Path("gone.tap").c_str());
	Tap("m");
	Tap("f");
	ASSERT_TRUE(DialogOpen());
	ASSERT_EQ(Main()->Shown()->id, eFileOpenDialog::BROWSER_ID);
	b = static_cast<const eFileOpenDialog*>(Main()->Shown());
	EXPECT_EQ(b->List()->Selected(), 0);
}

}//namespace
