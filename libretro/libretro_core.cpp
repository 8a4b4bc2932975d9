// The libretro API over the program's handler: the same machine, ROMs, menu
// and on-screen keyboard as the SDL program, inside any libretro frontend.
//
// Every retro_run is one emulated frame (71680 T-states, 48.83 per second):
// the RetroPad and the queued keyboard events go in first, the picture comes
// out as RGB565 and the frame's sound as 44100 Hz stereo. While fast tape
// runs the machine at full speed, a run covers several frames and is silent,
// as the SDL program runs unthrottled then. The user's own ROMs are read
// from the frontend's system folder under the names of our "roms" folder.
#include "libretro/retro_input.h"
#include "libretro/retro_options.h"

#include "core/roms/rom_images.h"
#include "host/picture.h"
#include "machine/dazuzo.h"
#include "options/option.h"
#include "platform/dazuzo_handler.h"
#include "platform/disk_write_back.h"
#include "platform/platform_options.h"
#include "ui/desktop.h"
#include "ui/desktop_link.h"

#include "libretro.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

using namespace xPlatform;

namespace
{

enum
{
	FRAME_T_STATES = 71680,
	CPU_CLOCK = 3500000,
	AUDIO_RATE = 44100,
	// 1e6 / (3500000 / 71680): one frame is exactly this many microseconds.
	FRAME_MICROSECONDS = 20480,
	FRAME_PITCH = xHost::PICTURE_WIDTH * 2,
	SILENT_FRAMES = uint32_t(AUDIO_RATE) * FRAME_T_STATES / CPU_CLOCK,
	FULL_SPEED_FRAMES = 16,
};

retro_environment_t environ_cb;
retro_video_refresh_t video_cb;
retro_audio_sample_batch_t audio_batch_cb;
retro_input_poll_t input_poll_cb;
retro_input_state_t input_state_cb;
retro_log_printf_t log_cb;

xRetro::eRetroInput input;

// What the RetroPad's buttons do, for the frontend's input settings.
const retro_input_descriptor kPadNames[] = {
	{ 0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_UP, "Joystick up" },
	{ 0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_DOWN, "Joystick down" },
	{ 0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_LEFT, "Joystick left" },
	{ 0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_RIGHT, "Joystick right" },
	{ 0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_A, "Fire" },
	{ 0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_B, "ENTER" },
	{ 0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_X, "Key 1" },
	{ 0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_Y, "SPACE" },
	{ 0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_L, "CAPS SHIFT / reset" },
	{ 0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_R, "SYMBOL SHIFT / rewind" },
	{ 0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_START, "Menu" },
	{ 0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_SELECT, "On-screen keyboard" },
	{ 0, 0, 0, 0, nullptr },
};
uint16_t frame_pixels[xHost::PICTURE_PIXELS];
const int16_t silence[SILENT_FRAMES * 2] = {};
int64_t runs;
bool game_loaded;

void Log(retro_log_level level, const char* format, ...)
{
	if(!log_cb)
		return;
	char text[512];
	va_list args;
	va_start(args, format);
	vsnprintf(text, sizeof(text), format, args);
	va_end(args);
	log_cb(level, "%s\n", text);
}

// The menus' key repeat runs on the frontend's frames.
int64_t RunMicroseconds()
{
	return runs * FRAME_MICROSECONDS;
}

bool GetVariable(retro_variable* var)
{
	return environ_cb && environ_cb(RETRO_ENVIRONMENT_GET_VARIABLE, var);
}

bool PadPressed(unsigned id)
{
	return input_state_cb && input_state_cb(0, RETRO_DEVICE_JOYPAD, 0, id) != 0;
}

void RETRO_CALLCONV OnKeyboard(bool down, unsigned keycode, uint32_t character, uint16_t modifiers)
{
	(void)character;
	(void)modifiers;
	input.QueueKey(down, keycode);
}

void UpdateOptions()
{
	bool updated = false;
	if(environ_cb && environ_cb(RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE, &updated) && updated)
		xRetro::ApplyCoreOptions(GetVariable, false);
}

void SendPicture()
{
	eHandler* h = Handler();
	const uint8_t* picture = h->VideoData();
	if(!picture)
		return;
	if(const uint32_t* overlay = h->OverlayData())
	{
		const xPlatform::eOverlayRows rows = h->OverlayRows();
		xHost::BlendPicture(picture, overlay, frame_pixels, FRAME_PITCH, rows.first, rows.end);
	}
	else
		xHost::ConvertPicture(picture, frame_pixels, FRAME_PITCH);
	video_cb(frame_pixels, xHost::PICTURE_WIDTH, xHost::PICTURE_HEIGHT, FRAME_PITCH);
}

// The frame's mixed output, as the SDL program plays it; a frame's worth
// of silence while the machine is paused or at full speed keeps the
// frontend's audio clock going.
void SendSound()
{
	const int16_t* frames = nullptr;
	size_t count = Handler()->AudioMix(&frames);
	if(count == 0)
	{
		frames = silence;
		count = SILENT_FRAMES;
	}
	for(size_t done = 0; done < count;)
	{
		const size_t taken = audio_batch_cb(frames + 2 * done, count - done);
		if(taken == 0)
			break;
		done += taken;
	}
}

}//namespace

