// The tape browser: the blocks of the inserted tape, one line each with its
// number and the description the tape gives it (a TZX text, a TAP header's
// type and name, a data block's size), the block that plays next (or plays)
// marked with '>'. The first line rewinds; choosing a block plays the tape
// from it. Either closes the browser and says on screen what it did.
#pragma once

#include "ui/dialog.h"
#include "ui/list.h"

namespace xUi
{

class eTapeBrowser : public eDialog
{
public:
	enum { REWIND_LINE = 0 };

	void Init() override;
	void OnNotify(int value, uint8_t from_id) override;

	eList* List() const { return list; }
	// The choice made, for the main dialog to close the browser.
	bool Done() const { return done; }

private:
	eList* list = nullptr; // a child
	bool done = false;
};

}//namespace xUi
