/*
 * Owns copies of the item texts and paints a window of them, starting at top. Keys only move the
 * selection or report a choice; the painting is left to Update, which compares the state with what
 * was last drawn and repaints the whole list, the old and new selected lines, or just the
 * scrolling one. Changes to the items set changed to force the full repaint. Update also works out
 * page and columns, so page steps and shortened texts depend on an earlier Update.
 */
#include "ui/list.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "ui/desktop.h"
#include "ui/font.h"

namespace xUi
{

static const char kCutMark = '~';

static char Folded(char c)
{
	return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

eList::eList()
	: count(0), selected(-1), selected_drawn(-1), top(0), page(0), columns(0), scroll(0), scroll_drawn(0),
	  scroll_next(0)
{
	for(char*& i : items)
		i = nullptr;
}

eList::~eList()
{
	// Stops at the first null; the array has one slot more than MAX_ITEMS, so there is one even
	// when the list is full.
	for(char** i = items; *i; ++i)
		delete[] *i;
}

bool eList::Insert(const char* text)
{
	changed = true;
	if(count >= MAX_ITEMS)
		return false;
	const size_t n = strlen(text) + 1;
	items[count] = new char[n];
	memcpy(items[count], text, n);
	++count;
	// Keeps the rule that selected is -1 only while the list is empty.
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
	// Out-of-range indexes are clamped, so callers can add or subtract a page unchecked. In an
	// empty list index 0 lands here too and gives -1.
	if(index >= count)
		selected = count - 1;
	else if(index > 0)
		selected = index;
	else
		selected = count ? 0 : -1;
}

// Needs an exact match, case included; without one the selection stays as it was.
void eList::Select(const char* text)
{
	for(int i = 0; i < count; ++i)
		if(!strcmp(items[i], text))
		{
			selected = i;
			return;
		}
}

void eList::Sort(int from, int to)
{
	if(from < 0)
		from = 0;
	if(to > count)
		to = count;
	if(from >= to)
		return;
	// Only the pointers move. The selection keeps its index, so it may stand on another text
	// afterwards.
	std::sort(items + from, items + to, [](const char* a, const char* b) {
		const int c = strcasecmp(a, b);
		return c ? c < 0 : strcmp(a, b) < 0;
	});
	changed = true;
}

bool eList::JumpTo(char ch)
{
	const char want = Folded(ch);
	// Starts after the selected item and reaches it last, so a sole match stays selected and still
	// counts as found. An empty list never enters the loop, which keeps the modulo from dividing
	// by zero.
	for(int step = 1; step <= count; ++step)
	{
		const int i = (selected + step) % count;
		if(Folded(items[i][0]) == want)
		{
			selected = i;
			return true;
		}
	}
	return false;
}

void eList::JumpRun(bool forward)
{
	if(selected < 0)
		return;
	const char here = Folded(items[selected][0]);
	int i = selected;
	if(forward)
	{
		while(i < count && Folded(items[i][0]) == here)
			++i;
		// After the last run i equals count, and Select clamps it to the last item.
		Select(i);
		return;
	}
	// Back to the start of this run, or if already there to that of the one before.
	if(i > 0 && Folded(items[i - 1][0]) != here)
		--i;
	// With items A A B B, index 3 goes back to 2, the start of its own run; index 2 first steps to
	// 1 and then goes back to 0.
	const char run = Folded(items[i][0]);
	while(i > 0 && Folded(items[i - 1][0]) == run)
		--i;
	Select(i);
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
	case '>': JumpRun(true); return true;
	case '<': JumpRun(false); return true;
	case 'f': case 'e': case ' ':
		Notify(CHOSEN_VALUE);
		return true;
	}
	if((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))
	{
		JumpTo(char(key));
		return true;
	}
	return false;
}

void eList::ShortText(int index, char* text, int size) const
{
	if(size <= 0)
		return;
	const char* item = Item(index);
	if(!item)
		item = "";
	const int len = int(strlen(item));
	int width = columns < size - 1 ? columns : size - 1;
	// Below 3 characters there is no room for a head, the mark and a tail, so the text is copied
	// plainly, limited only by the buffer.
	if(len <= width || width < 3)
	{
		const int n = len < size - 1 ? len : size - 1;
		memcpy(text, item, size_t(n));
		text[n] = '\0';
		return;
	}
	// Head and tail kept: names that differ at either end stay apart.
	const int head = (width - 1) / 2;
	// The tail gets the odd character: a width of 10 gives a head of 4, the mark and a tail of 5.
	const int tail = width - 1 - head;
	memcpy(text, item, size_t(head));
	text[head] = kCutMark;
	memcpy(text + head + 1, item + len - tail, size_t(tail));
	text[width] = '\0';
}

eRect eList::Line(const eRect& r, int index) const
{
	const int h = FontSize().height;
	const int y = r.top + (index - top) * h;
	return eRect(r.left, y, r.right, y + h);
}

void eList::DrawLine(const eRect& r, int index, bool is_selected)
{
	const eRect line = Line(r, index);
	line.Fill(is_selected ? kColourSelected : background);
	if(is_selected)
	{
		// The offset stays inside the text because StepScroll stops at the number of hidden
		// characters, and a new selection restarts it at 0.
		line.DrawText(items[index] + scroll);
		scroll_drawn = scroll;
		return;
	}
	enum { LINE_BUFFER = 160 };
	char text[LINE_BUFFER];
	ShortText(index, text, sizeof(text));
	line.DrawText(text);
}

void eList::RestartScroll()
{
	scroll = 0;
	scroll_next = Now() + SCROLL_REST_US;
}

// Moves a long selected text on by one character when its time has come:
// comparisons only, no division on this per-frame path.
void eList::StepScroll()
{
	if(selected < 0)
		return;
	// A text of 60 characters on 48 columns hides 12, so scroll runs from 0 to 12, rests there and
	// starts again at 0.
	const int hidden = int(strlen(items[selected])) - columns;
	if(hidden <= 0)
	{
		scroll = 0;
		return;
	}
	const int64_t now = Now();
	if(now < scroll_next)
		return;
	if(scroll < hidden)
	{
		++scroll;
		scroll_next = now + (scroll == hidden ? SCROLL_REST_US : SCROLL_STEP_US);
	}
	else
		RestartScroll();
}

void eList::Update()
{
	const eRect r = AbsoluteBound();
	const int h = FontSize().height;
	const int fit = h > 0 ? r.Height() / h : 0;
	columns = FontSize().width > 0 ? r.Width() / FontSize().width : 0;
	// Scrolling the view keeps the selection on a shown line.
	if(selected >= 0 && fit > 0)
	{
		if(selected < top)
		{
			top = selected;
			changed = true;
		}
		else if(selected >= top + fit)
		{
			// Puts the selection on the bottom line: with 33 lines and item 40 selected, top
			// becomes 8 and items 8 to 40 show.
			top = selected - fit + 1;
			changed = true;
		}
	}
	if(changed)
	{
		changed = false;
		r.Fill(background);
		page = count - top < fit ? count - top : fit;
		if(page < 0)
			page = 0;
		// Comes before the drawing, so the selected line is painted from its first character.
		RestartScroll();
		selected_drawn = selected;
		for(int i = top; i < top + page; ++i)
			DrawLine(r, i, i == selected);
		return;
	}
	if(selected != selected_drawn)
	{
		// The old line is restored while selected_drawn still names it.
		if(selected_drawn >= 0 && Visible(selected_drawn))
			DrawLine(r, selected_drawn, false);
		selected_drawn = selected;
		RestartScroll();
		if(selected >= 0 && Visible(selected))
			DrawLine(r, selected, true);
		return;
	}
	StepScroll();
	if(selected >= 0 && scroll != scroll_drawn && Visible(selected))
		DrawLine(r, selected, true);
}

}//namespace xUi
