// A PC keyboard standing in for the console's buttons and the Spectrum keys.
//
// A desktop has no console buttons, so some PC keys act as them (the keypad's
// 8, 2, 4 and 6 the d-pad, and the arrows in a dialog; Ctrl A, Alt B, Insert
// X, Delete Y, Page Up L, Page Down R, Escape START, Tab SELECT). Letters,
// digits, space and Enter type the Spectrum key of the same name, Shift is
// CAPS SHIFT and the right Ctrl or Alt SYMBOL SHIFT. The PC's editing keys
// type the Spectrum's: the arrows CAPS SHIFT with 5-8, Backspace DELETE
// (CAPS SHIFT 0); PC punctuation types the same character through SYMBOL
// SHIFT, with the PC's Shift choosing as it does on the PC (Shift ' is ").
// Typed keys go straight to the keyboard matrix, past the user interface;
// they are pressed only while no dialog is open, and every key pressed is
// also released, even if a dialog opened meanwhile. In a dialog a letter or
// digit press goes to the interface instead. F12 held runs at full speed.
// Key numbers are SDL 1.2 key symbols.
#pragma once

#include <cstdint>

namespace xHost
{

// The console button a PC key stands for, or -1.
int PcKeyButton(int sym);
// The matrix key a PC key types ('A'-'Z', '0'-'9', ' ', 'e' ENTER,
// 'c' CAPS SHIFT, 's' SYMBOL SHIFT), or 0.
char PcKeySpectrum(int sym);

// A Spectrum key with the shifts it needs, for a PC editing or punctuation
// key (shifted: the PC's Shift is held). False for any other key.
struct ePcEditKey
{
	char key;
	int flags;   // KF_CAPS_SHIFT and KF_SYMBOL_SHIFT, in place of the held ones
};
bool PcKeyEdit(int sym, bool shifted, ePcEditKey* out);

// One PC key event: a console button (button >= 0), a matrix key for the
// handler's OnKey (key != 0), the turbo key, or nothing.
struct ePcKeyEvent
{
	int button = -1;
	bool pressed = false;
	char key = 0;
	int flags = 0;
	int turbo = 0;   // 1: full speed on (A_TURBO_ON), -1: off, 0: no change
};

class ePcKeyboard
{
public:
	enum { SYM_LIMIT = 512 }; // above every SDL 1.2 key symbol
	ePcKeyboard();
	ePcKeyEvent OnKey(int sym, bool pressed, bool dialog_open);

private:
	int ShiftFlags() const;
	// Which typing keys are down, so a repeated press or a stray release
	// changes nothing, and how many of them hold each matrix key (both Shift
	// keys are CAPS SHIFT).
	bool down[SYM_LIMIT];
	uint8_t held[256];
	// The Spectrum key an editing or punctuation key pressed, for its release.
	char edit_key[SYM_LIMIT];
	bool turbo_down;
};

// The PC key table as lines of text, for the caption and the first-run hint.
extern const char* const pc_key_help[];
// A one-line summary for the window caption.
extern const char pc_key_caption[];

}//namespace xHost
