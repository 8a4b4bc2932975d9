// A container of up to 64 owned controls, one of which holds the focus.
// Keys go to the focused child first; direction keys it leaves alone move the
// focus to the nearest child in the same row or column (no wrap-around).
// A dialog clears its area to transparent when destroyed, which is how a
// closed dialog disappears from the overlay.
#pragma once

#include "ui/control.h"

namespace xUi
{

class eDialog : public eControl
{
public:
	enum { MAX_CHILDREN = 64 };

	eDialog();
	~eDialog() override;

	void Update() override;
	bool OnKey(uint8_t key, int flags) override;

	// Takes ownership; a child beyond the 64th is deleted at once, so the
	// caller never keeps an orphan. Returns whether it was inserted.
	bool Insert(eControl* child);
	// Deletes one child and closes the gap; forgets it as focus.
	void Delete(eControl* child);
	void MoveFocus(uint8_t key);

	int ChildCount() const;
	eControl* Child(int index) const { return children[index]; }
	eControl* Focus() const { return focus; }

protected:
	eControl* children[MAX_CHILDREN + 1]; // null-terminated
	eControl* focus;
};

}//namespace xUi