RETRO_API unsigned retro_api_version()
{
	return RETRO_API_VERSION;
}

RETRO_API void retro_set_environment(retro_environment_t cb)
{
	environ_cb = cb;
	bool no_game = true;
	cb(RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME, &no_game);
	cb(RETRO_ENVIRONMENT_SET_VARIABLES, const_cast<retro_variable*>(xRetro::CoreOptionTable()));
	retro_log_callback logging;
	if(cb(RETRO_ENVIRONMENT_GET_LOG_INTERFACE, &logging))
		log_cb = logging.log;
}

RETRO_API void retro_set_video_refresh(retro_video_refresh_t cb) { video_cb = cb; }
RETRO_API void retro_set_audio_sample(retro_audio_sample_t cb) { (void)cb; }
RETRO_API void retro_set_audio_sample_batch(retro_audio_sample_batch_t cb) { audio_batch_cb = cb; }
RETRO_API void retro_set_input_poll(retro_input_poll_t cb) { input_poll_cb = cb; }
RETRO_API void retro_set_input_state(retro_input_state_t cb) { input_state_cb = cb; }

RETRO_API void retro_get_system_info(retro_system_info* info)
{
	memset(info, 0, sizeof(*info));
	info->library_name = "Vantor";
	info->library_version = "1.0";
	info->valid_extensions = "sna|z80|trd|scl|tap|csw|tzx|zip";
	// The handler reads the file (and walks a zip) itself.
	info->need_fullpath = true;
	info->block_extract = true;
}

RETRO_API void retro_get_system_av_info(retro_system_av_info* info)
{
	memset(info, 0, sizeof(*info));
	info->geometry.base_width = xHost::PICTURE_WIDTH;
	info->geometry.base_height = xHost::PICTURE_HEIGHT;
	info->geometry.max_width = xHost::PICTURE_WIDTH;
	info->geometry.max_height = xHost::PICTURE_HEIGHT;
	info->geometry.aspect_ratio = 4.0f / 3.0f;
	info->timing.fps = double(CPU_CLOCK) / FRAME_T_STATES;
	info->timing.sample_rate = AUDIO_RATE;
}

RETRO_API void retro_init()
{
	const char* system_dir = nullptr;
	if(environ_cb && environ_cb(RETRO_ENVIRONMENT_GET_SYSTEM_DIRECTORY, &system_dir) && system_dir)
		SetUserRomDir(system_dir);
	eDazuzoHandler* h = DazuzoHandler();
	eDazuzoHandler::eSession session;
	session.settings_file = false;
	session.hand_over = false;
	session.desktop = &xUi::CreateDesktop;
	h->Session(session);
	RequestQuit(false);
	SetLastFile("/");
	runs = 0;
	xUi::SetClock(RunMicroseconds);
	h->OnInit();
	// The machine starts as the frontend's options say, from a reset.
	xRetro::ApplyCoreOptions(GetVariable, true);
	h->OnAction(A_RESET);
	if(environ_cb)
	{
		retro_pixel_format format = RETRO_PIXEL_FORMAT_RGB565;
		if(!environ_cb(RETRO_ENVIRONMENT_SET_PIXEL_FORMAT, &format))
			Log(RETRO_LOG_WARN, "vantor: the frontend refuses RGB565");
		retro_keyboard_callback keyboard = { OnKeyboard };
		environ_cb(RETRO_ENVIRONMENT_SET_KEYBOARD_CALLBACK, &keyboard);
		environ_cb(RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS, const_cast<retro_input_descriptor*>(kPadNames));
	}
}

