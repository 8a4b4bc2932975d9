// The SDL program: entry point and main loop of the console build.
//
// One pass per host frame, every 20480 us of the host's clock (the machine's
// own frame rate, 48.83 a second), with a sleep until the next is due: input
// events become handler key events, the handler runs a frame (none while the
// menu or the browser stands it still), the picture (with the user interface
// blended in while a dialog or message shows) goes to the display once and
// the mixed sound to the audio ring. The amount of sound queued steers the
// pace a little so the output never runs dry nor falls behind (see
// frame_pacer.h). At full speed (fast tape, turbo) frames run back to back,
// silent, and the picture is shown once per host frame's time. The console's
// buttons arrive as joystick 0; on a desktop, PC keys stand in for them and
// type the Spectrum keys. A file named on the command line (vantor FILE) is
// opened at start.
#include "host/audio_pump.h"
#include "host/frame_pacer.h"
#include "host/kept_frame.h"
#include "host/program_script.h"
#include "host/pc_keys.h"
#include "host/picture.h"
#include "host/present_gate.h"
#include "host/window.h"

#include "options/option.h"
#include "platform/console_buttons.h"
#include "platform/dazuzo_handler.h"
#include "platform/handler.h"
#include "platform/key_help.h"
#include "platform/platform_options.h"
#include "platform/status.h"
#include "ui/desktop_link.h"

#include "SDL.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/resource.h>
#include <sys/stat.h>

