// The console buttons' key table and the events a press or release makes.
#include "platform/console_buttons.h"

#include "platform/button_map.h"
#include "platform/handler.h"
#include "platform/platform_options.h"
#include "options/option.h"

namespace xPlatform
{

// The key each button sends; 0 for the diagonals (the console also reports
// the two straight directions) and for the buttons that act on their own.
static const char button_keys[BUTTON_COUNT] =
{
	'u', 0, 'l', 0, 'd', 0, 'r', 0, // d-pad, counter-clockwise from up
	'm', 'k',                       // START: menu, SELECT: on-screen keyboard
	0, 0,                           // L, R
	'f', 'e', '1', ' ',             // A fire, B ENTER, X "1", Y SPACE
};

char ButtonKey(int button)
{
	return button >= 0 && button < BUTTON_COUNT ? button_keys[button] : 0;
}

eButtonEvent OnButton(eButtonState& state, int button, bool pressed, int joystick_flag, bool dialog_open)
{
	eButtonEvent ev;
	ev.flags = joystick_flag;
	if(pressed)
	{
		ev.flags |= KF_PRESSED;
		if(state.l)
			ev.flags |= KF_CAPS_SHIFT;
		if(state.r)
			ev.flags |= KF_SYMBOL_SHIFT;
	}
	// Outside dialogs A, B, X and Y send the game's own mapping. A release
	// sends what its press did, so a dialog opening or closing in between
	// cannot leave a key held.
	ev.key = dialog_open ? ButtonKey(button) : MappedButtonKey(button);
	if(button >= 0 && button < BUTTON_COUNT)
	{
		if(pressed)
		{
			state.sent[button] = ev.key;
			state.to_machine[button] = !dialog_open;
		}
		else if(state.sent[button])
		{
			ev.key = state.sent[button];
			state.sent[button] = 0;
			if(state.to_machine[button])
				ev.flags |= KF_HELD_IN_MACHINE;
		}
	}
	// Another button with R held makes a SYMBOL SHIFT combination, not a rewind.
	if(pressed && state.r && button != BUTTON_R)
		ev.rewind = -1;
	if(pressed && button != BUTTON_L && button != BUTTON_R)
	{
		state.l_shifted |= state.l;
		state.r_shifted |= state.r;
	}
	switch(button)
	{
	case BUTTON_START:
		state.start = pressed;
		ev.quit = pressed && state.select;
		break;
	case BUTTON_SELECT:
		state.select = pressed;
		ev.quit = pressed && state.start;
		break;
	case BUTTON_L:
	case BUTTON_R:
	{
		const bool l = button == BUTTON_L;
		bool& held = l ? state.l : state.r;
		bool& shifted = l ? state.l_shifted : state.r_shifted;
		bool& other_shifted = l ? state.r_shifted : state.l_shifted;
		const bool other = l ? state.r : state.l;
		if(pressed && !held)
		{
			// Pressed with the other one held: both are a chord, not actions.
			shifted = other;
			if(other)
			{
				other_shifted = true;
				state.turbo = ev.turbo_on = true;
			}
		}
		else if(!pressed && held)
		{
			const bool act = !shifted && !dialog_open;
			(l ? ev.reset : ev.next_sound) = act;
			if(state.turbo)
			{
				state.turbo = false;
				ev.turbo_off = true;
			}
		}
		held = pressed;
		// R held alone is the rewind button; with L it is turbo instead.
		if(!l)
			ev.rewind = pressed ? (dialog_open || other ? 0 : 1) : -1;
		// In a dialog a list goes back or on by a first letter.
		if(dialog_open)
			ev.key = l ? '<' : '>';
		break;
	}
	}
	return ev;
}

void SendButtonEvent(eHandler& handler, const eButtonEvent& ev, bool pressed, int press_flags)
{
	if(ev.quit)
		RequestQuit(true);
	if(ev.reset)
		handler.OnAction(A_RESET);
	// A hold of R that rewound is no tap: it does not step the sound too.
	bool rewound = false;
	if(ev.rewind)
		rewound = handler.OnAction(ev.rewind > 0 ? A_REWIND_HOLD : A_REWIND_RELEASE) == AR_REWOUND;
	if(ev.turbo_on || ev.turbo_off)
		handler.OnAction(ev.turbo_on ? A_TURBO_ON : A_TURBO_OFF);
	if(ev.next_sound && !rewound)
	{
		if(xOptions::eOptionB* sound = xOptions::FindOption("sound"))
			sound->Change(true);
	}
	handler.OnKey(ev.key, pressed ? ev.flags | press_flags : ev.flags);
}

}//namespace xPlatform
