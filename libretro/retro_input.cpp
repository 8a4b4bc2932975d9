/*
 * Feeds a libretro frontend's pad and keyboard into the platform handler as button and key events.
 * The pad is polled: its present state is compared with the remembered one and just the changes go
 * out. Keyboard events are queued when they arrive and sent later by SendKeys, where some become
 * console buttons and take the same Button path as the pad.
 */
#include "libretro/retro_input.h"

#include "platform/handler.h"
#include "platform/platform_options.h"

#include "libretro.h"

namespace xRetro
{

using namespace xPlatform;

namespace
{

struct ePadButton
{
	unsigned retro_id;
	int button;
};

// The position in this table is also the index into pad_down, so PollPad and Release must walk it
// in the same order.
const ePadButton kPad[] = {
	{ RETRO_DEVICE_ID_JOYPAD_UP, BUTTON_UP },
	{ RETRO_DEVICE_ID_JOYPAD_DOWN, BUTTON_DOWN },
	{ RETRO_DEVICE_ID_JOYPAD_LEFT, BUTTON_LEFT },
	{ RETRO_DEVICE_ID_JOYPAD_RIGHT, BUTTON_RIGHT },
	{ RETRO_DEVICE_ID_JOYPAD_A, BUTTON_A },
	{ RETRO_DEVICE_ID_JOYPAD_B, BUTTON_B },
	{ RETRO_DEVICE_ID_JOYPAD_X, BUTTON_X },
	{ RETRO_DEVICE_ID_JOYPAD_Y, BUTTON_Y },
	{ RETRO_DEVICE_ID_JOYPAD_L, BUTTON_L },
	{ RETRO_DEVICE_ID_JOYPAD_R, BUTTON_R },
	{ RETRO_DEVICE_ID_JOYPAD_START, BUTTON_START },
	{ RETRO_DEVICE_ID_JOYPAD_SELECT, BUTTON_SELECT },
};
static_assert(sizeof(kPad) / sizeof(kPad[0]) <= eRetroInput::PAD_BUTTONS, "a place for every button");

}//namespace

void eRetroInput::Button(int button, bool pressed)
{
	eHandler* h = Handler();
	const eButtonEvent ev = OnButton(buttons, button, pressed, JoystickKeyFlag(), h->DialogOpen());
	SendButtonEvent(*h, ev, pressed);
}

void eRetroInput::PollPad(ePadState pressed)
{
	for(size_t i = 0; i < sizeof(kPad) / sizeof(kPad[0]); ++i)
	{
		const bool down = pressed(kPad[i].retro_id);
		if(down == pad_down[i])
			continue;
		pad_down[i] = down;
		Button(kPad[i].button, down);
	}
}

void eRetroInput::QueueKey(bool down, unsigned keycode)
{
	// Head and tail run freely and are reduced modulo KEY_QUEUE only on access, so their
	// difference is the number waiting: head 10 and tail 74 mean 64 events, a full queue.
	if(key_tail - key_head >= KEY_QUEUE)
		return; // a frontend flooding us between two runs loses the excess
	keys[key_tail % KEY_QUEUE] = { uint16_t(keycode), down };
	++key_tail;
}

void eRetroInput::SendKeys()
{
	eHandler* h = Handler();
	for(; key_head != key_tail; ++key_head)
	{
		const eQueuedKey& k = keys[key_head % KEY_QUEUE];
		if(k.keycode >= xHost::ePcKeyboard::SYM_LIMIT)
			continue;
		// Asked again for each event, because an earlier one in the same batch may have changed
		// the overlay.
		const bool dialog_open = h->OverlayData() != nullptr;
		const xHost::ePcKeyEvent ev = pc_keys.OnKey(k.keycode, k.down, dialog_open);
		if(ev.button >= 0)
			Button(ev.button, ev.pressed);
		else if(ev.key)
			h->OnKey(ev.key, ev.flags);
	}
}

void eRetroInput::Release()
{
	// Events still waiting are dropped, not sent.
	key_head = key_tail = 0;
	for(size_t i = 0; i < sizeof(kPad) / sizeof(kPad[0]); ++i)
	{
		if(pad_down[i])
		{
			pad_down[i] = false;
			Button(kPad[i].button, false);
		}
	}
}

}//namespace xRetro
