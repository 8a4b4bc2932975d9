// The on-screen user interface as the handler drives it: the desktop with
// the main dialog inside, reached through four operations. The handler makes
// it through the factory of its session; the program's own interface is
// xUi::CreateDesktop, which the front ends install. A session without a
// factory opens no dialog: every key goes to the machine.
#pragma once

#include "platform/handler.h"

#include <cstdint>

namespace xPlatform
{

class eOnScreenUi
{
public:
	virtual ~eOnScreenUi() {}
	// The key is offered first to the user interface; true when consumed.
	virtual bool OnKey(char key, int flags) = 0;
	// A dialog is shown: it owns the keys and its overlay is blended in.
	virtual bool DialogOpen() const = 0;
	// The dialog shown stops the machine (the menu, the browser); one that
	// works with the running machine (the on-screen keyboard) does not.
	virtual bool PausesMachine() const { return DialogOpen(); }
	// Something is drawn on the overlay: a dialog or a message.
	virtual bool OverlayShown() const { return DialogOpen(); }
	// Once per frame after the machine: redraws what changed.
	virtual void Update() = 0;
	// 320 x 240 overlay values.
	virtual const uint32_t* Overlay() const = 0;
	// The rows of it that hold anything but transparent pixels.
	virtual eOverlayRows UsedRows() const { return eOverlayRows{0, SCREEN_HEIGHT}; }
	// Per row, nonzero when it changed since ForgetChangedRows; null when
	// not known: every row may have.
	virtual const uint8_t* ChangedRows() const { return nullptr; }
	virtual void ForgetChangedRows() {}
};

typedef eOnScreenUi* (*eOnScreenUiFactory)();

}//namespace xPlatform
