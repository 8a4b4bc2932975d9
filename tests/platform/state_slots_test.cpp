// Protects the save slots: a slot saved and loaded resumes the machine
// exactly, its file lies in the states folder under the game's name whatever
// the last file's path, a failed save keeps the slot's old file, a damaged
// or missing slot fails on screen and changes nothing, and the slot list
// learns when each slot was saved and what the screen showed.
#include "disk/wd1793.h"
#include "machine/dazuzo.h"
#include "options/option.h"
#include "platform/dazuzo_handler.h"
#include "platform/platform_options.h"
#include "platform/state_slots.h"
#include "platform/status.h"
#include "tape/tape.h"
#include "tests/platform/quiet_session.h"
#include "tests/platform/tape_builder.h"
#include "tests/platform/test_files.h"
#include "z80/z80.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <ctime>

namespace
{
using namespace xPlatform;
typedef std::vector<unsigned char> eBytes;

eBytes State(const eDazuzo& m)
{
	eBytes s(m.StateSize());
	EXPECT_TRUE(m.SaveState(s.data(), s.size()));
	return s;
}

struct StateSlots : ::testing::Test
{
	void SetUp() override
	{
		h->Session(xTestHandler::QuietSession(nullptr));
		h->OnInit();
		game = dir / "game.tap";
		ASSERT_TRUE(xTestFiles::WriteFile(game, eBytes{ 1, 2, 3 }));
		SetLastFile(game.c_str());
		// A machine with something to show: a program painting the border.
		eDazuzo& m = *h->Machine();
		const byte loop[] = { 0x3C, 0xD3, 0xFE, 0x18, 0xFB };   // INC A; OUT (FEh),A; JR loop
		for(size_t i = 0; i < sizeof(loop); ++i)
			m.Memory()->Write(word(0x8000 + i), loop[i]);
		m.CPU()->pc = 0x8000;
		for(int f = 0; f < 20; ++f)
			h->OnLoop();
	}
	void TearDown() override
	{
		h->OnDone();
		SetLastFile("/");
	}
	eDazuzoHandler* h = DazuzoHandler();
	xTestFiles::eTempDir dir;
	std::string game;
};

TEST_F(StateSlots, SavedSlotLoadsBackExactly)
{
	eDazuzo& m = *h->Machine();
	const time_t before = time(nullptr);
	const eBytes picture(h->VideoData(), h->VideoData() + SCREEN_WIDTH * SCREEN_HEIGHT);
	ASSERT_TRUE(SaveSlot(3));
	EXPECT_STREQ(LastStatus().text, "state saved in slot 3");
	EXPECT_TRUE(xTestFiles::Exists(dir / "states/game-3.vst"));
	EXPECT_FALSE(xTestFiles::Exists(dir / "game.sna")) << "nothing beside the player's file";
	const eBytes saved = State(m);
	for(int f = 0; f < 30; ++f)
		h->OnLoop();
	ASSERT_NE(State(m), saved);
	ASSERT_TRUE(LoadSlot(3));
	EXPECT_STREQ(LastStatus().text, "slot 3 loaded");
	EXPECT_EQ(State(m), saved);

	eSlotInfo info;
	ReadSlotInfo(3, &info);
	ASSERT_TRUE(info.used);
	EXPECT_GE(info.saved_at, (long long)before);
	EXPECT_LE(info.saved_at, (long long)time(nullptr));
	EXPECT_EQ(strlen(info.when), 16u) << info.when;
	// The thumbnail is every fourth pixel of every fourth line of the picture then.
	for(int y = 0; y < THUMB_HEIGHT; y += 7)
		for(int x = 0; x < THUMB_WIDTH; x += 9)
			ASSERT_EQ(info.thumb[y * THUMB_WIDTH + x], picture[y * 4 * SCREEN_WIDTH + x * 4]) << x << "," << y;
	ReadSlotInfo(4, &info);
	EXPECT_FALSE(info.used);
	EXPECT_FALSE(LoadSlot(4));
	EXPECT_STREQ(LastStatus().text, "slot 4 is empty");
	EXPECT_FALSE(SaveSlot(0));
	EXPECT_FALSE(SaveSlot(SLOT_COUNT + 1));
}

TEST_F(StateSlots, FailedSaveKeepsTheOldSlotAndDamageChangesNothing)
{
	ASSERT_TRUE(SaveSlot(1));
	const std::string slot = dir / "states/game-1.vst";
	const eBytes old_file = xTestFiles::ReadBytes(slot);
	// A slot file that may not be replaced: the save fails, on screen, and the old one stays.
	chmod(slot.c_str(), 0444);
	for(int f = 0; f < 5; ++f)
		h->OnLoop();
	EXPECT_FALSE(SaveSlot(1));
	EXPECT_EQ(LastStatus().kind, SK_ERROR);
	EXPECT_NE(std::string(LastStatus().text).find("cannot save slot 1"), std::string::npos) << LastStatus().text;
	EXPECT_EQ(xTestFiles::ReadBytes(slot), old_file);
	chmod(slot.c_str(), 0644);

	const eBytes now = State(*h->Machine());
	eBytes damaged = old_file;
	damaged[damaged.size() / 2] ^= 0x20;
	ASSERT_TRUE(xTestFiles::WriteFile(slot, damaged));
	EXPECT_FALSE(LoadSlot(1));
	EXPECT_STREQ(LastStatus().text, "cannot load slot 1: the file is damaged");
	EXPECT_EQ(State(*h->Machine()), now);
	eSlotInfo info;
	ReadSlotInfo(1, &info);
	EXPECT_FALSE(info.used);
}

eBytes EmptyTrd()
{
	eFloppyDrive d;
	d.NewTrdosDisk();
	std::vector<byte> image;
	EXPECT_TRUE(d.SaveTrd(image));
	return eBytes(image.begin(), image.end());
}

// The program started again with no tape and no disk: a slot of the game
// puts the game's tape or disk in before the state, so the state resumes
// on it exactly. A game that is a snapshot is not loaded over the slot.
TEST_F(StateSlots, ASlotLoadedAtStartPutsTheGamesTapeOrDiskIn)
{
	struct Case { const char* file; eBytes content; bool tape; bool disk; };
	const Case cases[] = {
		{ "tape.tap", xTestFiles::BorderProgramTap(4), true, false },
		{ "disk.trd", EmptyTrd(), false, true },
		{ "still.sna", eBytes(49179, 0x55), false, false },
	};
	for(const Case& c : cases)
	{
		SCOPED_TRACE(c.file);
		const std::string path = dir / c.file;
		ASSERT_TRUE(xTestFiles::WriteFile(path, c.content));
		if(c.tape || c.disk)
			ASSERT_TRUE(h->InsertMedium(path.c_str()));
		else
			SetLastFile(path.c_str());
		eDazuzo* m = h->Machine();
		for(int f = 0; f < 10; ++f)
			h->OnLoop();
		ASSERT_TRUE(SaveSlot(5));
		const eBytes saved = State(*m);
		const dword tape_crc = m->Get<eTape>()->ImageCrc();

		h->OnDone();
		h->OnInit();
		SetLastFile(path.c_str());
		m = h->Machine();
		ASSERT_FALSE(m->Get<eTape>()->IsInserted());
		ASSERT_EQ(m->Get<eWD1793>()->Drive(0).disk, nullptr);
		ASSERT_TRUE(LoadSlot(5));
		EXPECT_EQ(m->Get<eTape>()->IsInserted(), c.tape);
		EXPECT_EQ(m->Get<eTape>()->ImageCrc(), tape_crc);
		EXPECT_EQ(m->Get<eWD1793>()->Drive(0).disk != nullptr, c.disk);
		EXPECT_EQ(State(*m), saved);

		h->OnDone();
		h->OnInit();
	}
}

// Whatever the remembered last file says, a slot goes into a states folder
// and is named after that file's name alone.
TEST_F(StateSlots, OnlyEverInTheStatesFolder)
{
	ASSERT_EQ(mkdir((dir / "sub").c_str(), 0755), 0);
	const std::string crafted = dir / "sub/../victim.trd";
	SetLastFile(crafted.c_str());
	char path[1024];
	ASSERT_TRUE(SlotPath(2, path, sizeof(path)));
	EXPECT_EQ(std::string(path), dir / "sub/../states/victim-2.vst");
	ASSERT_TRUE(SaveSlot(2));
	EXPECT_TRUE(xTestFiles::Exists(dir / "states/victim-2.vst"));
	EXPECT_FALSE(xTestFiles::Exists(dir / "victim.sna"));
	EXPECT_FALSE(xTestFiles::Exists(dir / "victim-2.vst"));
}
}
