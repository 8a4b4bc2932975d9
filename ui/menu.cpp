/*
 * Builds one button per option that belongs on the page and steps the option when its button is
 * pressed. A button's id is also its index among the children, which is how OnNotify finds it
 * again. Captions are copies of the option's text, so each change made here is followed by
 * Refresh.
 */
#include "ui/menu.h"

#include <cstring>

#include "ui/font.h"

namespace xUi
{

eOptionButton::eOptionButton(xOptions::eOptionB* o) : option(o)
{
	latch_colour = false;
}

void eOptionButton::Refresh()
{
	char caption[MAX_TEXT + 1];
	eMenu::ButtonText(*this, caption, sizeof(caption));
	SetText(caption);
}

bool eOptionButton::OnKey(uint8_t key, int flags)
{
	// The plain button sees the key first. 'l' and 'r' are then taken only for options with a list
	// of values, and otherwise reported as unhandled.
	if(eButton::OnKey(key, flags))
		return true;
	if(!option->Values() || (key != 'l' && key != 'r'))
		return false;
	option->Change(key == 'r');
	Refresh();
	return true;
}

void eMenu::ButtonText(const eOptionButton& button, char* text, size_t size)
{
	if(!size)
		return;
	const char* name = button.option->Name();
	const char* value = button.option->Value();
	if(!value)
		value = "";
	const size_t width = size_t(button.bound.Width() / FontSize().width);
	const size_t name_len = strlen(name);
	const size_t value_len = strlen(value);
	// Compared before subtracting, as the sizes are unsigned and would wrap. On 19 columns a name
	// of 4 and a value of 2 get 13 blanks.
	const size_t blanks = name_len + value_len < width ? width - name_len - value_len : 0;
	size_t n = 0;
	for(const char* s = name; *s && n + 1 < size; ++s)
		text[n++] = *s;
	for(size_t i = 0; i < blanks && n + 1 < size; ++i)
		text[n++] = ' ';
	for(const char* s = value; *s && n + 1 < size; ++s)
		text[n++] = *s;
	text[n] = '\0';
}

void eMenu::Init()
{
	background = kColourDialog;
	const int line = FontSize().height;
	int n = 0;
	for(xOptions::eOptionB* o = xOptions::eOptionB::First(); o && n < MAX_CHILDREN; o = o->Next())
	{
		if(settings ? !o->InSettingsPage() : !o->InMenu())
			continue;
		eOptionButton* b = new eOptionButton(o);
		b->id = uint8_t(n);
		Insert(b);
		const int y = MARGIN + line * n;
		// Has to be set before Refresh, which takes the caption's width from it.
		b->bound = eRect(MARGIN, y, MARGIN + BUTTON_WIDTH, y + line);
		b->Refresh();
		++n;
	}
	bound = eRect(LEFT, TOP, LEFT + WIDTH, TOP + 2 * MARGIN + line * n);
}

void eMenu::OnNotify(int value, uint8_t from_id)
{
	if(value != eButton::PRESSED_VALUE || from_id >= ChildCount())
		return;
	eOptionButton* b = static_cast<eOptionButton*>(children[from_id]);
	b->option->Change(true);
	b->Refresh();
}

}//namespace xUi
