#include "ui/main_dialog.h"

#include "platform/handler.h"
#include "platform/platform_options.h"
#include "platform/status.h"
#include "ui/file_open_dialog.h"
#include "ui/help_dialog.h"
#include "ui/keyboard_dialog.h"
#include "ui/menu.h"
#include "ui/option_dialogs.h"
#include "ui/option_open_file.h"
#include "ui/remap_dialog.h"
#include "ui/state_slots_dialog.h"
#include "ui/tape_browser.h"

namespace xUi
{

eMainDialog::eMainDialog() : close_request(false)
{
	background = kColourTransparent;
}

void eMainDialog::Close()
{
	if(eControl* shown = children[0])
	{
		// A button reports a press or release only when it is drawn. A key
		// let go in this frame (the desktop lets the held key go before 'k'
		// or 'm') would otherwise never reach the machine, which would keep
		// that on-screen key held for good. Keys latched on the keyboard go
		// too: a keyboard opened later shows none latched.
		if(shown->id == eKeyboardDialog::KEYBOARD_ID)
			static_cast<eKeyboardDialog*>(shown)->ReleaseAll();
		shown->Update();
		Delete(shown);
	}
	focus = nullptr;
}

void eMainDialog::Toggle(uint8_t child_id)
{
	const bool was_shown = children[0] && children[0]->id == child_id;
	Close();
	if(was_shown)
		return;
	eControl* c = child_id == eKeyboardDialog::KEYBOARD_ID ? static_cast<eControl*>(new eKeyboardDialog)
		: static_cast<eControl*>(new eMenu);
	c->id = child_id;
	Insert(c);
}

bool eMainDialog::OnKey(uint8_t key, int flags)
{
	switch(key)
	{
	case 'k':
		Toggle(eKeyboardDialog::KEYBOARD_ID);
		return true;
	case 'm':
		Toggle(eMenu::MENU_ID);
		return true;
	}
	return eDialog::OnKey(key, flags);
}

void eMainDialog::OnNotify(int value, uint8_t from_id)
{
	(void)value;
	eControl* shown = children[0];
	xPlatform::eHandler* handler = xPlatform::Handler();
	if(!shown || shown->id != from_id || !handler)
		return;
	if(from_id == eFileOpenDialog::BROWSER_ID)
	{
		const eFileOpenDialog* browser = static_cast<const eFileOpenDialog*>(shown);
		if(const char* path = browser->Chosen())
		{
			const char* base = path;
			for(const char* c = path; *c; ++c)
				if(*c == '/')
					base = c + 1;
			// A failed open closes the browser too.
			if(handler->OnOpenFile(path))
				xPlatform::ShowStatus(xPlatform::SK_INFO, "opened %s", base);
			else
				xPlatform::ShowStatus(xPlatform::SK_ERROR, "cannot open %s", base);
		}
		close_request = true;
	}
	else if(from_id == TAPE_BROWSER_ID || from_id == HELP_ID || from_id == SAVE_SLOTS_ID || from_id == LOAD_SLOTS_ID)
		close_request = true;
	else if(from_id == eKeyboardDialog::KEYBOARD_ID)
	{
		const eKeyboardDialog* k = static_cast<const eKeyboardDialog*>(shown);
		int flags = xPlatform::KF_FROM_UI;
		// A key pressed with fire types once, a tap of a fixed length, however
		// long fire is held; a latched key stays down until unlatched.
		if(k->pressed)
			flags |= k->latched ? xPlatform::KF_PRESSED : xPlatform::KF_PRESSED | xPlatform::KF_TAP;
		if(k->caps)
			flags |= xPlatform::KF_CAPS_SHIFT;
		if(k->symbol)
			flags |= xPlatform::KF_SYMBOL_SHIFT;
		handler->OnKey(char(k->key), flags);
	}
}

void eMainDialog::Update()
{
	eDialog::Update();
	if(close_request)
	{
		close_request = false;
		Close();
	}
	eOptionOpenFile& open_file = OpenFileOption();
	if(open_file.open_request)
	{
		open_file.open_request = 0;
		Close();
		// In the last file's directory, on that file.
		const char* last = xPlatform::LastFile();
		const char* base = last;
		for(const char* c = last; *c; ++c)
			if(*c == '/' || *c == '\\')
				base = c + 1;
		eFileOpenDialog* browser = new eFileOpenDialog(xPlatform::LastFileDir(), base);
		browser->id = eFileOpenDialog::BROWSER_ID;
		Insert(browser);
	}
	if(const uint8_t dialog = TakeDialogRequest())
	{
		eControl* c = nullptr;
		switch(dialog)
		{
		case TAPE_BROWSER_ID: c = new eTapeBrowser; break;
		case HELP_ID: c = new eHelpDialog; break;
		case SAVE_SLOTS_ID: c = new eStateSlotsDialog(true); break;
		case LOAD_SLOTS_ID: c = new eStateSlotsDialog(false); break;
		case REMAP_ID: c = new eRemapDialog; break;
		case SETTINGS_ID: c = new eMenu(true); break;
		default: break;
		}
		if(c)
		{
			Close();
			c->id = dialog;
			Insert(c);
		}
	}
}

}//namespace xUi
