/*
 * Fills a list once, in Init, with the console's button table and then the host's key table if
 * there is one, breaking the lines too wide for it. The lines carry no action of their own: a
 * choice on whichever line is passed to the parent under this dialog's id.
 */
#include "ui/help_dialog.h"

#include <string>

#include "platform/key_help.h"
#include "ui/font.h"

namespace xUi
{

static const eRect kBound(8, 8, 312, 218);
static const eRect kListBound(6, 6, 298, 204);

// A line wider than the page goes on below, under its description: the
// text after the first run of two blanks.
static void InsertWrapped(eList* list, const char* line, int columns)
{
	std::string rest = line;
	const size_t gap = rest.find("  ");
	const size_t start = gap == std::string::npos ? std::string::npos : rest.find_first_not_of(' ', gap);
	// A description starting at half the page or beyond would leave too narrow a column, so such
	// lines, and those without a double blank, go on at 2.
	const size_t indent = start != std::string::npos && int(start) < columns / 2 ? start : 2;
	while(int(rest.size()) > columns)
	{
		size_t cut = rest.rfind(' ', size_t(columns));
		// A blank inside the indent would cut off only blanks and leave the rest as long as
		// before, looping forever. Cutting at the full width always shortens it.
		if(cut == std::string::npos || cut <= indent)
			cut = size_t(columns);
		list->Insert(rest.substr(0, cut).c_str());
		const size_t next = rest.find_first_not_of(' ', cut);
		rest = std::string(indent, ' ') + (next == std::string::npos ? std::string() : rest.substr(next));
	}
	list->Insert(rest.c_str());
}

void eHelpDialog::Init()
{
	bound = kBound;
	background = kColourDialog;
	list = new eList;
	list->bound = kListBound;
	Insert(list);
	const int columns = kListBound.Width() / FontSize().width;
	list->Insert("The console's buttons:");
	for(const char* const* l = xPlatform::console_button_help; *l; ++l)
		InsertWrapped(list, *l, columns);
	if(const char* const* pc = xPlatform::HostKeyHelp())
	{
		list->Insert("");
		list->Insert("On this keyboard:");
		for(const char* const* l = pc; *l; ++l)
			InsertWrapped(list, *l, columns);
	}
}

void eHelpDialog::OnNotify(int value, uint8_t from_id)
{
	(void)from_id;
	if(value == eList::CHOSEN_VALUE && parent)
		parent->OnNotify(value, id);
}

}//namespace xUi
