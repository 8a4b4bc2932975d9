// The help page: the console's buttons, then the host's key table when it
// has one, as a list to move through; a line wider than the page goes on
// below under its description. Any choice closes it.
#pragma once

#include "ui/dialog.h"
#include "ui/list.h"

namespace xUi
{

class eHelpDialog : public eDialog
{
public:
	void Init() override;
	void OnNotify(int value, uint8_t from_id) override;

	eList* List() const { return list; }

private:
	eList* list = nullptr; // a child
};

}//namespace xUi
