// A libretro frontend's RetroPad and keyboard as the console's buttons and
// the PC keyboard.
//
// The RetroPad's d-pad and buttons are the console's (A fire, B ENTER, X the
// key 1, Y SPACE, L and R the shifts, START the menu, SELECT the on-screen
// keyboard); they reach the handler exactly as the console's joystick events
// do in the SDL program. The frontend's keyboard codes are SDL 1.2's key
// symbols, so its keys go through the PC key table. Keyboard events may
// arrive at any point of the frontend's frame: they wait in a small queue and
// reach the machine at the next run, in order.
#pragma once

#include "host/pc_keys.h"
#include "platform/console_buttons.h"

#include <cstdint>

namespace xRetro
{

class eRetroInput
{
public:
	enum { PAD_BUTTONS = 16, KEY_QUEUE = 64 };

	// pressed(retro_id): whether the RetroPad button of that libretro id is
	// down now. Sends every button that changed since the last poll.
	typedef bool (*ePadState)(unsigned retro_id);
	void PollPad(ePadState pressed);
	// From the frontend's keyboard callback.
	void QueueKey(bool down, unsigned keycode);
	// Sends the queued keyboard events.
	void SendKeys();
	// Releases everything held, as when a game is unloaded.
	void Release();

private:
	void Button(int button, bool pressed);

	struct eQueuedKey
	{
		uint16_t keycode;
		bool down;
	};
	bool pad_down[PAD_BUTTONS] = {};
	eQueuedKey keys[KEY_QUEUE] = {};
	unsigned key_head = 0, key_tail = 0;
	xPlatform::eButtonState buttons;
	xHost::ePcKeyboard pc_keys;
};

}//namespace xRetro
