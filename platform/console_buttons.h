// The console's buttons as handler key events.
//
// The console reports its d-pad and eight buttons as joystick 0 with a fixed
// numbering. A press carries the selected joystick mode, plus CAPS SHIFT while
// L is held and SYMBOL SHIFT while R is held; a release carries the mode only,
// so it lets both shifts go in the keyboard matrix. START and SELECT held
// together ask to quit. L resets and R steps the heard sound source, once per
// press, when let go, and only if no other button was pressed meanwhile (then
// it was a shift) and no dialog is open; in a dialog they send '<' and '>'
// (a list's previous and next first letter). R held alone for a while
// rewinds (see platform/rewind_control.h). L and R held together run the
// machine at full speed (turbo) until either is let go. The SDL program and the headless
// front end both send buttons through here.
#pragma once

#include <cstdint>

namespace xPlatform
{

enum eConsoleButton
{
	BUTTON_UP = 0,
	BUTTON_UP_LEFT = 1,
	BUTTON_LEFT = 2,
	BUTTON_DOWN_LEFT = 3,
	BUTTON_DOWN = 4,
	BUTTON_DOWN_RIGHT = 5,
	BUTTON_RIGHT = 6,
	BUTTON_UP_RIGHT = 7,
	BUTTON_START = 8,
	BUTTON_SELECT = 9,
	BUTTON_L = 10,
	BUTTON_R = 11,
	BUTTON_A = 12,
	BUTTON_B = 13,
	BUTTON_X = 14,
	BUTTON_Y = 15,
	BUTTON_COUNT = 16
};

// The key a button sends: 0 for the diagonals, for L and R and for numbers
// outside the console's. Outside dialogs A, B, X and Y send the current
// game's mapping instead (platform/button_map.h).
char ButtonKey(int button);

struct eButtonState
{
	bool l = false;
	bool r = false;
	bool start = false;
	bool select = false;
	bool l_shifted = false;  // another button went down while L was held
	bool r_shifted = false;
	bool turbo = false;
	char sent[BUTTON_COUNT] = {};       // the key each held button's press sent
	bool to_machine[BUTTON_COUNT] = {}; // and whether no dialog took it
};

// What one button event asks of the handler: always OnKey(key, flags)
// (key 0 included), and the side effects flagged before it.
struct eButtonEvent
{
	char key = 0;
	int flags = 0;
	bool quit = false;       // RequestQuit(true)
	bool reset = false;      // OnAction(reset)
	bool next_sound = false; // "sound" option: Change(true)
	// R held alone is the rewind button: 1 when it went down (OnAction
	// A_REWIND_HOLD), -1 when it went up or another button joined it
	// (A_REWIND_RELEASE), else 0.
	int rewind = 0;
	bool turbo_on = false;   // OnAction(A_TURBO_ON)
	bool turbo_off = false;  // OnAction(A_TURBO_OFF)
};

// joystick_flag: the key-flag bit of the joystick mode; dialog_open: the
// handler shows a dialog (DialogOpen).
eButtonEvent OnButton(eButtonState& state, int button, bool pressed, int joystick_flag, bool dialog_open);

class eHandler;
// Does what ev asks of the handler, in the order its fields say; a press's
// key goes with press_flags added (shifts a front end holds of its own).
void SendButtonEvent(eHandler& handler, const eButtonEvent& ev, bool pressed, int press_flags = 0);

}//namespace xPlatform
