// Whether a host frame needs presenting: only when something on screen may
// have changed. A still picture (an idle prompt, a paused game) is shown
// again only every REFRESH_FRAMES, so the display path, which costs far more
// than the emulation on a desktop, mostly sleeps. A dialog or message over
// the picture, and the frame after one, always present.
#pragma once

#include <cstdint>
#include <cstring>

namespace xHost
{

class ePresentGate
{
public:
	enum { PICTURE_BYTES = 320 * 240, REFRESH_FRAMES = 25 };

	ePresentGate() : last(), since(REFRESH_FRAMES), overlay_before(true) {}

	// picture: the 320 x 240 colour indices about to be shown.
	bool Due(const uint8_t* picture, bool overlay)
	{
		const bool same = !overlay && !overlay_before && ++since < REFRESH_FRAMES &&
			!memcmp(picture, last, PICTURE_BYTES);
		overlay_before = overlay;
		if(same)
			return false;
		memcpy(last, picture, PICTURE_BYTES);
		since = 0;
		return true;
	}
	// The window changed (size, exposure): the next frame is shown whatever it holds.
	void Force() { overlay_before = true; }

private:
	uint8_t last[PICTURE_BYTES];
	int since;
	bool overlay_before;
};

}//namespace xHost
