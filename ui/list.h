// A list box of up to 2000 owned texts, one per font line, with one selected
// item painted blue. 'd' and 'u' step the selection, 'r' and 'l' move it by a
// page, stopping at the ends; fire, enter or space report the choice (value
// 0). The view scrolls on the next Update so the selection stays visible.
#pragma once

#include "ui/control.h"

namespace xUi
{

class eList : public eControl
{
public:
	enum { kMaxItems = 2000, kChosenValue = 0 };

	eList();
	~eList() override;
	void Update() override;
	bool OnKey(uint8_t key, int flags) override;

	// Stores a copy; nothing when 2000 items are stored. Returns whether stored.
	bool Insert(const char* text);
	// Frees every item and scrolls back to the top.
	void Clear();
	void Select(int index);
	void Select(const char* text);

	int Count() const { return count; }
	int Selected() const { return selected; }
	const char* Item(int index) const { return index >= 0 && index < count ? items[index] : nullptr; }
	const char* SelectedItem() const { return Item(selected); }
	int Top() const { return top; }
	int Page() const { return page; }

private:
	eRect Line(const eRect& r, int index) const;
	bool Visible(int index) const { return index >= top && index < top + page; }

	char* items[kMaxItems + 1]; // null-terminated
	int count;
	int selected;       // -1 = none
	int selected_drawn; // the selection last painted, -1 = none
	int top;            // first visible item
	int page;           // lines shown, known once drawn
};

}//namespace xUi
