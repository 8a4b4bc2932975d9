// Protects the PC keyboard: which keys stand for console buttons, which type Spectrum keys, and that typed keys always get released.
#include "host/pc_keys.h"

#include "platform/console_buttons.h"
#include "platform/handler.h"

#include "SDL_keysym.h"

#include <gtest/gtest.h>

using namespace xHost;
using namespace xPlatform;

// Checks the two lookups from an SDL key, PcKeyButton and PcKeySpectrum, as plain tables, then
// PcKeyEdit, whose answer also depends on Shift. The remaining tests drive ePcKeyboard, which
// remembers held keys, so the order of OnKey calls matters and each sequence starts from a fresh
// object. One event can carry a button, a Spectrum key with its flags, or a turbo change.
// Throughout, a release is expected to follow the route its press took, even if a dialog opened or
// closed in between.
TEST(PcKeys, ButtonTable)
{
	struct Case { int sym; int button; };
	// The last row covers keys that are no button, then -3 and 100000, which must give -1 like
	// them.
	static const Case cases[] =
	{
		{ SDLK_UP, BUTTON_UP }, { SDLK_DOWN, BUTTON_DOWN }, { SDLK_LEFT, BUTTON_LEFT }, { SDLK_RIGHT, BUTTON_RIGHT },
		{ SDLK_LCTRL, BUTTON_A }, { SDLK_LALT, BUTTON_B }, { SDLK_INSERT, BUTTON_X }, { SDLK_DELETE, BUTTON_Y },
		{ SDLK_PAGEUP, BUTTON_L }, { SDLK_PAGEDOWN, BUTTON_R }, { SDLK_ESCAPE, BUTTON_START }, { SDLK_TAB, BUTTON_SELECT },
		{ SDLK_a, -1 }, { SDLK_RETURN, -1 }, { SDLK_LSHIFT, -1 }, { SDLK_RCTRL, -1 }, { SDLK_F5, -1 }, { -3, -1 }, { 100000, -1 },
	};
	for(const Case& c : cases)
		EXPECT_EQ(PcKeyButton(c.sym), c.button) << c.sym;
}

TEST(PcKeys, SpectrumKeyTable)
{
	// Letters come back in upper case, which leaves lower case 'e', 'c' and 's' free for Enter,
	// CAPS SHIFT and SYMBOL SHIFT. A key of 0 means there is no direct match: SDLK_UP gives 0
	// here, yet PcKeyEdit turns it into '7' with CAPS SHIFT.
	struct Case { int sym; char key; };
	static const Case cases[] =
	{
		{ SDLK_a, 'A' }, { SDLK_j, 'J' }, { SDLK_z, 'Z' }, { SDLK_0, '0' }, { SDLK_5, '5' }, { SDLK_9, '9' },
		{ SDLK_SPACE, ' ' }, { SDLK_RETURN, 'e' }, { SDLK_KP_ENTER, 'e' },
		{ SDLK_LSHIFT, 'c' }, { SDLK_RSHIFT, 'c' }, { SDLK_RCTRL, 's' }, { SDLK_RALT, 's' },
		{ SDLK_LCTRL, 0 }, { SDLK_ESCAPE, 0 }, { SDLK_F1, 0 }, { SDLK_MINUS, 0 }, { SDLK_KP5, 0 }, { SDLK_UP, 0 }, { -1, 0 },
	};
	for(const Case& c : cases)
		EXPECT_EQ(PcKeySpectrum(c.sym), c.key) << c.sym;
}

TEST(PcKeys, ButtonsPassEvenWithADialogOpen)
{
	ePcKeyboard kb;
	const ePcKeyEvent down = kb.OnKey(SDLK_ESCAPE, true, true);
	EXPECT_EQ(down.button, BUTTON_START);
	EXPECT_TRUE(down.pressed);
	EXPECT_EQ(down.key, 0);
	// The dialog argument differs from the press on purpose: START must still be released once the
	// dialog has closed.
	const ePcKeyEvent up = kb.OnKey(SDLK_ESCAPE, false, false);
	EXPECT_EQ(up.button, BUTTON_START);
	EXPECT_FALSE(up.pressed);
}

