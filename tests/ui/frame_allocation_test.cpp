// Protects the rule that drawing allocates nothing: frames with the menu, the
// keyboard or the browser open, and moving through them, make no allocation.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "ui/desktop.h"
#include "ui/font.h"
#include "ui/main_dialog.h"
#include "ui/option_open_file.h"

namespace
{

int allocations = 0;

}//namespace

void* operator new(size_t size)
{
	++allocations;
	void* p = malloc(size ? size : 1);
	if(!p)
		abort(); // allocation failure is not handled anywhere
	return p;
}
void operator delete(void* p) noexcept { free(p); }
void operator delete(void* p, size_t) noexcept { free(p); }

namespace
{

using namespace xUi;

int64_t Frozen() { return 0; }

class FrameAllocationTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		FontInit(6, 6);
		SetClock(Frozen);
		desktop.Insert(new eMainDialog);
		desktop.Update();
	}
	void TearDown() override { SetClock(nullptr); }
	void Tap(uint8_t key)
	{
		desktop.OnKey(key, xPlatform::KF_PRESSED);
		desktop.Update();
		desktop.OnKey(key, 0);
		desktop.Update();
	}
	// Allocations made by these frames and key presses.
	int Count(const char* keys, int frames)
	{
		const int before = allocations;
		for(const char* k = keys; *k; ++k)
			Tap(uint8_t(*k));
		for(int i = 0; i < frames; ++i)
			desktop.Update();
		return allocations - before;
	}
	eDesktop desktop;
};

TEST_F(FrameAllocationTest, MenuFramesAndMovesAllocateNothing)
{
	Tap('m');
	desktop.Update();
	EXPECT_EQ(Count("dddddddrlu", 100), 0);
}

TEST_F(FrameAllocationTest, KeyboardFramesAndMovesAllocateNothing)
{
	Tap('k');
	desktop.Update();
	EXPECT_EQ(Count("rrrddlu", 100), 0);
}

TEST_F(FrameAllocationTest, BrowserFramesAndScrollingAllocateNothing)
{
	OpenFileOption().open_request = 1;
	desktop.Update(); // the browser is created: this may allocate
	desktop.Update();
	EXPECT_EQ(Count("ddddrrlu", 100), 0);
}

TEST_F(FrameAllocationTest, TheCounterSeesAllocations)
{
	// Opening the menu builds its buttons.
	EXPECT_GT(Count("m", 1), 0);
}

}//namespace
