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
};

const char* const pc_key_help[] =
{
	"arrows         d-pad (joystick; menu navigation)",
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
	nullptr
};

const char pc_key_caption[] = "Esc menu, Tab keyboard, arrows+Ctrl joystick, Esc+Tab quit";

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

ePcKeyboard::ePcKeyboard()
{
	memset(down, 0, sizeof(down));
	memset(held, 0, sizeof(held));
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
	ev.button = PcKeyButton(sym);
	if(ev.button >= 0)
		return ev;
	const char key = PcKeySpectrum(sym);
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
	uint8_t& count = held[uint8_t(key)];
	if(pressed)
		++count;
	else if(--count != 0)
		return ev; // another PC key still holds the same matrix key
	ev.key = key;
	ev.flags = KF_FROM_UI | ShiftFlags() | (pressed ? KF_PRESSED : 0);
	return ev;
}

}//namespace xHost
