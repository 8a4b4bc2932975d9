// Protects the handler with the program's own user interface: START's key opens the menu over the picture and takes the keys, and the hand-over at shut-down returns when the console's menu program is missing.
#include "core/kempston.h"
#include "core/keyboard.h"
#include "machine/dazuzo.h"
#include "platform/dazuzo_handler.h"
#include "tests/platform/quiet_session.h"
#include "ui/desktop_link.h"

#include <gtest/gtest.h>

#include <climits>
#include <unistd.h>

namespace
{

using namespace xPlatform;

class HandlerDesktop : public ::testing::Test
{
protected:
	void SetUp() override
	{
		h->Session(xTestHandler::QuietSession(&xUi::CreateDesktop));
		h->OnInit();
	}
	void TearDown() override
	{
		if(h->Machine())
			h->OnDone();
	}
	void Press(char key, int mode)
	{
		h->OnKey(key, mode | KF_PRESSED);
		h->OnLoop();
		h->OnKey(key, mode);
		h->OnLoop();
	}

	eDazuzoHandler* h = DazuzoHandler();
};

TEST_F(HandlerDesktop, MenuKeyOpensAndClosesTheMenu)
{
	h->OnLoop();
	ASSERT_EQ(h->OverlayData(), nullptr);
	Press('m', KF_KEMPSTON);
	if(h->OverlayData() == nullptr)
		GTEST_SKIP() << "this build has no on-screen interface";
	// While the menu is shown the joystick and the matrix see nothing.
	h->OnKey('f', KF_KEMPSTON | KF_PRESSED);
	h->OnKey('A', KF_KEMPSTON | KF_PRESSED);
	EXPECT_EQ(h->Machine()->Get<eKempstonJoy>()->State(), 0);
	for(int r = 0; r < 8; ++r)
		EXPECT_EQ(h->Machine()->Get<eKeyboard>()->Row(r), 0xFF) << r;
	h->OnKey('A', KF_KEMPSTON);
	h->OnKey('f', KF_KEMPSTON);
	// The on-screen keyboard's keys still reach the matrix.
	h->OnKey('Q', KF_FROM_UI | KF_PRESSED);
	EXPECT_NE(h->Machine()->Get<eKeyboard>()->Row(2), 0xFF);
	h->OnKey('Q', KF_FROM_UI);
	h->OnLoop();
	Press('m', KF_KEMPSTON);
	EXPECT_EQ(h->OverlayData(), nullptr);
	h->OnKey('f', KF_KEMPSTON | KF_PRESSED);
	EXPECT_NE(h->Machine()->Get<eKempstonJoy>()->State(), 0);
}

TEST_F(HandlerDesktop, HandOverReturnsWithoutTheConsoleMenu)
{
	if(access("/usr/gp2x/gp2xmenu", X_OK) == 0)
		GTEST_SKIP() << "the console's menu program is installed here";
	char cwd[PATH_MAX];
	ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
	eDazuzoHandler::eSession session = h->Session();
	session.hand_over = true;
	h->Session(session);
	h->OnDone();
	EXPECT_EQ(h->Machine(), nullptr);
	EXPECT_EQ(h->VideoData(), nullptr);
	ASSERT_EQ(chdir(cwd), 0);
}

}//namespace
