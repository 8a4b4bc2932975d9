// Protects the desktop's key handling: releases as key 0, ignored repeats of
// a held key, and the auto-repeat timing of held direction keys.
#include <gtest/gtest.h>

#include <vector>

#include "tests/ui/overlay_probe.h"
#include "ui/desktop.h"

using namespace xUi;

namespace
{

int64_t now_us = 0;
int64_t FakeClock() { return now_us; }

struct eKeyLog : public eControl
{
	bool OnKey(uint8_t key, int flags) override
	{
		keys.push_back(key);
		flags_seen.push_back(flags);
		return true;
	}
	std::vector<uint8_t> keys;
	std::vector<int> flags_seen;
};

class DesktopTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		xUi::ClearOverlay();
		now_us = 1000000000;
		SetClock(FakeClock);
		log = new eKeyLog;
		desktop.Insert(log);
		desktop.Update();
	}
	void TearDown() override { SetClock(nullptr); }
	void At(int64_t us_after_press) { now_us = press_time + us_after_press; desktop.Update(); }
	void Press(uint8_t key, int flags = xPlatform::KF_PRESSED)
	{
		press_time = now_us;
		desktop.OnKey(key, flags);
	}

	eDesktop desktop;
	eKeyLog* log = nullptr;
	int64_t press_time = 0;
};

TEST_F(DesktopTest, AHeldDirectionRepeatsAfter200msThenEvery20ms)
{
	Press('d');
	struct { int64_t us; size_t keys; } steps[] = {
		{ 0, 1 }, { 100000, 1 }, { 200000, 1 }, // not yet: more than 200 ms is needed
		{ 200001, 2 },                          // first repeat
		{ 210000, 2 }, { 220001, 2 },           // 20 ms after the repeat is 220001
		{ 220002, 3 }, { 240002, 3 }, { 240003, 4 }, { 260004, 5 },
		{ 900000, 6 },                          // a late frame repeats once, not many times
	};
	for(const auto& s : steps)
	{
		At(s.us);
		EXPECT_EQ(log->keys.size(), s.keys) << "at " << s.us << " us";
	}
	for(uint8_t k : log->keys)
		EXPECT_EQ(k, 'd');
}

TEST_F(DesktopTest, ReleaseBecomesKeyZeroAndStopsTheRepeat)
{
	Press('r');
	desktop.OnKey('r', 0);
	ASSERT_EQ(log->keys, (std::vector<uint8_t>{ 'r', 0 }));
	At(1000000);
	EXPECT_EQ(log->keys.size(), 2u);
	EXPECT_EQ(desktop.repeat_key, 0);
}

TEST_F(DesktopTest, AReleaseOfAnotherKeyIsIgnored)
{
	Press('u');
	EXPECT_FALSE(desktop.OnKey('f', 0));
	EXPECT_EQ(log->keys, std::vector<uint8_t>{ 'u' });
	EXPECT_EQ(desktop.repeat_key, 'u');
}

TEST_F(DesktopTest, ASecondPressOfTheHeldKeyCountsOnlyWithAShift)
{
	Press('f');
	EXPECT_FALSE(desktop.OnKey('f', xPlatform::KF_PRESSED));
	EXPECT_EQ(log->keys.size(), 1u);
	desktop.OnKey('f', xPlatform::KF_PRESSED | xPlatform::KF_CAPS_SHIFT);
	desktop.OnKey('f', xPlatform::KF_PRESSED | xPlatform::KF_SYMBOL_SHIFT);
	EXPECT_EQ(log->keys.size(), 3u);
	EXPECT_EQ(log->flags_seen.back(), xPlatform::KF_PRESSED | xPlatform::KF_SYMBOL_SHIFT);
}

TEST_F(DesktopTest, APressWhileAnotherKeyIsHeldFirstLetsTheHeldOneGo)
{
	// The console sends one release per button; a second button pressed
	// while the first is held takes over, and the first one's release will
	// be ignored, so the controls see it let go right away.
	struct
	{
		const char* what;
		uint8_t second;
		int second_flags;
		std::vector<uint8_t> keys;
		std::vector<int> flags;
	} cases[] = {
		{ "another key", 'r', xPlatform::KF_PRESSED | 0x10,
			{ 'f', 0, 'r' }, { xPlatform::KF_PRESSED | xPlatform::KF_CAPS_SHIFT | 0x10, xPlatform::KF_CAPS_SHIFT | 0x10, xPlatform::KF_PRESSED | 0x10 } },
		{ "the same key with a shift", 'f', xPlatform::KF_PRESSED | xPlatform::KF_SYMBOL_SHIFT | 0x10,
			{ 'f', 'f' }, { xPlatform::KF_PRESSED | xPlatform::KF_CAPS_SHIFT | 0x10, xPlatform::KF_PRESSED | xPlatform::KF_SYMBOL_SHIFT | 0x10 } },
		{ "a button without a key", 0, xPlatform::KF_PRESSED | 0x10,
			{ 'f', 0 }, { xPlatform::KF_PRESSED | xPlatform::KF_CAPS_SHIFT | 0x10, xPlatform::KF_PRESSED | 0x10 } },
	};
	for(const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		desktop.OnKey(desktop.repeat_key, 0); // nothing held
		log->keys.clear();
		log->flags_seen.clear();
		Press('f', xPlatform::KF_PRESSED | xPlatform::KF_CAPS_SHIFT | 0x10);
		Press(c.second, c.second_flags);
		EXPECT_EQ(log->keys, c.keys);
		EXPECT_EQ(log->flags_seen, c.flags);
		EXPECT_EQ(desktop.repeat_key, c.second);
		if(c.second != 'f')
		{
			desktop.OnKey('f', 0); // the first one's own release comes too late
			EXPECT_EQ(log->keys, c.keys);
		}
	}
}

TEST_F(DesktopTest, RepeatsCarryTheFlagsOfThePress)
{
	Press('l', xPlatform::KF_PRESSED | xPlatform::KF_CAPS_SHIFT | 0x20);
	At(200001);
	ASSERT_EQ(log->keys.size(), 2u);
	EXPECT_EQ(log->flags_seen[1], xPlatform::KF_PRESSED | xPlatform::KF_CAPS_SHIFT | 0x20);
}

TEST_F(DesktopTest, OnlyDirectionKeysRepeat)
{
	// Fire, menu and keyboard keys held down act once.
	for(uint8_t key : { 'f', 'e', ' ', 'm', 'k', 'Q' })
	{
		log->keys.clear();
		Press(key);
		At(200001);
		At(400000);
		EXPECT_EQ(log->keys.size(), 1u) << key;
		desktop.OnKey(key, 0);
	}
}

TEST_F(DesktopTest, AClockSetBackRestartsTheWait)
{
	Press('d');
	At(-5000000);
	EXPECT_EQ(log->keys.size(), 1u);
	now_us += 200001;
	desktop.Update();
	EXPECT_EQ(log->keys.size(), 2u);
}

}//namespace
