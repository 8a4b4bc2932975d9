// The on-screen Spectrum keyboard: 40 buttons in four rows of ten, each
// reporting its matrix key code ('c' CAPS SHIFT, 's' SYMBOL SHIFT, 'e' ENTER,
// ' ' SPACE, else the character itself). A key press or release goes to the
// main dialog, which sends it to the machine with the shift states. Space
// latches a key, so CAPS SHIFT can be held while another key is pressed;
// the host's shift buttons show on the "Cs" and "Ss" keys. Closing the
// keyboard lets go of every key it holds.
#pragma once

#include "ui/button.h"
#include "ui/dialog.h"

namespace xUi
{

class eKeyboardDialog : public eDialog
{
public:
	enum
	{
		KEYBOARD_ID = 1,
		ROWS = 4, COLUMNS = 10,
		CAPS_CHILD = 30, SYMBOL_CHILD = 38,
		KEY_PITCH = 16, KEY_MARGIN = 6, KEY_WIDTH = 13, KEY_HEIGHT = 8,
	};

	eKeyboardDialog();
	void Init() override;
	bool OnKey(uint8_t key, int flags) override;
	void OnNotify(int value, uint8_t from_id) override;

	// Lets go of every key held or latched on screen; each is reported
	// released on the next Update, so the machine lets go of it too.
	void ReleaseAll();

	// The matrix key code of a caption, NO_ID for none.
	static uint8_t KeyId(const char* caption);

	eButton* KeyButton(int index) const { return static_cast<eButton*>(children[index]); }

	uint8_t key;   // the last key pressed or released on screen
	bool pressed;
	bool latched;  // that key is latched down (held until unlatched)
	bool caps;
	bool symbol;
	int last_flags;
};

}//namespace xUi
