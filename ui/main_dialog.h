// The permanent, invisible dialog in the desktop. It holds at most one of the
// options menu ('m'), the on-screen keyboard ('k'), or a dialog the menu
// opens: the file browser ("open file"), the button mapping, the tape's
// blocks or the help page; 'm' and 'k' toggle theirs and replace whatever
// else is open. It sends the keyboard's keys to the machine and the
// browser's chosen file to the handler. Dialogs are deleted and created only in
// Update, between frames, never inside their own notifications.
#pragma once

#include "ui/dialog.h"

namespace xUi
{

class eMainDialog : public eDialog
{
public:
	eMainDialog();
	bool OnKey(uint8_t key, int flags) override;
	void OnNotify(int value, uint8_t from_id) override;
	void Update() override;

	// The menu, keyboard or browser shown, or null.
	eControl* Shown() const { return children[0]; }

	bool close_request;

private:
	void Close();
	void Toggle(uint8_t child_id);
};

}//namespace xUi
