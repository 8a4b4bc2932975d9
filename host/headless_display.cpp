// vantor-headless16: vantor-headless that also turns every frame's picture
// into the console's 16-bit display rows, as the SDL program does before it
// flips (the menus blended in while one is open). It exists to count what a
// frame costs the console: the emulation and the picture path together, with
// nothing of SDL's own in it.
#include "host/kept_frame.h"
#include "host/picture.h"
#include "platform/handler.h"
#include "tools/headless_runner.h"
#include "tools/headless_script.h"

#include <cstdio>

namespace
{

uint16_t display[xHost::PICTURE_PIXELS];
xHost::eKeptFrame kept;

void ConvertFrame()
{
	xPlatform::eHandler* h = xPlatform::Handler();
	const uint8_t* picture = h->VideoData();
	const uint32_t* overlay = h->OverlayData();
	const int pitch = xHost::PICTURE_WIDTH * int(sizeof(display[0]));
	const uint8_t* rows = kept.RowsToConvert(*h, overlay != nullptr);
	if(overlay)
	{
		const xPlatform::eOverlayRows used = h->OverlayRows();
		xHost::BlendPicture(picture, overlay, display, pitch, used.first, used.end, rows);
	}
	else
		xHost::ConvertPicture(picture, display, pitch, rows);
	h->VideoRowsShown();
}

}//namespace

int main(int argc, char** argv)
{
	xTools::eScript script;
	std::string error;
	if(!xTools::ParseArguments(argc, argv, &script, &error))
	{
		fprintf(stderr, "vantor-headless16: %s\nTry vantor-headless --help.\n", error.c_str());
		return xTools::EXIT_USAGE;
	}
	if(script.help)
	{
		fputs(xTools::Usage(), stdout);
		return xTools::EXIT_OK;
	}
	const int result = xTools::RunHeadless(script, stdout, stderr, ConvertFrame);
	// The display is written and never read: keep the compiler from dropping it.
	volatile uint16_t sink = display[xHost::PICTURE_PIXELS / 2];
	(void)sink;
	return result;
}
