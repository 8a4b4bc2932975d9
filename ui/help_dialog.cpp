#include "ui/help_dialog.h"

#include "platform/key_help.h"

namespace xUi
{

static const eRect kBound(8, 8, 312, 218);
static const eRect kListBound(6, 6, 298, 204);

void eHelpDialog::Init()
{
	bound = kBound;
	background = kColourDialog;
	list = new eList;
	list->bound = kListBound;
	Insert(list);
	list->Insert("The console's buttons:");
	for(const char* const* l = xPlatform::console_button_help; *l; ++l)
		list->Insert(*l);
	if(const char* const* pc = xPlatform::HostKeyHelp())
	{
		list->Insert("");
		list->Insert("On this keyboard:");
		for(const char* const* l = pc; *l; ++l)
			list->Insert(*l);
	}
}

void eHelpDialog::OnNotify(int value, uint8_t from_id)
{
	(void)from_id;
	if(value == eList::kChosenValue && parent)
		parent->OnNotify(value, id);
}

}//namespace xUi
