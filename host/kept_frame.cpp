/*
 * Picks the rows to convert by merging the handler's picture and overlay change marks.
 */
#include "host/kept_frame.h"

namespace xHost
{

const uint8_t* eKeptFrame::RowsToConvert(const xPlatform::eHandler& h, bool overlay)
{
	// Compared before the update below, so the first call returns null.
	const bool same = held && blended == overlay;
	held = true;
	blended = overlay;
	const uint8_t* drawn = h.VideoRowsDrawn();
	if(!same || !drawn)
		return nullptr;
	if(!overlay)
		return drawn;
	const uint8_t* changed = h.OverlayRowsChanged();
	if(!changed)
		return nullptr;
	for(int y = 0; y < PICTURE_HEIGHT; ++y)
		rows[y] = drawn[y] | changed[y];
	return rows;
}

}//namespace xHost
