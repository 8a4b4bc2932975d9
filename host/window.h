// The program's window: the 320 x 240 picture shown at 1, 2 or 3 times its
// size, or in full screen as large as whole multiples fit, centred on black;
// the aspect is always kept. The "window" option chooses and is kept in the
// settings; on a PC keyboard F10 steps the size and F11 toggles full screen.
// A screen no larger than the picture (the console's) shows it as it is,
// and the option stays out of the menu there.
#pragma once

#include "SDL.h"

namespace xHost
{

class eWindow
{
public:
	enum { DISPLAY_BITS = 16 };

	// After SDL's video is up: sets the first mode. False, with SDL's error
	// set, when not even the picture's own size can be shown.
	bool Open();
	SDL_Surface* Display() const { return display; }
	// The frame (the picture's size, the display's format) onto the display,
	// then the flip. A changed option takes effect here, between frames.
	void Present(SDL_Surface* frame);
	// The PC keys: true when the key was one of the window's.
	bool OnKey(int sym);
	int Scale() const { return scale; }

private:
	bool SetMode(int mode);

	SDL_Surface* display = nullptr;
	int screen_width = 0;  // the desktop's, before our first mode
	int screen_height = 0;
	int mode = -1;         // the option value shown
	int scale = 1;
	int left = 0;          // where the picture starts on the display
	int top = 0;
	int shown_width = 0;   // what was asked for the mode shown
	int shown_height = 0;
	Uint32 shown_flags = 0;
};

}//namespace xHost