namespace
{

using namespace xPlatform;
using namespace xHost;

enum
{
	DISPLAY_BITS = 16,
	AUDIO_RATE = 44100,
	AUDIO_CHANNELS = 2,
	// Per callback: 2048 frames (46 ms), so a real-time sound server stays
	// fed while a busy host keeps the callback's thread waiting; the pacer
	// keeps one and a half of them queued besides.
	AUDIO_SAMPLES = 2048,
	EXIT_FAILED = -1,
	EXIT_USAGE = 2,
	CAPTION_BUFFER = 256,
};

int64_t NowUs()
{
	timespec ts;
	clock_gettime(CLOCK_MONOTONIC, &ts);
	return int64_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

void SleepUs(int64_t us)
{
	timespec ts;
	ts.tv_sec = time_t(us / 1000000);
	ts.tv_nsec = long(us % 1000000) * 1000;
	nanosleep(&ts, nullptr);
}

double CpuSeconds()
{
	rusage u;
	getrusage(RUSAGE_SELF, &u);
	return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

const char kSettingsFile[] = "vantor.xml";
const char kNoDisplay[] = "no display found: start it in a graphical desktop session (X11 or Wayland)";
const char kSilentAudio[] = "dummy";
// SDL falls back to these when no display answers; they show nothing, so
// only a user who names one in SDL_VIDEODRIVER gets them.
const char* const kInvisibleVideo[] = { "offscreen", "dummy" };

bool RealDisplay()
{
	if(getenv("SDL_VIDEODRIVER"))
		return true;
	char name[64];
	if(!SDL_VideoDriverName(name, sizeof(name)))
		return true;
	for(const char* v : kInvisibleVideo)
	{
		if(strcmp(name, v) == 0)
			return false;
	}
	return true;
}

// A termination signal ends the loop like closing the window does, so the
// settings are saved. Installed before SDL starts, which then leaves it be.
volatile sig_atomic_t signalled = 0;

extern "C" void OnSignal(int)
{
	signalled = 1;
}

void CatchTermination()
{
	struct sigaction action;
	memset(&action, 0, sizeof(action));
	action.sa_handler = OnSignal;
	sigemptyset(&action.sa_mask);
	sigaction(SIGTERM, &action, nullptr);
	sigaction(SIGINT, &action, nullptr);
	sigaction(SIGHUP, &action, nullptr);
}

bool FileExists(const char* path)
{
	struct stat st;
	return path && stat(path, &st) == 0;
}

class eSdlHost
{
public:
	eSdlHost(eHandler& h, const eProgramScript& s) : handler(h), script(s) {}
	int Run();

private:
	bool Open();
	void Close();
	void OnEvent(const SDL_Event& event);
	void OnButton(int button, bool pressed);
	void ScriptedKeys();
	void UpdateVideo();
	uint32_t UpdateAudio();
	uint32_t Queued();
	void Report(int64_t start, double cpu_start) const;
	void ShowKeyHelp(bool first_run);
	void OpenStartFile(const char* file);
	static void AudioCallback(void* userdata, Uint8* stream, int len);

	eHandler& handler;
	bool sdl_ready = false;
	bool audio_open = false;
	eWindow window;
	SDL_Surface* frame = nullptr;
	eKeptFrame kept;           // what of the frame needs converting again
	SDL_Joystick* joystick = nullptr;
	eAudioRing* ring = nullptr;
	const eProgramScript& script;
	eFramePacer pacer;
	int ticks = 0;           // host frames passed
	int machine_frames = 0;  // frames the machine ran
	eButtonState buttons;
	ePcKeyboard pc_keys;
	ePresentGate present;
	// Shared with the audio callback.
	std::atomic<bool> sound_flowing{ false };
	std::atomic<int> underruns{ 0 };
	bool quit = false;
};

int eSdlHost::Run()
{
	SetLastFile("/");
	const bool first_run = !FileExists(xOptions::ProfilePath(kSettingsFile));
	handler.OnInit();
	if(!Open())
	{
		Close();
		return EXIT_FAILED;
	}
	if(!joystick)
		ShowKeyHelp(first_run);
	OpenStartFile(script.open.empty() ? nullptr : script.open.c_str());
	const int64_t start = NowUs();
	const double cpu_start = CpuSeconds();
	int64_t next_picture = start;
	bool sound_playing = false;
	for(;;)
	{
		SDL_Event event;
		while(SDL_PollEvent(&event))
			OnEvent(event);
		if(QuitRequested() || quit || signalled || (script.quit_after >= 0 && ticks >= script.quit_after))
			break;
		const int64_t now = NowUs();
		if(handler.IsFullSpeed() && !handler.MachinePaused())
		{
			// Back to back and silent; the picture once per host frame.
			handler.OnLoop();
			++machine_frames;
			UpdateAudio();
			if(now >= next_picture)
			{
				UpdateVideo();
				next_picture = now + eFramePacer::FRAME_US;
				++ticks;
				ScriptedKeys();
			}
			pacer.Restart(now);
			sound_playing = false;
			sound_flowing.store(false, std::memory_order_relaxed);
			continue;
		}
		const int64_t wait = pacer.Wait(now, Queued(), sound_playing);
		if(wait > 0)
		{
			SleepUs(wait);
			continue;
		}
		if(!handler.MachinePaused())
			++machine_frames;
		handler.OnLoop();
		sound_playing = UpdateAudio() != 0;
		sound_flowing.store(sound_playing, std::memory_order_relaxed);
		UpdateVideo();
		pacer.Ran(now, Queued(), sound_playing);
		++ticks;
		ScriptedKeys();
	}
	if(script.report)
		Report(start, cpu_start);
	Close();
	return 0;
}

// The keys of the command line, at the host frame they name.
void eSdlHost::ScriptedKeys()
{
	for(const xTools::eScriptKey& k : script.keys)
	{
		const bool press = ticks == k.frame;
		const bool release = ticks == k.frame + k.duration;
		if(!press && !release)
			continue;
		if(k.key.kind == xTools::eKeyName::BUTTON)
			OnButton(k.key.button, press);
		else
			handler.OnKey(k.key.code, KF_FROM_UI | (press ? KF_PRESSED : 0));
	}
}

void eSdlHost::Report(int64_t start, double cpu_start) const
{
	const double seconds = double(NowUs() - start) * 1e-6;
	const double cpu = CpuSeconds() - cpu_start;
	const double emulated = machine_frames * (eFramePacer::FRAME_US * 1e-6);
	printf("machine frames: %d host frames: %d seconds: %.3f frames/s: %.2f cpu seconds: %.3f "
	       "cpu per emulated second: %.1f%% output underruns: %d\n", machine_frames, ticks, seconds,
	       seconds > 0 ? machine_frames / seconds : 0.0, cpu, emulated > 0 ? 100.0 * cpu / emulated : 0.0,
	       underruns.load());
	fflush(stdout);
}

bool eSdlHost::Open()
{
	// Video first and alone, so a missing display is told apart from the rest.
	if(SDL_Init(SDL_INIT_VIDEO) < 0)
	{
		fprintf(stderr, "vantor: %s (%s)\n", kNoDisplay, SDL_GetError());
		return false;
	}
	sdl_ready = true;
	if(!RealDisplay())
	{
		fprintf(stderr, "vantor: %s\n", kNoDisplay);
		return false;
	}
	if(SDL_InitSubSystem(SDL_INIT_AUDIO | SDL_INIT_JOYSTICK) < 0)
	{
		fprintf(stderr, "vantor: cannot start SDL audio and joystick support (%s)\n", SDL_GetError());
		return false;
	}
	SDL_ShowCursor(SDL_DISABLE);
	SDL_WM_SetCaption(handler.WindowCaption(), nullptr);

	if(!window.Open())
	{
		fprintf(stderr, "vantor: %s (%s)\n", kNoDisplay, SDL_GetError());
		return false;
	}
	const SDL_PixelFormat* f = window.Display()->format;
	frame = SDL_CreateRGBSurface(SDL_SWSURFACE, PICTURE_WIDTH, PICTURE_HEIGHT, DISPLAY_BITS,
			f->Rmask, f->Gmask, f->Bmask, f->Amask);
	if(!frame)
	{
		fprintf(stderr, "vantor: cannot create the frame surface (%s)\n", SDL_GetError());
		return false;
	}
	SDL_ShowCursor(SDL_DISABLE);

	SDL_AudioSpec want;
	memset(&want, 0, sizeof(want));
	want.freq = AUDIO_RATE;
	want.format = AUDIO_S16LSB;
	want.channels = AUDIO_CHANNELS;
	want.samples = AUDIO_SAMPLES;
	want.callback = AudioCallback;
	want.userdata = this;
	// No obtained spec: SDL converts to whatever the device plays.
	if(SDL_OpenAudio(&want, nullptr) < 0)
	{
		// A machine without a sound device still runs, paced by SDL's
		// silent output, which consumes samples in real time.
		fprintf(stderr, "vantor: no audio output (%s); running without sound\n", SDL_GetError());
		SDL_AudioQuit();
		if(SDL_AudioInit(kSilentAudio) < 0 || SDL_OpenAudio(&want, nullptr) < 0)
		{
			fprintf(stderr, "vantor: cannot open the audio output (%s)\n", SDL_GetError());
			return false;
		}
	}
	audio_open = true;
	ring = new eAudioRing;
	SDL_PauseAudio(0);

	if(SDL_NumJoysticks() > 0)
	{
		joystick = SDL_JoystickOpen(0);
		if(!joystick)
		{
			fprintf(stderr, "vantor: cannot open joystick 0 (%s)\n", SDL_GetError());
			return false;
		}
	}
	return true;
}

void eSdlHost::Close()
{
	if(audio_open)
	{
		SDL_PauseAudio(1);
		// A callback may be running right now: take the ring away under the
		// lock the callback holds, then free it.
		SDL_LockAudio();
		eAudioRing* r = ring;
		ring = nullptr;
		SDL_UnlockAudio();
		delete r;
	}
	if(frame)
		SDL_FreeSurface(frame);
	frame = nullptr;
	// The display surface belongs to SDL; SDL_Quit releases it.
	if(joystick)
		SDL_JoystickClose(joystick);
	joystick = nullptr;
	if(sdl_ready)
		SDL_Quit();
	sdl_ready = false;
	// The window is gone by now: a failure of the last save is told on the
	// terminal instead.
	const unsigned serial = LastStatus().serial;
	handler.OnDone();
	const eStatus& status = LastStatus();
	if(status.serial != serial && status.kind == SK_ERROR)
		fprintf(stderr, "vantor: %s\n", status.text);
}

void eSdlHost::OnEvent(const SDL_Event& event)
{
	switch(event.type)
	{
	case SDL_JOYBUTTONDOWN:
	case SDL_JOYBUTTONUP:
		OnButton(event.jbutton.button, event.type == SDL_JOYBUTTONDOWN);
		break;
	case SDL_KEYDOWN:
	case SDL_KEYUP:
		if(event.type == SDL_KEYDOWN && window.OnKey(event.key.keysym.sym))
		{
			present.Force();
			break;
		}
		{
			const bool dialog_open = handler.DialogOpen();
			const ePcKeyEvent key = pc_keys.OnKey(event.key.keysym.sym, event.type == SDL_KEYDOWN, dialog_open);
			if(key.turbo)
				handler.OnAction(key.turbo > 0 ? A_TURBO_ON : A_TURBO_OFF);
			else if(key.button >= 0)
				OnButton(key.button, key.pressed);
			else if(key.key)
				handler.OnKey(key.key, key.flags);
		}
		break;
	case SDL_VIDEOEXPOSE:
	case SDL_ACTIVEEVENT:
		present.Force();
		break;
	case SDL_QUIT:
		quit = true;
		break;
	default: // joystick axes, mouse, window events: the console has none of them
		break;
	}
}

void eSdlHost::OnButton(int button, bool pressed)
{
	const eButtonEvent ev = xPlatform::OnButton(buttons, button, pressed, JoystickKeyFlag(), handler.DialogOpen());
	SendButtonEvent(handler, ev, pressed);
}

void eSdlHost::UpdateVideo()
{
	const uint8_t* picture = handler.VideoData();
	const uint32_t* overlay = handler.OverlayData();
	if(!present.Due(picture, overlay != nullptr))
		return;
	if(SDL_LockSurface(frame) == 0)
	{
		// Rows where neither the picture nor the overlay changed are in the frame already.
		const uint8_t* rows = kept.RowsToConvert(handler, overlay != nullptr);
		if(overlay)
		{
			const eOverlayRows used = handler.OverlayRows();
			BlendPicture(picture, overlay, frame->pixels, frame->pitch, used.first, used.end, rows);
		}
		else
			ConvertPicture(picture, frame->pixels, frame->pitch, rows);
		handler.VideoRowsShown();
		SDL_UnlockSurface(frame);
	}
	window.Present(frame);
}

// The bytes of sound the frame left: 0 when it ran none or at full speed.
uint32_t eSdlHost::UpdateAudio()
{
	SDL_LockAudio();
	const uint32_t bytes = PumpAudio(handler, *ring);
	SDL_UnlockAudio();
	return bytes;
}

// Stereo frames waiting for the output.
uint32_t eSdlHost::Queued()
{
	SDL_LockAudio();
	const uint32_t frames = ring->Waiting() / eAudioRing::FRAME_BYTES;
	SDL_UnlockAudio();
	return frames;
}

void eSdlHost::AudioCallback(void* userdata, Uint8* stream, int len)
{
	eSdlHost* host = static_cast<eSdlHost*>(userdata);
	if(len <= 0)
		return;
	if(host->ring && host->ring->Play(stream, uint32_t(len)))
		return;
	// Short: what there is, then silence. While the machine makes sound
	// that is a gap in it, counted for the report.
	uint32_t have = 0;
	if(host->ring)
	{
		have = host->ring->Waiting();
		host->ring->Play(stream, have);
	}
	memset(stream + have, 0, size_t(len) - have);
	if(host->sound_flowing.load(std::memory_order_relaxed))
		host->underruns.fetch_add(1, std::memory_order_relaxed);
}

// A file named on the command line, opened as if chosen in the browser.
void eSdlHost::OpenStartFile(const char* file)
{
	if(!file)
		return;
	// A full path, so the browser later opens in the file's directory.
	char* full = realpath(file, nullptr);
	const char* path = full ? full : file;
	const char* base = strrchr(path, '/') ? strrchr(path, '/') + 1 : path;
	if(handler.OnOpenFile(path))
		ShowStatus(SK_INFO, "opened %s", base);
	else
	{
		ShowStatus(SK_ERROR, "cannot open %s", base);
		fprintf(stderr, "vantor: cannot open %s\n", file);
	}
	free(full);
}

void eSdlHost::ShowKeyHelp(bool first_run)
{
	// A desktop has no console buttons: say which PC keys stand in for them,
	// in the caption and on the help page.
	SetHostKeyHelp(pc_key_help);
	static char caption[CAPTION_BUFFER];
	snprintf(caption, sizeof(caption), "%s - %s", handler.WindowCaption(), pc_key_caption);
	SDL_WM_SetCaption(caption, nullptr);
	if(!first_run)
		return;
	printf("Vantor keys on a PC keyboard:\n");
	for(const char* const* line = pc_key_help; *line; ++line)
		printf("  %s\n", *line);
	fflush(stdout);
}

}//namespace

int main(int argc, char** argv)
{
	eProgramScript script;
	std::string error;
	if(!ParseProgramArguments(argc, argv, &script, &error))
	{
		fprintf(stderr, "vantor: %s\n%s", error.c_str(), ProgramUsage());
		return EXIT_USAGE;
	}
	if(script.help)
	{
		printf("%s", ProgramUsage());
		return 0;
	}
	CatchTermination();
	// The console program: the settings file, the hand-over to the console's
	// menu program at the end and the on-screen interface.
	eDazuzoHandler* handler = DazuzoHandler();
	eDazuzoHandler::eSession session;
	session.desktop = &xUi::CreateDesktop;
	handler->Session(session);
	eSdlHost host(*handler, script);
	return host.Run();
}
