// The options menu: one button per option marked for the menu, in option
// order, each showing the option's name and, right-aligned, its value.
// Fire, enter or space steps the option forward; 'l' and 'r' step options
// that have a list of values backward and forward. The menu is rebuilt from
// the options each time it opens. The same dialog shows the "more settings"
// page: the settings changed seldom, which would only lengthen the menu.
#pragma once

#include <cstddef>

#include "options/option.h"
#include "ui/button.h"
#include "ui/dialog.h"

namespace xUi
{

class eOptionButton : public eButton
{
public:
	explicit eOptionButton(xOptions::eOptionB* option);
	bool OnKey(uint8_t key, int flags) override;
	// Shows the option's current name and value.
	void Refresh();

	xOptions::eOptionB* option; // not owned
};

class eMenu : public eDialog
{
public:
	enum { MENU_ID = 2, LEFT = 8, TOP = 8, WIDTH = 130, MARGIN = 6, BUTTON_WIDTH = 118 };

	explicit eMenu(bool settings_page = false) : settings(settings_page) {}
	void Init() override;
	void OnNotify(int value, uint8_t from_id) override;

	// Name, blanks and value filling the button's width in characters; no
	// blank when they need the whole width or more. Never more than size - 1
	// characters are written.
	static void ButtonText(const eOptionButton& button, char* text, size_t size);

private:
	bool settings;
};

}//namespace xUi