TEST(PcKeys, TypingSequences)
{
	// Unused steps are zero-filled, and a sym of 0 ends the case.
	struct Step { int sym; bool pressed; bool dialog; char key; int flags; };
	struct Case { const char* what; Step steps[6]; };
	// KF_FROM_UI marks events bound for the matrix. A press taken by a dialog is expected with
	// KF_PRESSED alone, and its release sends nothing because the matrix never saw the press.
	const int P = KF_FROM_UI | KF_PRESSED, R = KF_FROM_UI;
	// Shift flags reflect what is held at the time of each event, not at the press. With right
	// Ctrl down, P goes out with SYMBOL SHIFT; Ctrl is let go first, so the release of P carries R
	// alone.
	const Case cases[] =
	{
		{ "a letter goes straight to the matrix", {
			{ SDLK_a, true, false, 'A', P }, { SDLK_a, false, false, 'A', R } } },
		{ "Shift is CAPS SHIFT for itself and the keys under it", {
			{ SDLK_LSHIFT, true, false, 'c', P | KF_CAPS_SHIFT }, { SDLK_1, true, false, '1', P | KF_CAPS_SHIFT },
			{ SDLK_1, false, false, '1', R | KF_CAPS_SHIFT }, { SDLK_LSHIFT, false, false, 'c', R } } },
		{ "right Ctrl is SYMBOL SHIFT", {
			{ SDLK_RCTRL, true, false, 's', P | KF_SYMBOL_SHIFT }, { SDLK_p, true, false, 'P', P | KF_SYMBOL_SHIFT },
			{ SDLK_RCTRL, false, false, 's', R }, { SDLK_p, false, false, 'P', R } } },
		{ "a dialog keeps presses from the matrix; letters and digits go to it", {
			{ SDLK_a, true, true, 'A', KF_PRESSED }, { SDLK_a, false, true, 0, 0 }, { SDLK_RETURN, true, true, 0, 0 },
			{ SDLK_7, true, true, '7', KF_PRESSED }, { SDLK_SPACE, true, true, 0, 0 } } },
		{ "a key pressed before the dialog opened is let go", {
			{ SDLK_q, true, false, 'Q', P }, { SDLK_q, false, true, 'Q', R } } },
		{ "a repeated press and a stray release change nothing", {
			{ SDLK_SPACE, true, false, ' ', P }, { SDLK_SPACE, true, false, 0, 0 },
			{ SDLK_SPACE, false, false, ' ', R }, { SDLK_SPACE, false, false, 0, 0 } } },
		{ "both Shift keys: CAPS SHIFT lasts until the last is up", {
			{ SDLK_LSHIFT, true, false, 'c', P | KF_CAPS_SHIFT }, { SDLK_RSHIFT, true, false, 'c', P | KF_CAPS_SHIFT },
			{ SDLK_LSHIFT, false, false, 0, 0 }, { SDLK_a, true, false, 'A', P | KF_CAPS_SHIFT },
			{ SDLK_RSHIFT, false, false, 'c', R }, { SDLK_a, false, false, 'A', R } } },
		{ "keys with no meaning send nothing", {
			{ SDLK_F5, true, false, 0, 0 }, { SDLK_F5, false, false, 0, 0 } } },
	};
	for(const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		// A new keyboard for each case, so keys left held by one, such as 7 in the dialog case,
		// can't affect the next.
		ePcKeyboard kb;
		int n = 0;
		for(const Step& s : c.steps)
		{
			if(!s.sym)
				break;
			const ePcKeyEvent ev = kb.OnKey(s.sym, s.pressed, s.dialog);
			// Typed keys must never double as buttons, so this holds for silent steps too.
			EXPECT_EQ(ev.button, -1) << "step " << n;
			EXPECT_EQ(ev.key, s.key) << "step " << n;
			EXPECT_EQ(ev.flags, s.flags) << "step " << n;
			++n;
		}
	}
}

