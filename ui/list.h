// A list box of up to 2000 owned texts, one per font line, with one selected
// item painted blue. 'd' and 'u' step the selection, 'r' and 'l' move it by a
// page, stopping at the ends; fire, enter or space report the choice (value
// 0). A letter or digit ('A'-'Z', '0'-'9') selects the next item starting
// with it, whatever its case, going round; '>' and '<' go to the next and
// previous run of items sharing a first letter. The view scrolls so the
// selection stays visible.
//
// A text wider than the list is never cut so that two could look alike: on
// its own line it keeps its head and its tail with '~' between them, and
// while selected it scrolls through the whole text, resting at either end.
#pragma once

#include "ui/control.h"

namespace xUi
{

class eList : public eControl
{
public:
	enum
	{
		MAX_ITEMS = 2000, CHOSEN_VALUE = 0,
		SCROLL_REST_US = 1000000, // at either end of a long selected text
		SCROLL_STEP_US = 150000,  // per character
	};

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
	// Orders items [from, to) by their texts, case ignored (ties in byte order).
	void Sort(int from, int to);
	// The next item after the selected one (going round) whose text starts
	// with ch, case ignored; false when none does.
	bool JumpTo(char ch);
	// The first item of the next (forward) or the current or previous run of
	// items with one first letter.
	void JumpRun(bool forward);

	int Count() const { return count; }
	int Selected() const { return selected; }
	const char* Item(int index) const { return index >= 0 && index < count ? items[index] : nullptr; }
	const char* SelectedItem() const { return Item(selected); }
	int Top() const { return top; }
	int Page() const { return page; }
	// How many characters a line shows, known once drawn.
	int Columns() const { return columns; }
	// The first character of the selected text its line shows.
	int ScrollOffset() const { return scroll; }
	// What the line of an item not selected shows; at most Columns() characters.
	void ShortText(int index, char* text, int size) const;

private:
	eRect Line(const eRect& r, int index) const;
	bool Visible(int index) const { return index >= top && index < top + page; }
	void DrawLine(const eRect& r, int index, bool is_selected);
	void RestartScroll();
	void StepScroll();

	char* items[MAX_ITEMS + 1]; // null-terminated
	int count;
	int selected;       // -1 = none
	int selected_drawn; // the selection last painted, -1 = none
	int top;            // first visible item
	int page;           // lines shown, known once drawn
	int columns;        // characters per line, known once drawn
	int scroll;         // first character shown of the selected text
	int scroll_drawn;
	int64_t scroll_next; // when the scroll moves on
};

}//namespace xUi
