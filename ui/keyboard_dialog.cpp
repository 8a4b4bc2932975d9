/*
 * Lays out a grid of buttons and turns their notices into fields the parent can read: the last
 * key, whether it is down or latched, and the two shifts. A notice carries only a value and the
 * button's id, so the ids are the key codes themselves. OnNotify updates the fields before it
 * notifies the parent, which reads them during that call.
 */
#include "ui/keyboard_dialog.h"

#include <cstring>

namespace xUi
{

static const char* const kCaptions[eKeyboardDialog::ROWS][eKeyboardDialog::COLUMNS] = {
	{ "1", "2", "3", "4", "5", "6", "7", "8", "9", "0" },
	{ "Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P" },
	{ "A", "S", "D", "F", "G", "H", "J", "K", "L", "En" },
	{ "Cs", "Z", "X", "C", "V", "B", "N", "M", "Ss", "Sp" },
};

static const eRect kKeyboardBound(143, 8, 312, 78);

eKeyboardDialog::eKeyboardDialog() : key(0), pressed(false), latched(false), caps(false), symbol(false), last_flags(0)
{
}

uint8_t eKeyboardDialog::KeyId(const char* caption)
{
	// One-character captions are their own code. The lower-case codes of the named keys can't
	// collide with them, as the letter captions are all upper case.
	if(caption[0] && !caption[1])
		return uint8_t(caption[0]);
	static const struct { const char* caption; char key; } named[] = {
		{ "Cs", 'c' }, { "Ss", 's' }, { "En", 'e' }, { "Sp", ' ' },
	};
	for(const auto& n : named)
		if(!strcmp(caption, n.caption))
			return uint8_t(n.key);
	return NO_ID;
}

void eKeyboardDialog::Init()
{
	background = kColourDialog;
	bound = kKeyboardBound;
	for(int r = 0; r < ROWS; ++r)
		for(int k = 0; k < COLUMNS; ++k)
		{
			eButton* b = new eButton;
			// The last column starts at 6 + 16 * 9 = 150 and ends at 163.
			const int left = KEY_MARGIN + KEY_PITCH * k;
			const int top = KEY_MARGIN + KEY_PITCH * r;
			b->bound = eRect(left, top, left + KEY_WIDTH, top + KEY_HEIGHT);
			b->SetText(kCaptions[r][k]);
			b->id = KeyId(kCaptions[r][k]);
			Insert(b);
		}
}

void eKeyboardDialog::ReleaseAll()
{
	for(int i = 0; i < ChildCount(); ++i)
	{
		eButton* b = KeyButton(i);
		b->pressed = b->latched = false;
	}
}

bool eKeyboardDialog::OnKey(uint8_t k, int flags)
{
	// The host's shift buttons press and release the on-screen shift keys.
	const int changed_flags = flags ^ last_flags;
	// Only a change in the host's shift touches the on-screen key, so a shift latched on screen
	// survives other keys being pressed.
	if(changed_flags & xPlatform::KF_CAPS_SHIFT)
	{
		// CAPS_CHILD and SYMBOL_CHILD are row * 10 + column in kCaptions, so moving "Cs" or "Ss"
		// there means changing them too.
		eButton* b = KeyButton(CAPS_CHILD);
		b->latched = false;
		b->pressed = flags & xPlatform::KF_CAPS_SHIFT;
	}
	if(changed_flags & xPlatform::KF_SYMBOL_SHIFT)
	{
		eButton* b = KeyButton(SYMBOL_CHILD);
		b->latched = false;
		b->pressed = flags & xPlatform::KF_SYMBOL_SHIFT;
	}
	last_flags = flags;
	return eDialog::OnKey(k, flags);
}

void eKeyboardDialog::OnNotify(int value, uint8_t from_id)
{
	const bool down = value == eButton::PRESSED_VALUE;
	if(from_id == 'c')
		caps = down;
	else if(from_id == 's')
		symbol = down;
	else
	{
		key = from_id;
		pressed = down;
		latched = false;
		// The notice doesn't tell a latch from a plain press, so the button is looked up by its
		// id.
		for(int i = 0; i < ROWS * COLUMNS; ++i)
		{
			if(KeyButton(i)->id == from_id)
				latched = KeyButton(i)->latched;
		}
	}
	if(parent)
		parent->OnNotify(value, id);
}

}//namespace xUi
