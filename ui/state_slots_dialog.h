// The save slots of the current game as a list, like the file browser: one
// line per slot with its number and when it was saved (or "empty"), and the
// selected slot's picture beside the list. Choosing a line saves into that
// slot or loads from it, says on screen how it went and closes the list.
#pragma once

#include "platform/state_slots.h"
#include "ui/dialog.h"
#include "ui/list.h"

namespace xUi
{

class eStateSlotsDialog : public eDialog
{
public:
	explicit eStateSlotsDialog(bool save_slots) : save(save_slots) {}

	void Init() override;
	void Update() override;
	void OnNotify(int value, uint8_t from_id) override;

	eList* List() const { return list; }
	bool Saving() const { return save; }
	// The choice made, for the main dialog to close the list.
	bool Done() const { return done; }
	const xPlatform::eSlotInfo& Slot(int index) const { return slots[index]; }

private:
	void DrawThumbnail();

	bool save;
	eList* list = nullptr; // a child
	bool done = false;
	int thumb_drawn = -2;  // the slot whose picture is shown
	xPlatform::eSlotInfo slots[xPlatform::SLOT_COUNT];
};

}//namespace xUi
