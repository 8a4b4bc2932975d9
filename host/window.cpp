#include "host/window.h"

#include "host/picture.h"
#include "host/scale.h"
#include "options/option.h"

namespace xHost
{

enum eWindowMode { WM_1X = 0, WM_2X = 1, WM_3X = 2, WM_FULL_SCREEN = 3, WM_COUNT = 4, WM_FIRST_SIZE = WM_1X,
	WM_SIZES = 3 };

static class eOptionWindow : public xOptions::eOptionInt
{
public:
	eOptionWindow()
	{
		stored = true;
		Set(WM_2X);
	}
	const char* Name() const override { return "window"; }
	int Order() const override { return 75; }
	const char* const* Values() const override
	{
		static const char* const values[] = { "1x", "2x", "3x", "full screen", nullptr };
		return values;
	}
	void Change(bool next) override { Cycle(0, WM_COUNT, next); }
	void Show(bool on) { in_menu = on; }
} op_window;

bool eWindow::Open()
{
	// The screen's size: its largest full-screen mode, which every SDL 1.2
	// lists (the console's lists only the picture's own size); where any
	// size goes, the desktop's, known only before the first mode is set.
	SDL_Rect** modes = SDL_ListModes(nullptr, SDL_FULLSCREEN | SDL_HWSURFACE);
	if(modes && modes != reinterpret_cast<SDL_Rect**>(-1) && modes[0])
	{
		screen_width = modes[0]->w;
		screen_height = modes[0]->h;
	}
	else if(const SDL_VideoInfo* info = SDL_GetVideoInfo())
	{
		screen_width = info->current_w;
		screen_height = info->current_h;
	}
	// A screen that has room for no more than the picture: nothing to choose.
	const bool room = screen_width > PICTURE_WIDTH || screen_height > PICTURE_HEIGHT || screen_width <= 0;
	op_window.Show(room);
	if(!room)
		return SetMode(WM_1X);
	return SetMode(op_window) || SetMode(WM_1X);
}

bool eWindow::SetMode(int m)
{
	Uint32 flags = SDL_HWSURFACE | SDL_DOUBLEBUF;
	// 0 in full screen: as large as fits.
	const int wanted = m >= WM_FIRST_SIZE && m < WM_FIRST_SIZE + WM_SIZES ? m - WM_FIRST_SIZE + 1 : 0;
	int w = PICTURE_WIDTH * wanted, h = PICTURE_HEIGHT * wanted;
	if(!wanted)
	{
		if(screen_width <= 0 || screen_height <= 0)
			return false;
		flags |= SDL_FULLSCREEN;
		w = screen_width;
		h = screen_height;
	}
	SDL_Surface* d = SDL_SetVideoMode(w, h, DISPLAY_BITS, flags);
	if(!d)
	{
		// Back to the mode that worked, if there was one.
		if(display)
			display = SDL_SetVideoMode(shown_width, shown_height, DISPLAY_BITS, shown_flags);
		return false;
	}
	display = d;
	mode = m;
	shown_width = w;
	shown_height = h;
	shown_flags = flags;
	// What SDL gave may differ from what was asked: the scale must fit it.
	const int fits = FittingScale(PICTURE_WIDTH, PICTURE_HEIGHT, display->w, display->h);
	scale = wanted && wanted < fits ? wanted : fits;
	left = (display->w - PICTURE_WIDTH * scale) / 2;
	top = (display->h - PICTURE_HEIGHT * scale) / 2;
	if(left < 0)
		left = 0;
	if(top < 0)
		top = 0;
	// Both buffers of a double-buffered screen start black around the picture.
	for(int i = 0; i < 2; ++i)
	{
		SDL_FillRect(display, nullptr, 0);
		SDL_Flip(display);
	}
	return true;
}

bool eWindow::OnKey(int sym)
{
	if(!op_window.InMenu())
		return false;
	switch(sym)
	{
	case SDLK_F10:
		// 1x, 2x, 3x and round again; from full screen back to 1x.
		op_window.Set(op_window >= WM_FIRST_SIZE + WM_SIZES - 1 ? WM_FIRST_SIZE : op_window + 1);
		return true;
	case SDLK_F11:
		op_window.Set(op_window == WM_FULL_SCREEN ? WM_2X : WM_FULL_SCREEN);
		return true;
	}
	return false;
}

void eWindow::Present(SDL_Surface* frame)
{
	if(op_window.InMenu() && op_window != mode && !SetMode(op_window))
		op_window.Set(mode); // refused: the menu shows what is really there
	if(!display)
		return;
	if(scale == 1)
	{
		SDL_Rect at = { Sint16(left), Sint16(top), 0, 0 };
		SDL_BlitSurface(frame, nullptr, display, &at);
	}
	else if(display->format->BytesPerPixel == 2 && SDL_LockSurface(display) == 0)
	{
		uint8_t* to = static_cast<uint8_t*>(display->pixels) + top * display->pitch + left * 2;
		if(SDL_LockSurface(frame) == 0)
		{
			ScalePixels16(frame->pixels, frame->pitch, PICTURE_WIDTH, PICTURE_HEIGHT, to, display->pitch, scale);
			SDL_UnlockSurface(frame);
		}
		SDL_UnlockSurface(display);
	}
	SDL_Flip(display);
}

}//namespace xHost
