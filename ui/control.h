// The base of every on-screen control: a rectangle relative to its parent,
// focus and redraw state, and the two ways events travel. Keys go down the
// focus chain as OnKey (true = consumed); notifications climb from a control
// through its parents (OnNotify) until a dialog that cares handles them.
//
// Key codes are the host's 8-bit characters ('u' 'd' 'l' 'r' directions, 'f'
// fire, 'e' enter, ' ' space ...); the flags are the handler's key flags
// (KF_PRESSED for a press, the shifts held with it).
#pragma once

#include <cstdint>

#include "platform/key_flags.h"
#include "ui/overlay.h"

namespace xUi
{

enum { NO_ID = 0xFF };

class eControl
{
public:
	eControl();
	virtual ~eControl() {}

	// Called once when inserted into a dialog: dialogs build their children here.
	virtual void Init() {}
	// Draws what changed since the last call.
	virtual void Update();
	virtual bool OnKey(uint8_t key, int flags) = 0;
	// Reports value with the control's own id.
	virtual void Notify(int value) { OnNotify(value, id); }
	virtual void OnNotify(int value, uint8_t from_id)
	{
		if(parent)
			parent->OnNotify(value, from_id);
	}

	// bound shifted by the origins of every ancestor.
	eRect AbsoluteBound() const;
	uint32_t FocusColour() const { return focused ? kColourFocus : background; }

	eRect bound;
	eControl* parent;      // not owned; set on insertion
	bool changed;          // a complete redraw is due
	bool focused;
	bool focus_drawn;      // the focus state last painted
	uint32_t background;   // taken from the parent on insertion
	uint8_t id;            // reported with notifications
};

}//namespace xUi
