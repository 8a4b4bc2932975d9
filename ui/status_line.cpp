/*
 * Each update chooses what to show, a posted message while it is young enough and otherwise the
 * tape's progress, and hands it to Draw, which touches the overlay only on a change. Messages are
 * told apart by serial, so the same text posted again restarts its time.
 */
#include "ui/status_line.h"

#include <cstring>

#include "platform/tape_control.h"
#include "ui/desktop.h"
#include "ui/font.h"

namespace xUi
{

eStatusLine::eStatusLine()
	: serial(xPlatform::LastStatus().serial), posted(0), message(false), error(false)
{
	text[0] = '\0';
}

eRect eStatusLine::Bound(int lines, int chars)
{
	const eFontCell cell = FontSize();
	const int height = lines * cell.height + 2 * MARGIN;
	return eRect(0, OVERLAY_HEIGHT - height, chars * cell.width + 2 * MARGIN, OVERLAY_HEIGHT);
}

void eStatusLine::Draw(const char* new_text, bool is_error)
{
	if(!strcmp(new_text, text) && is_error == error && (drawn.Height() > 0) == (*new_text != '\0'))
		return;
	// The old box goes first: a shorter text would otherwise leave the end of it on screen.
	drawn.Fill(kColourTransparent);
	drawn = eRect();
	strncpy(text, new_text, sizeof(text) - 1);
	text[sizeof(text) - 1] = '\0';
	error = is_error;
	const int len = int(strlen(text));
	if(!len)
		return;
	const int lines = len > LINE_CHARS ? 2 : 1;
	drawn = Bound(lines, len > LINE_CHARS ? LINE_CHARS : len);
	drawn.Fill(error ? kColourError : kColourDialog);
	const eFontCell cell = FontSize();
	const eRect first(drawn.left + MARGIN, drawn.top + MARGIN, drawn.right - MARGIN, drawn.bottom);
	// Gets the whole text and stops at the right edge: of 60 characters, 52 land here and the last
	// 8 on the second line.
	first.DrawText(text);
	if(lines > 1)
		first.Moved(0, cell.height).DrawText(text + LINE_CHARS);
}

void eStatusLine::Update()
{
	const xPlatform::eStatus& s = xPlatform::LastStatus();
	const int64_t now = Now();
	if(s.serial != serial)
	{
		serial = s.serial;
		posted = now;
		message = s.text[0] != '\0';
	}
	if(message)
	{
		const int64_t age = now - posted;
		const bool is_error = s.kind == xPlatform::SK_ERROR;
		// A clock set back counts as a fresh post rather than hiding the message.
		if(age < 0)
			posted = now;
		else if(age >= (is_error ? ERROR_US : INFO_US))
			message = false;
		if(message)
		{
			Draw(s.text, is_error);
			return;
		}
	}
	char tape[TEXT_SIZE];
	if(!xPlatform::TapeProgressText(tape, sizeof(tape)))
		tape[0] = '\0';
	Draw(tape, false);
}

}//namespace xUi
