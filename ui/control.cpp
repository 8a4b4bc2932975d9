/*
 * Repaints a plain control only when its content or focus has changed, and finds its screen
 * position by adding the origin of each ancestor in turn.
 */
#include "ui/control.h"

namespace xUi
{

eControl::eControl()
	: parent(nullptr), changed(true), focused(false), focus_drawn(false),
	background(kColourTransparent), id(NO_ID)
{
}

eRect eControl::AbsoluteBound() const
{
	eRect r = bound;
	for(const eControl* p = parent; p; p = p->parent)
		r = r.Moved(p->bound.left, p->bound.top);
	return r;
}

void eControl::Update()
{
	if(!changed && focus_drawn == focused)
		return;
	changed = false;
	focus_drawn = focused;
	AbsoluteBound().Repaint(FocusColour(), kColourText);
}

}//namespace xUi
