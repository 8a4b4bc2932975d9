#include "ui/option_dialogs.h"

#include <initializer_list>

namespace xUi
{

// Their places: the slots right below "open file", the buttons below the
// joystick, the tape blocks below the tape line, more settings and help
// above quit.
static eOptionDialog save_state("save state", 1, SAVE_SLOTS_ID);
static eOptionDialog load_state("load state", 2, LOAD_SLOTS_ID);
static eOptionDialog remap_buttons("buttons", 11, REMAP_ID);
static eOptionDialog tape_blocks("tape blocks", 41, TAPE_BROWSER_ID);
static eOptionDialog more_settings("more settings", 98, SETTINGS_ID);
static eOptionDialog help("help", 99, HELP_ID);

uint8_t TakeDialogRequest()
{
	for(eOptionDialog* o : { &save_state, &load_state, &remap_buttons, &tape_blocks, &more_settings, &help })
		if(uint8_t r = o->request)
		{
			o->request = 0;
			return r;
		}
	return 0;
}

}//namespace xUi
