#include "ui/list.h"

#include <cstring>

#include "ui/font.h"

namespace xUi
{

eList::eList() : count(0), selected(-1), selected_drawn(-1), top(0), page(0)
{
	for(char*& i : items)
		i = nullptr;
}

eList::~eList()
{
	for(char** i = items; *i; ++i)
		delete[] *i;
}

bool eList::Insert(const char* text)
{
	changed = true;
	if(count >= kMaxItems)
		return false;
	const size_t n = strlen(text) + 1;
	items[count] = new char[n];
	memcpy(items[count], text, n);
	++count;
	if(selected < 0)
		Select(0);
	return true;
}

void eList::Clear()
{
	for(int i = 0; i < count; ++i)
	{
		delete[] items[i];
		items[i] = nullptr;
	}
	count = 0;
	selected = selected_drawn = -1;
	top = page = 0;
	changed = true;
}

void eList::Select(int index)
{
	if(index >= count)
		selected = count - 1;
	else if(index > 0)
		selected = index;
	else
		selected = count ? 0 : -1;
}

void eList::Select(const char* text)
{
	for(int i = 0; i < count; ++i)
		if(!strcmp(items[i], text))
		{
			selected = i;
			return;
		}
}

bool eList::OnKey(uint8_t key, int flags)
{
	(void)flags;
	switch(key)
	{
	case 'd': Select(selected + 1); return true;
	case 'u': Select(selected - 1); return true;
	case 'r': Select(selected + page); return true;
	case 'l': Select(selected - page); return true;
	case 'f': case 'e': case ' ':
		Notify(kChosenValue);
		return true;
	}
	return false;
}

eRect eList::Line(const eRect& r, int index) const
{
	const int h = FontSize().height;
	const int y = r.top + (index - top) * h;
	return eRect(r.left, y, r.right, y + h);
}

void eList::Update()
{
	const eRect r = AbsoluteBound();
	const int h = FontSize().height;
	if(changed)
	{
		r.Fill(background);
		page = 0;
		for(int i = top, y = r.top; i < count && y + h <= r.bottom; ++i, y += h)
		{
			eRect(r.left, y, r.right, y + h).DrawText(items[i]);
			++page;
		}
	}
	else if(selected == selected_drawn)
		return;
	if(page)
	{
		if(selected_drawn >= 0 && Visible(selected_drawn))
			Line(r, selected_drawn).Repaint(background, kColourText);
		selected_drawn = selected;
		if(selected >= 0)
		{
			// Scrolling redraws the whole list on the next call.
			if(selected < top)
			{
				top = selected;
				changed = true;
				return;
			}
			if(selected >= top + page)
			{
				top = selected - page + 1;
				changed = true;
				return;
			}
			Line(r, selected).Repaint(kColourSelected, kColourText);
		}
	}
	changed = false;
}

}//namespace xUi
