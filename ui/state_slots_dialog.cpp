#include "ui/state_slots_dialog.h"

#include <cstdio>

namespace xUi
{

// As wide as the file browser and clear of the status line; the list on the
// left, the picture on the right.
static const eRect kBound(8, 8, 312, 218);
static const eRect kListBound(6, 6, 150, 204);
static const int kThumbLeft = 190;
static const int kThumbTop = 30;
// Gun levels of the picture's colours (index bits: 0 blue, 1 red, 2 green, 3 bright).
static const uint32_t kNormalLevel = 0xC8;
static const uint32_t kBrightLevel = 0xFF;
// Replaces the picture under it: the overlay's shift of 8.
static const uint32_t kOpaque = 0x08000000;

static uint32_t OverlayColour(uint8_t index)
{
	const uint32_t level = (index & 8) ? kBrightLevel : kNormalLevel;
	const uint32_t r = (index & 2) ? level : 0;
	const uint32_t g = (index & 4) ? level : 0;
	const uint32_t b = (index & 1) ? level : 0;
	return kOpaque | r | g << 8 | b << 16;
}

void eStateSlotsDialog::Init()
{
	bound = kBound;
	background = kColourDialog;
	list = new eList;
	list->bound = kListBound;
	Insert(list);
	for(int s = 0; s < xPlatform::SLOT_COUNT; ++s)
	{
		xPlatform::ReadSlotInfo(s + 1, &slots[s]);
		char line[40];
		snprintf(line, sizeof(line), "%d %s", s + 1, slots[s].used ? (slots[s].when[0] ? slots[s].when : "saved") : "empty");
		list->Insert(line);
	}
	list->Select(0);
}

void eStateSlotsDialog::Update()
{
	const bool redraw = changed;
	eDialog::Update();
	if(redraw)
		thumb_drawn = -2;
	if(list && list->Selected() != thumb_drawn)
		DrawThumbnail();
}

void eStateSlotsDialog::DrawThumbnail()
{
	thumb_drawn = list->Selected();
	const eRect b = AbsoluteBound();
	const eRect area(b.left + kThumbLeft, b.top + kThumbTop, b.left + kThumbLeft + xPlatform::THUMB_WIDTH,
		b.top + kThumbTop + xPlatform::THUMB_HEIGHT);
	if(thumb_drawn < 0 || !slots[thumb_drawn].used)
	{
		area.Fill(background);
		return;
	}
	const uint8_t* thumb = slots[thumb_drawn].thumb;
	for(int y = 0; y < xPlatform::THUMB_HEIGHT; ++y)
		for(int x = 0; x < xPlatform::THUMB_WIDTH; ++x)
			eRect(area.left + x, area.top + y, area.left + x + 1, area.top + y + 1)
				.Fill(OverlayColour(thumb[y * xPlatform::THUMB_WIDTH + x]));
}

void eStateSlotsDialog::OnNotify(int value, uint8_t from_id)
{
	(void)from_id;
	if(value != eList::CHOSEN_VALUE || done)
		return;
	const int slot = list->Selected() + 1;
	if(save)
		xPlatform::SaveSlot(slot);
	else
		xPlatform::LoadSlot(slot);
	done = true;
	if(parent)
		parent->OnNotify(value, id);
}

}//namespace xUi
