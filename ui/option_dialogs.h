// The menu's entries that open a dialog of their own: the save slots to save
// into or load from, the button mapping, the tape's blocks, the page of more
// settings and the help page. Pressing one asks the main dialog to replace the menu by its dialog
// at the next frame; none is stored.
#pragma once

#include <cstdint>

#include "options/option.h"

namespace xUi
{

class eOptionDialog : public xOptions::eOptionB
{
public:
	eOptionDialog(const char* option_name, int option_order, uint8_t dialog_id)
		: request(0), name(option_name), order(option_order), dialog(dialog_id)
	{
		in_menu = true;
		stored = false;
	}
	const char* Name() const override { return name; }
	const char* Value() const override { return ">"; }
	int Order() const override { return order; }
	// Forward only: a backward step is no request.
	void Change(bool next) override
	{
		if(next)
			request = dialog;
	}

	uint8_t request; // the dialog's id once pressed, else 0

private:
	const char* name;
	int order;
	uint8_t dialog;
};

enum eDialogId
{
	TAPE_BROWSER_ID = 4,
	HELP_ID = 5,
	SAVE_SLOTS_ID = 6,
	LOAD_SLOTS_ID = 7,
	REMAP_ID = 8,
	SETTINGS_ID = 9,
};

// The dialog asked for since the last call, 0 for none; the request is taken.
uint8_t TakeDialogRequest();

}//namespace xUi
