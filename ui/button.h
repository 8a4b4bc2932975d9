// A push button with a centred caption. Fire or enter press it until the
// release; space locks it down (latched) until space or fire again. Each
// change of the pressed state is reported upwards: 0 = pressed, 1 = released.
// A latched button with latch_colour set shows red, purple while focused.
#pragma once

#include "ui/control.h"

namespace xUi
{

class eButton : public eControl
{
public:
	enum { MAX_TEXT = 64, PRESSED_VALUE = 0, RELEASED_VALUE = 1 };

	eButton();
	void Update() override;
	bool OnKey(uint8_t key, int flags) override;

	// Copies at most 64 characters.
	void SetText(const char* text);
	const char* Text() const { return text; }

	bool pressed;
	bool latched;
	bool pressed_drawn;
	bool latch_colour;
	uint8_t last_key;

protected:
	uint32_t StateColour() const;
	char text[MAX_TEXT + 1];
};

}//namespace xUi
