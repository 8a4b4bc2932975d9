// The status line at the bottom of the overlay: the newest message posted
// with xPlatform::ShowStatus for a few seconds (errors on red, a little
// longer), and when there is none, what the tape is doing while it plays.
// It takes no keys and is drawn whether or not a dialog is open; the dialogs
// keep above it. A text longer than one line goes on to a second.
#pragma once

#include <cstdint>

#include "platform/status.h"
#include "ui/overlay.h"

namespace xUi
{

class eStatusLine
{
public:
	enum
	{
		INFO_US = 3000000,
		ERROR_US = 5000000,
		LINE_CHARS = 52,      // 312 pixels of text and a 4-pixel margin either side
		MAX_LINES = 2,
		MARGIN = 2,
		TEXT_SIZE = LINE_CHARS * MAX_LINES + 1,
	};

	// Messages posted before the line was made are not shown.
	eStatusLine();
	// Once per frame: takes a new message, lets an old one go, redraws on change.
	void Update();
	bool Shown() const { return drawn.Height() > 0; }
	const char* Text() const { return text; }
	// Where the status line is when it holds n lines.
	static eRect Bound(int lines, int chars);

private:
	void Draw(const char* new_text, bool is_error);

	unsigned serial;     // the last message taken
	int64_t posted;      // when it was taken
	bool message;        // it is still shown
	bool error;
	char text[TEXT_SIZE]; // what is drawn
	eRect drawn;          // the area drawn, empty when nothing is
};

}//namespace xUi
