/*
 * Turns PC key presses and releases into turbo changes, Spectrum keys or console buttons.
 * ePcKeyboard::OnKey decides, trying turbo, then the editing keys, the buttons and the plain
 * Spectrum keys; the tables and lookup functions hold no state. It remembers what it sent for
 * editing and plain keys, so a release matches its press even if a dialog opened in between. It
 * therefore has to see presses and releases alike, in order.
 */
#include "host/pc_keys.h"

#include "platform/console_buttons.h"
#include "platform/handler.h"

#include "SDL_keysym.h"

#include <cstring>

namespace xHost
{

using namespace xPlatform;

static_assert(int(SDLK_LAST) <= int(ePcKeyboard::SYM_LIMIT), "every key symbol has a place");

struct eKeyButton
{
	int sym;
	int button;
};

// Presses try edit_keys first, so the arrows reach their entries here only while a dialog is open;
// the keypad digits work as buttons either way.
static const eKeyButton key_buttons[] =
{
	{ SDLK_UP, BUTTON_UP },
	{ SDLK_DOWN, BUTTON_DOWN },
	{ SDLK_LEFT, BUTTON_LEFT },
	{ SDLK_RIGHT, BUTTON_RIGHT },
	{ SDLK_LCTRL, BUTTON_A },
	{ SDLK_LALT, BUTTON_B },
	{ SDLK_INSERT, BUTTON_X },
	{ SDLK_DELETE, BUTTON_Y },
	{ SDLK_PAGEUP, BUTTON_L },
	{ SDLK_PAGEDOWN, BUTTON_R },
	{ SDLK_ESCAPE, BUTTON_START },
	{ SDLK_TAB, BUTTON_SELECT },
	{ SDLK_KP8, BUTTON_UP },
	{ SDLK_KP2, BUTTON_DOWN },
	{ SDLK_KP4, BUTTON_LEFT },
	{ SDLK_KP6, BUTTON_RIGHT },
	{ SDLK_KP0, BUTTON_A },
};

static const int TURBO_KEY = SDLK_F12;

// The PC's editing keys and punctuation (US layout) as Spectrum keys: plain
// and with the PC's Shift. A key of 0 has no meaning there.
struct eEditEntry
{
	int sym;
	char plain;
	int plain_flags;
	char shifted;
	int shifted_flags;
};

static const int CS = KF_CAPS_SHIFT, SS = KF_SYMBOL_SHIFT;
static const eEditEntry edit_keys[] =
{
	{ SDLK_BACKSPACE, '0', CS, '0', CS },   // DELETE
	{ SDLK_LEFT, '5', CS, '5', CS },
	{ SDLK_DOWN, '6', CS, '6', CS },
	{ SDLK_UP, '7', CS, '7', CS },
	{ SDLK_RIGHT, '8', CS, '8', CS },
	{ SDLK_MINUS, 'J', SS, '0', SS },       // - _
	{ SDLK_EQUALS, 'L', SS, 'K', SS },      // = +
	{ SDLK_SEMICOLON, 'O', SS, 'Z', SS },   // ; :
	{ SDLK_QUOTE, '7', SS, 'P', SS },       // ' "
	{ SDLK_COMMA, 'N', SS, 'R', SS },       // , <
	{ SDLK_PERIOD, 'M', SS, 'T', SS },      // . >
	{ SDLK_SLASH, 'V', SS, 'C', SS },       // / ?
	{ SDLK_LEFTBRACKET, '8', SS, 0, 0 },    // [ as (
	{ SDLK_RIGHTBRACKET, '9', SS, 0, 0 },   // ] as )
	{ SDLK_KP_PLUS, 'K', SS, 'K', SS },
	{ SDLK_KP_MINUS, 'J', SS, 'J', SS },
	{ SDLK_KP_MULTIPLY, 'B', SS, 'B', SS },
	{ SDLK_KP_DIVIDE, 'V', SS, 'V', SS },
	{ SDLK_KP_PERIOD, 'M', SS, 'M', SS },
	{ SDLK_KP_EQUALS, 'L', SS, 'L', SS },
};

bool PcKeyEdit(int sym, bool shifted, ePcEditKey* out)
{
	for(const eEditEntry& e : edit_keys)
	{
		if(e.sym != sym)
			continue;
		const char key = shifted ? e.shifted : e.plain;
		// Shift with [ ends here: the entry matches but has no shifted key, and out stays
		// unwritten.
		if(!key)
			return false;
		*out = { key, shifted ? e.shifted_flags : e.plain_flags };
		return true;
	}
	return false;
}

const char* const pc_key_help[] =
{
	"keypad 8 2 4 6 d-pad (joystick; menu navigation), keypad 0 fire",
	"arrows         cursor keys (CAPS SHIFT 5-8); menu navigation in a menu",
	"Backspace      DELETE (CAPS SHIFT 0)",
	", . ; ' - = / [ ]   the same characters (SYMBOL SHIFT keys), Shift as on a PC",
	"Left Ctrl      A (fire; choose in menus)",
	"Left Alt       B (ENTER)",
	"Insert         X (key 1)",
	"Delete         Y (SPACE; latch in the on-screen keyboard)",
	"Page Up        L (reset; CAPS SHIFT for the buttons while held)",
	"Page Down      R (next sound source; SYMBOL SHIFT while held)",
	"Escape         START (menu)",
	"Tab            SELECT (on-screen keyboard)",
	"Escape + Tab   quit",
	"A-Z, 0-9, Space, Enter   the Spectrum keys (while no menu is shown)",
	"Shift          CAPS SHIFT",
	"Right Ctrl, Right Alt    SYMBOL SHIFT",
	"F10            window size 1x, 2x, 3x",
	"F11            full screen on and off",
	"F12            turbo while held (full speed, silent)",
	nullptr
};

const char pc_key_caption[] = "Esc menu, Tab keyboard, keypad+Ctrl joystick, F12 turbo, Esc+Tab quit";

int PcKeyButton(int sym)
{
	for(const eKeyButton& k : key_buttons)
	{
		if(k.sym == sym)
			return k.button;
	}
	return -1;
}

char PcKeySpectrum(int sym)
{
	// SDL 1.2 reports letters as their lower-case characters whatever Shift does.
	if(sym >= SDLK_a && sym <= SDLK_z)
		return char('A' + (sym - SDLK_a));
	if(sym >= SDLK_0 && sym <= SDLK_9)
		return char('0' + (sym - SDLK_0));
	// Lower-case codes cannot collide with the letter keys, which are upper case: 'c' is CAPS
	// SHIFT, 'C' the letter.
	switch(sym)
	{
	case SDLK_SPACE: return ' ';
	case SDLK_RETURN:
	case SDLK_KP_ENTER: return 'e';
	case SDLK_LSHIFT:
	case SDLK_RSHIFT: return 'c';
	case SDLK_RCTRL:
	case SDLK_RALT: return 's';
	}
	return 0;
}

ePcKeyboard::ePcKeyboard() : turbo_down(false)
{
	memset(down, 0, sizeof(down));
	memset(held, 0, sizeof(held));
	memset(edit_key, 0, sizeof(edit_key));
}

int ePcKeyboard::ShiftFlags() const
{
	int flags = 0;
	if(held[uint8_t('c')])
		flags |= KF_CAPS_SHIFT;
	if(held[uint8_t('s')])
		flags |= KF_SYMBOL_SHIFT;
	return flags;
}

ePcKeyEvent ePcKeyboard::OnKey(int sym, bool pressed, bool dialog_open)
{
	ePcKeyEvent ev;
	ev.pressed = pressed;
	if(sym == TURBO_KEY)
	{
		// Only a change is reported, so a repeated press does not send 1 again.
		if(pressed != turbo_down)
			ev.turbo = pressed ? 1 : -1;
		turbo_down = pressed;
		return ev;
	}
	if(sym >= 0 && sym < SYM_LIMIT)
	{
		// An editing key types its Spectrum key with the shifts it needs; its
		// release brings back the shifts held.
		char& sent = edit_key[sym];
		// Neither dialog_open nor the shifts are looked at, so the key sent at the press is let go
		// whatever changed since.
		if(!pressed && sent)
		{
			ev.key = sent;
			ev.flags = KF_FROM_UI | ShiftFlags();
			sent = 0;
			return ev;
		}
		ePcEditKey edit;
		if(pressed && sent)
			return ev; // repeated
		if(pressed && !dialog_open && PcKeyEdit(sym, held[uint8_t('c')] != 0, &edit))
		{
			sent = edit.key;
			ev.key = edit.key;
			// The entry's flags replace the held shifts: Shift with ; sends Z with SYMBOL SHIFT
			// and without the CAPS SHIFT that is down.
			ev.flags = KF_FROM_UI | KF_PRESSED | edit.flags;
			return ev;
		}
	}
	ev.button = PcKeyButton(sym);
	if(ev.button >= 0)
		return ev;
	const char key = PcKeySpectrum(sym);
	// Besides repeats, this drops a release whose press was not recorded, such as a letter typed
	// into a dialog. Without it the count below would wrap from 0 to 255.
	if(!key || sym < 0 || sym >= SYM_LIMIT || down[sym] == pressed)
		return ev;
	// The user interface owns the input while a dialog is shown; a key
	// pressed before it opened is still let go. A letter or digit goes to
	// the interface (a list jumps to it), its release nowhere.
	if(pressed && dialog_open)
	{
		if((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))
		{
			ev.key = key;
			ev.flags = KF_PRESSED;
		}
		return ev;
	}
	down[sym] = pressed;
	// Counts the PC keys holding one matrix key: with both Shifts down it is 2, the first release
	// makes it 1 and sends nothing, the second makes it 0 and is sent.
	uint8_t& count = held[uint8_t(key)];
	if(pressed)
		++count;
	else if(--count != 0)
		return ev; // another PC key still holds the same matrix key
	ev.key = key;
	// The count has changed already, so a Shift press carries KF_CAPS_SHIFT in its own event and
	// the last release does not.
	ev.flags = KF_FROM_UI | ShiftFlags() | (pressed ? KF_PRESSED : 0);
	return ev;
}

}//namespace xHost
