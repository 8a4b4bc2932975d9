/*
 * Turns keys into a pressed and a latched state and shows them on the next redraw. OnKey only
 * changes the state; Update compares it with what was last drawn, repaints and notifies the
 * parents. A press and release that both arrive between two Updates therefore cancel out and go
 * unreported.
 */
#include "ui/button.h"

#include <cstring>

#include "ui/font.h"

namespace xUi
{

eButton::eButton()
	: pressed(false), latched(false), pressed_drawn(false), latch_colour(true), last_key(0)
{
	text[0] = '\0';
}

void eButton::SetText(const char* t)
{
	// strncpy adds no terminator when t has 64 characters or more.
	strncpy(text, t, MAX_TEXT);
	text[MAX_TEXT] = '\0';
	changed = true;
}

bool eButton::OnKey(uint8_t key, int flags)
{
	(void)flags;
	if(key == last_key)
		return false; // a second press without release
	last_key = key;
	if(!latched)
	{
		switch(key)
		{
		case 0: case 'f': case 'e':
			pressed = key != 0;
			return true;
		case ' ':
			pressed = latched = true;
			return true;
		}
		return false;
	}
	// Key 0 has no case here, so releasing space leaves the button down. Fire or enter only ends
	// the latch; the button comes up on that key's release.
	switch(key)
	{
	case 'f': case 'e':
		pressed = true;
		latched = false;
		return true;
	case ' ':
		pressed = latched = false;
		return true;
	}
	return false;
}

uint32_t eButton::StateColour() const
{
	if(latched && latch_colour)
		return focused ? kColourLatchedFocus : kColourLatched;
	return FocusColour();
}

void eButton::Update()
{
	const eRect r = AbsoluteBound();
	const bool focus_changed = focus_drawn != focused;
	if(changed || focus_changed)
	{
		focus_drawn = focused;
		r.Repaint(FocusColour(), kColourText);
		if(changed)
		{
			changed = false;
			r.Fill(FocusColour());
			const eFontCell cell = FontSize();
			const int cx = r.left + r.Width() / 2;
			const int cy = r.top + r.Height() / 2;
			const int w = cell.width * int(strlen(text));
			// A caption wider than the button starts at its left edge and is
			// cut at its right one instead of spilling over its neighbours.
			eRect t(cx - w / 2, cy - cell.height / 2, cx + w / 2, cy + cell.height / 2);
			if(t.left < r.left)
				t.left = r.left;
			if(t.right > r.right)
				t.right = r.right;
			t.DrawText(text);
		}
	}
	if(pressed != pressed_drawn)
	{
		pressed_drawn = pressed;
		r.Repaint(StateColour(), kColourText);
		Notify(pressed ? PRESSED_VALUE : RELEASED_VALUE);
	}
	// The focus repaint above used FocusColour, so the latch colour has to be put back.
	if(focus_changed && latched && latch_colour)
		r.Repaint(StateColour(), kColourText);
}

}//namespace xUi
