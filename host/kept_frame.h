// The converted frame a host keeps from one conversion to the next: which
// of its rows need converting again. A row shows what its picture row and
// its overlay row make of each other, so one where neither changed since
// the last conversion is left as it is; after a switch between the plain
// and the blended picture, or while the handler cannot tell, every row is
// converted.
#pragma once

#include "host/picture.h"
#include "platform/handler.h"

namespace xHost
{

class eKeptFrame
{
public:
	// The rows to convert now (nonzero entries), null for every row; the
	// host then converts and tells the handler with VideoRowsShown.
	const uint8_t* RowsToConvert(const xPlatform::eHandler& h, bool overlay);

private:
	bool held = false;       // the frame holds a conversion
	bool blended = false;    // that one had the overlay in it
	uint8_t rows[PICTURE_HEIGHT] = {};
};

}//namespace xHost
