// The user interface as the handler sees it: a desktop holding the main
// dialog, and the status line, with the font set to 6 x 6 cells.
// CreateDesktop is the factory a handler session installs to get the menu,
// browser and keyboard.
#pragma once

#include "platform/on_screen_ui.h"
#include "ui/status_line.h"

namespace xUi
{

class eDesktop;
class eMainDialog;

xPlatform::eOnScreenUi* CreateDesktop();

// What CreateDesktop returns; tests reach the controls through it.
class eDesktopLink : public xPlatform::eOnScreenUi
{
public:
	eDesktopLink();
	~eDesktopLink() override;
	bool OnKey(char key, int flags) override;
	bool DialogOpen() const override;
	bool PausesMachine() const override;
	bool OverlayShown() const override;
	void Update() override;
	const uint32_t* Overlay() const override;
	xPlatform::eOverlayRows UsedRows() const override;
	const uint8_t* ChangedRows() const override { return xUi::ChangedRows(); }
	void ForgetChangedRows() override { xUi::ForgetChangedRows(); }

	eDesktop* Desktop() const { return desktop; }
	eMainDialog* Main() const { return main; }
	const eStatusLine& Status() const { return status; }

private:
	eDesktop* desktop;  // owned; owns main
	eMainDialog* main;
	eStatusLine status;
};

}//namespace xUi
