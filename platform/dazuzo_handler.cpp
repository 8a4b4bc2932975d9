// The emulator handler: machine and desktop lifetime, keys, actions, picture
// and sound sources.
#include "platform/dazuzo_handler.h"

#include "core/kempston.h"
#include "core/keyboard.h"
#include "core/ula.h"
#include "machine/dazuzo.h"
#include "options/option.h"
#include "platform/disk_write_back.h"
#include "platform/file_type.h"
#include "platform/machine_options.h"
#include "platform/platform_options.h"
#include "platform/status.h"
#include "sound/ay.h"
#include "sound/beeper.h"
#include "sound/covox.h"
#include "tape/tape.h"
#include "z80/z80.h"

#include <unistd.h>

namespace xPlatform
{

// The console's menu program takes the console back when we quit.
static const char CONSOLE_MENU_DIR[] = "/usr/gp2x";
static const char CONSOLE_MENU[] = "/usr/gp2x/gp2xmenu";

// The level of each source in the mix, in eAudioSource then eMixSource
// order (256 = 1.0). The loudest a one-chip program gets, the AY's three
// channels at full volume in mono (32766) with the speaker and MIC on
// (9192), makes 41958: at 199/256 that is 32615, inside 16 bits. The tape
// plays at the speaker's level; the second AY at the first's, the two
// chips summed as on the TurboSound board (the rare tune that drives both
// at full volume in mono meets the mixer's saturation); the Covox at full
// scale is one AY channel at full volume.
static const int MIX_GAINS[MS_COUNT] = { 199, 199, 199, 199, 199 };

eDazuzoHandler::eDazuzoHandler()
	: dazuzo(nullptr), desktop(nullptr), pause_counter(0), sound_sources(), turbo(false), settings_save_failed(false)
{
}

eDazuzoHandler::~eDazuzoHandler()
{
	delete desktop;
	delete dazuzo;
}

void eDazuzoHandler::OnInit()
{
	delete desktop;
	desktop = nullptr;
	delete dazuzo;
	dazuzo = new eDazuzo;
	rewind.Clear();
	keys.Clear();
	turbo = false;
	if(session.desktop)
		desktop = session.desktop();
	sound_sources[AS_BEEPER] = dazuzo->Get<eBeeper>();
	sound_sources[AS_AY] = dazuzo->Get<eAY>();
	sound_sources[AS_TAPE] = dazuzo->Get<eTape>();
	mixer.Clear();
	for(int i = 0; i < AS_COUNT; ++i)
		mixer.Add(sound_sources[i], MIX_GAINS[i]);
	mixer.Add(dazuzo->SecondAY(), MIX_GAINS[MS_AY2]);
	mixer.Add(dazuzo->Get<eCovox>(), MIX_GAINS[MS_COVOX]);
	if(session.settings_file)
		LoadSettings();
	else
		xOptions::SortOptions();
	// The machine was built in 128K mode: start it in the 48K ROM when asked.
	if(Mode48kSelected())
		dazuzo->Reset();
}

// A settings file that cannot be read, or that will not take the changes the
// player is about to make, is told at once rather than discovered later.
void eDazuzoHandler::LoadSettings()
{
	if(xOptions::LoadOptions() || !*xOptions::SettingsProblem())
	{
		if(xOptions::SettingsSavable())
			return;
	}
	ShowStatus(SK_ERROR, "%s", xOptions::SettingsProblem());
}

void eDazuzoHandler::OnDone()
{
	settings_save_failed = false;
	if(session.settings_file && !xOptions::SaveOptions())
	{
		settings_save_failed = true;
		ShowStatus(SK_ERROR, "%s", xOptions::SettingsProblem());
	}
	// What programs wrote to disks goes to the image files before the machine does.
	WriteBackDisks();
	for(eDeviceSound*& s : sound_sources)
		s = nullptr;
	mixer.Clear();
	delete dazuzo;
	dazuzo = nullptr;
	delete desktop;
	desktop = nullptr;
	if(!session.hand_over)
		return;
	// Only returns when the menu program cannot be started: the host then exits.
	if(chdir(CONSOLE_MENU_DIR) == 0)
		execl(CONSOLE_MENU, CONSOLE_MENU, static_cast<char*>(nullptr));
}

bool eDazuzoHandler::MachinePaused() const
{
	if(desktop && desktop->PausesMachine())
		return true;
	return pause_counter != 0 && !IsFullSpeed();
}

void eDazuzoHandler::OnLoop()
{
	// Rewinding takes the machine's frame; the frames it runs are kept for it.
	if(dazuzo && !rewind.Loop(*dazuzo) && !MachinePaused())
	{
		const qword start = dazuzo->T();
		dazuzo->Update();
		rewind.Frame(*dazuzo);
		keys.FrameDone(&ToMachine, this);
		eTape* tape = dazuzo->Get<eTape>();
		// Typed in full: a tape the loader does not start by itself is started.
		if(auto_load.Frame(*dazuzo, tape->LastRead() >= start, &Typed, this) && !tape->AutoStart() &&
		   tape->IsInserted() && !tape->IsStarted())
			tape->StartTape();
	}
	if(desktop)
		desktop->Update();
}

// The joysticks that the 128K editor and many games read from the keyboard.
static char JoystickKey(char key, int mode, bool pressed, bool* caps)
{
	struct eMap { char from, cursor, qaop, sinclair2; };
	static const eMap maps[] = {
		{ 'u', '7', 'Q', '9' },
		{ 'd', '6', 'A', '8' },
		{ 'l', '5', 'O', '6' },
		{ 'r', '8', 'P', '7' },
		{ 'f', '0', ' ', '0' },
	};
	for(const eMap& m : maps)
	{
		if(m.from != key)
			continue;
		if(mode & KF_CURSOR)
		{
			// Cursor keys are CAPS SHIFT with 5-8; fire is a plain 0.
			*caps = m.from != 'f' && pressed;
			return m.cursor;
		}
		if(mode & KF_QAOP)
			return m.qaop;
		if(mode & KF_SINCLAIR2)
			return m.sinclair2;
		return key;
	}
	return key;
}

void eDazuzoHandler::OnKey(char key, int flags)
{
	if(!(flags & KF_FROM_UI) && desktop)
	{
		desktop->OnKey(key, flags);
		if(desktop->DialogOpen() && !(flags & KF_HELD_IN_MACHINE))
			return;
	}
	if(dazuzo)
		keys.Offer(key, flags, &ToMachine, this);
}

// Keys the program types for the player go the way of every other key.
void eDazuzoHandler::Typed(void* handler, char key, int flags)
{
	eDazuzoHandler* h = static_cast<eDazuzoHandler*>(handler);
	h->keys.Offer(key, flags, &ToMachine, h);
}

void eDazuzoHandler::StartOpened()
{
	const eOpenedKind kind = opened_kind;
	opened_kind = OPENED_OTHER;
	if(!dazuzo || !AutoLoadSelected() || kind == OPENED_OTHER)
		return;
	dazuzo->Reset();
	keys.Clear();
	rewind.Clear();
	auto_load.Begin(kind == OPENED_TAPE ? eAutoLoad::TAPE : eAutoLoad::DISK, dazuzo->Mode48k());
}

void eDazuzoHandler::ToMachine(void* handler, char key, int flags)
{
	eDazuzo* dazuzo = static_cast<eDazuzoHandler*>(handler)->dazuzo;
	const bool pressed = flags & KF_PRESSED;
	if(flags & KF_KEMPSTON)
		dazuzo->Get<eKempstonJoy>()->OnKey(key, pressed);
	bool caps = flags & KF_CAPS_SHIFT;
	if(!(flags & KF_KEMPSTON))
		key = JoystickKey(key, flags & KF_JOYSTICK_MODES, pressed, &caps);
	dazuzo->Get<eKeyboard>()->OnKey(key, pressed, caps, flags & KF_SYMBOL_SHIFT);
}

void eDazuzoHandler::OnMouse(int action, uint8_t a, uint8_t b)
{
	if(!dazuzo)
		return;
	eKempstonMouse* mouse = dazuzo->Get<eKempstonMouse>();
	switch(action)
	{
	case MA_MOVE:
		// The arguments are 8-bit two's-complement steps.
		mouse->Move(int8_t(a), int8_t(b));
		break;
	case MA_BUTTON:
		mouse->Button(a, b != 0);
		break;
	default:
		break;
	}
}

int eDazuzoHandler::OnAction(int action)
{
	if(!dazuzo)
		return AR_ERROR;
	eTape* tape = dazuzo->Get<eTape>();
	switch(action)
	{
	case A_RESET:
		auto_load.Cancel();
		dazuzo->Reset();
		return AR_OK;
	case A_TAPE_TOGGLE:
		if(!tape->IsInserted())
			return AR_TAPE_NOT_INSERTED;
		if(tape->IsStarted())
			tape->StopTape();
		else
			tape->StartTape();
		return tape->IsStarted() ? AR_TAPE_STARTED : AR_TAPE_STOPPED;
	case A_TAPE_FAST_TOGGLE:
		if(!tape->IsInserted())
			return AR_TAPE_NOT_INSERTED;
		tape->Fast(!tape->Fast());
		return tape->Fast() ? AR_TAPE_FAST_SET : AR_TAPE_FAST_RESET;
	case A_REWIND_HOLD:
		rewind.Hold();
		return AR_OK;
	case A_REWIND_RELEASE:
		return rewind.Release() ? AR_REWOUND : AR_OK;
	case A_REWIND_SECOND:
		return rewind.StepSecond(*dazuzo) ? AR_OK : AR_NOTHING_TO_REWIND;
	case A_TURBO_ON:
	case A_TURBO_OFF:
		turbo = action == A_TURBO_ON;
		return AR_OK;
	default:
		return AR_ERROR;
	}
}

const uint8_t* eDazuzoHandler::VideoData() const
{
	return dazuzo ? dazuzo->Get<eUla>()->Screen() : nullptr;
}

const uint8_t* eDazuzoHandler::VideoRowsDrawn() const
{
	return dazuzo ? dazuzo->Get<eUla>()->DrawnRows() : nullptr;
}

const uint8_t* eDazuzoHandler::OverlayRowsChanged() const
{
	return desktop ? desktop->ChangedRows() : nullptr;
}

void eDazuzoHandler::VideoRowsShown()
{
	if(dazuzo)
		dazuzo->Get<eUla>()->ForgetDrawnRows();
	if(desktop)
		desktop->ForgetChangedRows();
}

const uint32_t* eDazuzoHandler::OverlayData() const
{
	return desktop && desktop->OverlayShown() ? desktop->Overlay() : nullptr;
}

eOverlayRows eDazuzoHandler::OverlayRows() const
{
	return desktop ? desktop->UsedRows() : eOverlayRows{0, 0};
}

bool eDazuzoHandler::IsFullSpeed() const
{
	return dazuzo && (turbo || dazuzo->CPU()->StepHook());
}

int eDazuzoHandler::AudioSourceCount() const
{
	return IsFullSpeed() ? 0 : AS_COUNT;
}

eDeviceSound* eDazuzoHandler::Source(int source) const
{
	if(!dazuzo || source < 0 || source >= AS_COUNT)
		return nullptr;
	return sound_sources[source];
}

const void* eDazuzoHandler::AudioBuffer(int source)
{
	eDeviceSound* s = Source(source);
	return s ? s->SampleBuffer() : nullptr;
}

size_t eDazuzoHandler::AudioReadyCount(int source)
{
	eDeviceSound* s = Source(source);
	return s ? s->ReadyBytes() : 0;
}

void eDazuzoHandler::AudioConsume(int source, size_t bytes)
{
	(void)bytes;
	if(eDeviceSound* s = Source(source))
		s->ConsumeSamples();
}

size_t eDazuzoHandler::AudioMix(const int16_t** frames)
{
	*frames = mixer.Output();
	if(!dazuzo)
		return 0;
	if(IsFullSpeed())
	{
		mixer.Drain();
		return 0;
	}
	mixer.Volume(VolumeFraction());
	const size_t n = mixer.Mix(HeardSources());
	mixer.Consume();
	return n;
}

}//namespace xPlatform
