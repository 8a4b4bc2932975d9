/*
 * Builds a menu with one button per mapped console button whose option can be found, then posts
 * the current game's name as a status message.
 */
#include "ui/remap_dialog.h"

#include "options/option.h"
#include "platform/button_map.h"
#include "platform/states_folder.h"
#include "platform/status.h"
#include "ui/font.h"

namespace xUi
{

void eRemapDialog::Init()
{
	background = kColourDialog;
	const int line = FontSize().height;
	int n = 0;
	for(int i = 0; i < xPlatform::MAPPED_BUTTON_COUNT; ++i)
	{
		xOptions::eOptionB* o = xOptions::FindOption(xPlatform::MappedButtonOption(i));
		if(!o)
			continue;
		eOptionButton* b = new eOptionButton(o);
		b->id = uint8_t(n);
		Insert(b);
		const int y = MARGIN + line * n;
		b->bound = eRect(MARGIN, y, MARGIN + BUTTON_WIDTH, y + line);
		b->Refresh();
		// Counts only the buttons made, so a missing option leaves no gap in the ids or rows.
		++n;
	}
	bound = eRect(LEFT, TOP, LEFT + WIDTH, TOP + 2 * MARGIN + line * n);
	char game[64];
	xPlatform::GameName(game, sizeof(game));
	xPlatform::ShowStatus(xPlatform::SK_INFO, "buttons for %s", game);
}

}//namespace xUi
