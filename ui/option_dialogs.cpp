#include "ui/option_dialogs.h"

#include <initializer_list>

namespace xUi
{

// Their places: the tape blocks below the tape line, help above quit.
static eOptionDialog tape_blocks("tape blocks", 41, kTapeBrowserId);
static eOptionDialog help("help", 99, kHelpId);

uint8_t TakeDialogRequest()
{
	for(eOptionDialog* o : { &tape_blocks, &help })
		if(uint8_t r = o->request)
		{
			o->request = 0;
			return r;
		}
	return 0;
}

}//namespace xUi