TEST(PcKeys, EditingKeysAndPunctuationTypeTheirSpectrumKeys)
{
	struct Case { int sym; bool shifted; char key; int flags; };
	// PcKeyEdit reports only the shift the key needs; the KF_FROM_UI and KF_PRESSED bits appear in
	// the events from OnKey.
	const int CS = KF_CAPS_SHIFT, SS = KF_SYMBOL_SHIFT;
	const Case cases[] = {
		{ SDLK_BACKSPACE, false, '0', CS }, { SDLK_LEFT, false, '5', CS }, { SDLK_DOWN, false, '6', CS },
		{ SDLK_UP, false, '7', CS }, { SDLK_RIGHT, true, '8', CS },
		{ SDLK_QUOTE, false, '7', SS }, { SDLK_QUOTE, true, 'P', SS }, { SDLK_COMMA, false, 'N', SS },
		{ SDLK_COMMA, true, 'R', SS }, { SDLK_PERIOD, true, 'T', SS }, { SDLK_SEMICOLON, true, 'Z', SS },
		{ SDLK_MINUS, true, '0', SS }, { SDLK_EQUALS, true, 'K', SS }, { SDLK_SLASH, true, 'C', SS },
		{ SDLK_LEFTBRACKET, false, '8', SS }, { SDLK_KP_MULTIPLY, false, 'B', SS },
		{ SDLK_LEFTBRACKET, true, 0, 0 }, { SDLK_a, false, 0, 0 }, { SDLK_F5, false, 0, 0 },
	};
	for(const Case& c : cases)
	{
		SCOPED_TRACE(c.sym);
		// Cleared first because the last three rows expect false with both fields at 0.
		ePcEditKey e = { 0, 0 };
		EXPECT_EQ(PcKeyEdit(c.sym, c.shifted, &e), c.key != 0);
		EXPECT_EQ(e.key, c.key);
		EXPECT_EQ(e.flags, c.flags);
	}
}

TEST(PcKeys, EditingKeysOverrideTheHeldShiftsAndGiveThemBack)
{
	const int P = KF_FROM_UI | KF_PRESSED, R = KF_FROM_UI;
	ePcKeyboard kb;
	// Shift ' is ": SYMBOL SHIFT and P, without the CAPS SHIFT Shift holds.
	EXPECT_EQ(kb.OnKey(SDLK_LSHIFT, true, false).flags, P | KF_CAPS_SHIFT);
	// Shift with the quote key gives 'P' and SYMBOL SHIFT, and the flags must drop the CAPS SHIFT
	// that the held key would otherwise add.
	ePcKeyEvent ev = kb.OnKey(SDLK_QUOTE, true, false);
	EXPECT_EQ(ev.key, 'P');
	EXPECT_EQ(ev.flags, P | KF_SYMBOL_SHIFT);
	EXPECT_EQ(kb.OnKey(SDLK_QUOTE, true, false).key, 0) << "a repeated press";
	ev = kb.OnKey(SDLK_QUOTE, false, false);
	EXPECT_EQ(ev.key, 'P');
	EXPECT_EQ(ev.flags, R | KF_CAPS_SHIFT) << "Shift is still held";
	// Shift goes up here so that the CAPS SHIFT expected next comes from the arrow key alone.
	kb.OnKey(SDLK_LSHIFT, false, false);
	// The arrows are cursor keys outside a dialog and the d-pad in one; each
	// release matches its press, whatever opened or closed meanwhile.
	ev = kb.OnKey(SDLK_UP, true, false);
	EXPECT_EQ(ev.button, -1);
	EXPECT_EQ(ev.key, '7');
	EXPECT_EQ(ev.flags, P | KF_CAPS_SHIFT);
	// A dialog is open by now, but the press reached the matrix as '7', so the release must go
	// there too or the key would stay down.
	ev = kb.OnKey(SDLK_UP, false, true);
	EXPECT_EQ(ev.key, '7');
	EXPECT_EQ(ev.flags, R);
	ev = kb.OnKey(SDLK_DOWN, true, true);
	EXPECT_EQ(ev.button, BUTTON_DOWN);
	ev = kb.OnKey(SDLK_DOWN, false, false);
	EXPECT_EQ(ev.button, BUTTON_DOWN);
	EXPECT_FALSE(ev.pressed);
	EXPECT_EQ(kb.OnKey(SDLK_KP8, true, false).button, BUTTON_UP) << "the keypad is the joystick";
	EXPECT_EQ(kb.OnKey(SDLK_KP0, true, false).button, BUTTON_A);
}

TEST(PcKeys, F12HeldIsTurbo)
{
	ePcKeyboard kb;
	// turbo is a change, not a state: 1 starts it, -1 ends it and 0 leaves it alone. The dialog
	// argument varies between calls to show that it has no say.
	EXPECT_EQ(kb.OnKey(SDLK_F12, true, false).turbo, 1);
	EXPECT_EQ(kb.OnKey(SDLK_F12, true, true).turbo, 0) << "a repeated press";
	EXPECT_EQ(kb.OnKey(SDLK_F12, false, true).turbo, -1);
	EXPECT_EQ(kb.OnKey(SDLK_F12, false, false).turbo, 0);
}
