/*
 * Keeps owned children in a null-terminated array and leads keys, drawing and focus through them.
 * Insert does not set the focus but marks the dialog changed; the next Update clears the area and
 * focuses the first child, wherever the focus was before. Until then a new dialog passes no keys
 * down.
 */
#include "ui/dialog.h"

namespace xUi
{

eDialog::eDialog() : focus(nullptr)
{
	for(eControl*& c : children)
		c = nullptr;
}

eDialog::~eDialog()
{
	for(eControl** c = children; *c; ++c)
	{
		delete *c;
		*c = nullptr;
	}
	focus = nullptr;
	bound.Fill(kColourTransparent);
}

int eDialog::ChildCount() const
{
	int n = 0;
	while(children[n])
		++n;
	return n;
}

bool eDialog::Insert(eControl* child)
{
	changed = true;
	const int n = ChildCount();
	// The array has one slot more than MAX_CHILDREN, so its last entry stays null and ends every
	// walk.
	if(n >= MAX_CHILDREN)
	{
		delete child;
		return false;
	}
	children[n] = child;
	child->parent = this;
	// Set before Init, so that children inserted there inherit the colour in turn.
	child->background = background;
	child->Init();
	return true;
}

void eDialog::Delete(eControl* child)
{
	int i = 0;
	while(children[i] && children[i] != child)
		++i;
	if(!children[i])
		return;
	// Moves the terminating null down along with the rest.
	for(; children[i]; ++i)
		children[i] = children[i + 1];
	if(focus == child)
		focus = nullptr;
	delete child;
}

void eDialog::Update()
{
	if(changed)
	{
		changed = false;
		bound.Fill(background);
		if(focus)
			focus->focused = false;
		focus = children[0];
		if(focus)
			focus->focused = true;
	}
	for(eControl** c = children; *c; ++c)
		(*c)->Update();
}

bool eDialog::OnKey(uint8_t key, int flags)
{
	if(focus && focus->OnKey(key, flags))
		return true;
	switch(key)
	{
	case 'd': case 'l': case 'r': case 'u':
		MoveFocus(key);
		// Consumed even when the focus had nowhere to go.
		return true;
	}
	return false;
}

void eDialog::MoveFocus(uint8_t key)
{
	if(!focus)
		return;
	const int x = focus->bound.left;
	const int y = focus->bound.top;
	eControl* best = nullptr;
	for(eControl** c = children; *c; ++c)
	{
		// Rows and columns match only on an exactly equal top or left. With children at left 0, 40
		// and 80 in one row, 'r' from 0 takes 40: 80 is a candidate too, but not nearer.
		const eRect& b = (*c)->bound;
		bool candidate = false, better = false;
		switch(key)
		{
		case 'l':
			candidate = b.top == y && b.left < x;
			better = !best || b.left > best->bound.left;
			break;
		case 'r':
			candidate = b.top == y && b.left > x;
			better = !best || b.left < best->bound.left;
			break;
		case 'u':
			candidate = b.left == x && b.top < y;
			better = !best || b.top > best->bound.top;
			break;
		case 'd':
			candidate = b.left == x && b.top > y;
			better = !best || b.top < best->bound.top;
			break;
		}
		// Strictly better only: on a tie the earlier child stays chosen.
		if(candidate && better)
			best = *c;
	}
	if(!best)
		return;
	focus->focused = false;
	best->focused = true;
	focus = best;
}

}//namespace xUi
