// Runs the program's handler with the real user interface for dialog tests:
// no settings file, no hand-over, a frozen clock (no auto-repeat), and keys
// sent the way the console host sends its buttons.
#pragma once

#include <gtest/gtest.h>

#include "core/keyboard.h"
#include "machine/dazuzo.h"
#include "platform/dazuzo_handler.h"
#include "platform/platform_options.h"
#include "tests/ui/overlay_probe.h"
#include "ui/button.h"
#include "ui/desktop.h"
#include "ui/desktop_link.h"
#include "ui/main_dialog.h"

namespace xUiTest
{

inline int64_t FrozenClock() { return 0; }

class UiSession : public ::testing::Test
{
protected:
	static xUi::eDesktopLink*& Link()
	{
		static xUi::eDesktopLink* link = nullptr;
		return link;
	}
	static xPlatform::eOnScreenUi* Factory()
	{
		Link() = new xUi::eDesktopLink;
		return Link();
	}

	void SetUp() override
	{
		xUi::ClearOverlay();
		xUi::SetClock(FrozenClock);
		handler = xPlatform::DazuzoHandler();
		ASSERT_EQ(xPlatform::Handler(), handler);
		xPlatform::eDazuzoHandler::eSession s;
		s.settings_file = false;
		s.hand_over = false;
		s.desktop = &Factory;
		handler->Session(s);
		xPlatform::SetLastFile("/");
		handler->OnInit();
		ASSERT_NE(Link(), nullptr);
	}
	void TearDown() override
	{
		handler->OnDone();
		Link() = nullptr;
		xUi::SetClock(nullptr);
	}

	// A console button: its key with the Kempston mode bit, then a frame.
	void Press(char key, int extra = 0)
	{
		handler->OnKey(key, xPlatform::KF_KEMPSTON | xPlatform::KF_PRESSED | extra);
		handler->OnLoop();
	}
	void Release(char key, int extra = 0)
	{
		handler->OnKey(key, xPlatform::KF_KEMPSTON | extra);
		handler->OnLoop();
	}
	// Frames of the running machine: an on-screen key typed with fire is a
	// tap that holds its key down for eKeyQueue::TAP_FRAMES frames.
	void Frames(int n)
	{
		for(int i = 0; i < n; ++i)
			handler->OnLoop();
	}
	void Tap(const char* keys)
	{
		for(; *keys; ++keys)
		{
			Press(*keys);
			Release(*keys);
		}
	}

	xUi::eMainDialog* Main() const { return Link()->Main(); }
	xUi::eDialog* Shown() const { return static_cast<xUi::eDialog*>(Main()->Shown()); }
	bool DialogOpen() const { return handler->DialogOpen(); }
	const char* FocusedText() const
	{
		xUi::eDialog* d = Shown();
		return d && d->Focus() ? static_cast<xUi::eButton*>(d->Focus())->Text() : "";
	}
	eDazuzo* Machine() const { return handler->Machine(); }
	// Whether the matrix key at half-row r, bit b is held.
	bool MatrixKey(int r, int b) const { return !(Machine()->Get<eKeyboard>()->Row(r) & (1 << b)); }

	xPlatform::eDazuzoHandler* handler = nullptr;
};

}//namespace xUiTest
