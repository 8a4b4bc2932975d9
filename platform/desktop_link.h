// The on-screen user interface as the handler drives it: the desktop with
// the main dialog inside, reached through four operations. The program's own
// interface is made by CreateDesktop; tests and front ends without one may
// install another factory on the handler.
#pragma once

#include <cstdint>

namespace xPlatform
{

class eDesktopLink
{
public:
	virtual ~eDesktopLink() {}
	// The key is offered first to the user interface; true when consumed.
	virtual bool OnKey(char key, int flags) = 0;
	// A dialog is shown: it owns the keys and its overlay is blended in.
	virtual bool DialogOpen() const = 0;
	// Something is drawn on the overlay: a dialog or a message.
	virtual bool OverlayShown() const { return DialogOpen(); }
	// Once per frame after the machine: redraws what changed.
	virtual void Update() = 0;
	// 320 x 240 overlay values.
	virtual const uint32_t* Overlay() const = 0;
};

typedef eDesktopLink* (*eDesktopFactory)();

// The program's desktop: font set up, the main dialog inserted.
eDesktopLink* CreateDesktop();

}//namespace xPlatform
