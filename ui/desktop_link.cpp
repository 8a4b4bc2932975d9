/*
 * Connects the handler to the user interface by passing keys, updates and state queries on to a
 * desktop, its main dialog and the status line.
 */
#include "ui/desktop_link.h"

#include "ui/desktop.h"
#include "ui/font.h"
#include "ui/keyboard_dialog.h"
#include "ui/main_dialog.h"

namespace xUi
{

enum { CELL_WIDTH = 6, CELL_HEIGHT = 6 };

eDesktopLink::eDesktopLink()
{
	FontInit(CELL_WIDTH, CELL_HEIGHT);
	desktop = new eDesktop;
	main = new eMainDialog;
	// Insert takes ownership and runs the main dialog's Init, so from here on only desktop is to
	// be deleted.
	desktop->Insert(main);
	// Gives the main dialog the desktop's focus now, so that keys arriving
	// before the first frame is drawn are not lost.
	desktop->Update();
}

eDesktopLink::~eDesktopLink()
{
	delete desktop;
}

bool eDesktopLink::OnKey(char key, int flags)
{
	return desktop->OnKey(uint8_t(key), flags);
}

bool eDesktopLink::DialogOpen() const
{
	return main->Shown() != nullptr;
}

bool eDesktopLink::PausesMachine() const
{
	const eControl* shown = main->Shown();
	// The keyboard dialog is the one exception: the machine is not paused while it is shown.
	return shown && shown->id != eKeyboardDialog::KEYBOARD_ID;
}

bool eDesktopLink::OverlayShown() const
{
	return DialogOpen() || status.Shown();
}

void eDesktopLink::Update()
{
	desktop->Update();
	status.Update();
}

const uint32_t* eDesktopLink::Overlay() const
{
	return OverlayBuffer();
}

xPlatform::eOverlayRows eDesktopLink::UsedRows() const
{
	const eRowRange rows = xUi::UsedRows();
	return xPlatform::eOverlayRows{rows.first, rows.end};
}

xPlatform::eOnScreenUi* CreateDesktop()
{
	return new eDesktopLink;
}

}//namespace xUi
