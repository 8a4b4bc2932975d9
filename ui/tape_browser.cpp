/*
 * Lists the tape's blocks below a rewind line and turns the chosen line into a tape command, a
 * status message and a notification to the parent.
 */
#include "ui/tape_browser.h"

#include <cstdio>

#include "platform/status.h"
#include "platform/tape_control.h"

namespace xUi
{

// As wide as the file browser and clear of the status line.
static const eRect kBound(8, 8, 312, 218);
static const eRect kListBound(6, 6, 298, 204);
static const char kNoTape[] = "no tape inserted";

void eTapeBrowser::Init()
{
	bound = kBound;
	background = kColourDialog;
	list = new eList;
	list->bound = kListBound;
	Insert(list);
	if(xPlatform::TapeState() == xPlatform::TS_NONE)
	{
		list->Insert(kNoTape);
		return;
	}
	list->Insert("rewind to the start");
	const int count = xPlatform::TapeBlockCount();
	const int current = xPlatform::TapeCurrentBlock();
	for(int b = 0; b < count; ++b)
	{
		enum { LINE = 300 };
		char line[LINE];
		snprintf(line, sizeof(line), "%c%d %s", b == current ? '>' : ' ', b + 1, xPlatform::TapeBlockText(b));
		if(!list->Insert(line))
			break;
	}
	list->Select(count ? current + 1 : 0);
}

void eTapeBrowser::OnNotify(int value, uint8_t from_id)
{
	(void)from_id;
	if(value != eList::CHOSEN_VALUE || done)
		return;
	const int line = list->Selected();
	// Asked afresh, not remembered from Init; the single line of an empty list also ends up here.
	if(xPlatform::TapeState() == xPlatform::TS_NONE)
		xPlatform::ShowStatus(xPlatform::SK_ERROR, kNoTape);
	else if(line == REWIND_LINE)
	{
		xPlatform::RewindTape();
		xPlatform::ShowStatus(xPlatform::SK_INFO, "tape rewound");
	}
	else
	{
		xPlatform::PlayTapeFrom(line - 1);
		xPlatform::ShowStatus(xPlatform::SK_INFO, "tape playing from block %d", line);
	}
	// Set before the parent is told, so Done() is already true inside its OnNotify.
	done = true;
	if(parent)
		parent->OnNotify(value, id);
}

}//namespace xUi