RETRO_API void retro_deinit()
{
	input.Release();
	DazuzoHandler()->OnDone();
	xUi::SetClock(nullptr);
	SetUserRomDir(nullptr);
	game_loaded = false;
}

RETRO_API void retro_set_controller_port_device(unsigned port, unsigned device)
{
	(void)port;
	(void)device;
}

RETRO_API void retro_reset()
{
	Handler()->OnAction(A_RESET);
}

RETRO_API bool retro_load_game(const retro_game_info* game)
{
	xRetro::ApplyCoreOptions(GetVariable, false);
	if(!game || !game->path)
	{
		game_loaded = true; // no game: the machine starts at its reset menu
		return true;
	}
	if(!Handler()->OnOpenFile(game->path))
	{
		Log(RETRO_LOG_ERROR, "vantor: cannot open %s", game->path);
		return false;
	}
	// Fast tape needs a tape in the deck: now there may be one.
	xRetro::ApplyCoreOptions(GetVariable, false);
	game_loaded = true;
	return true;
}

RETRO_API bool retro_load_game_special(unsigned type, const retro_game_info* info, size_t count)
{
	(void)type;
	(void)info;
	(void)count;
	return false;
}

RETRO_API void retro_unload_game()
{
	input.Release();
	// What programs wrote to disks goes back to the image files, as when the
	// SDL program quits or another disk goes in.
	WriteBackDisks();
	game_loaded = false;
}

RETRO_API void retro_run()
{
	UpdateOptions();
	if(input_poll_cb)
		input_poll_cb();
	input.PollPad(PadPressed);
	input.SendKeys();
	// START with SELECT: the frontend closes the core.
	if(QuitRequested())
	{
		RequestQuit(false);
		if(environ_cb)
			environ_cb(RETRO_ENVIRONMENT_SHUTDOWN, nullptr);
	}
	eHandler* h = Handler();
	h->OnLoop();
	for(int extra = 1; extra < FULL_SPEED_FRAMES && h->IsFullSpeed(); ++extra)
		h->OnLoop();
	++runs;
	SendPicture();
	SendSound();
}

RETRO_API unsigned retro_get_region()
{
	return RETRO_REGION_PAL;
}

// Save states are the machine's full state: bit for bit where it was, in a
// size that stays the same while the memory size does.
RETRO_API size_t retro_serialize_size()
{
	const eDazuzo* machine = DazuzoHandler()->Machine();
	return machine ? machine->StateSize() : 0;
}

RETRO_API bool retro_serialize(void* data, size_t size)
{
	const eDazuzo* machine = DazuzoHandler()->Machine();
	// A buffer too small is refused before anything is written into it.
	return machine && data && size >= machine->StateSize() && machine->SaveState(data, size);
}

RETRO_API bool retro_unserialize(const void* data, size_t size)
{
	eDazuzo* machine = DazuzoHandler()->Machine();
	if(!machine || !data || !machine->LoadState(data, size))
	{
		Log(RETRO_LOG_ERROR, "vantor: the save state does not fit this machine");
		return false;
	}
	return true;
}

RETRO_API void retro_cheat_reset() {}

RETRO_API void retro_cheat_set(unsigned index, bool enabled, const char* code)
{
	(void)index;
	(void)enabled;
	(void)code;
}

RETRO_API void* retro_get_memory_data(unsigned id)
{
	(void)id;
	return nullptr;
}

RETRO_API size_t retro_get_memory_size(unsigned id)
{
	(void)id;
	return 0;
}
