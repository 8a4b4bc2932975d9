// The host's options and the menu commands: joystick mode, heard sound source, volume, tape, fast tape, drive, pause, reset,
// quit and the remembered last file.
#include "platform/platform_options.h"

#include "options/option.h"
#include "platform/disk_write_back.h"
#include "platform/handler.h"
#include "platform/states_folder.h"
#include "platform/status.h"
#include "platform/tape_control.h"

#include <cstring>

namespace xPlatform
{

enum
{
	ORDER_LAST_FILE = 0,
	ORDER_JOYSTICK = 10,
	ORDER_SOUND = 20,
	ORDER_VOLUME = 30,
	ORDER_TAPE = 40,
	ORDER_AUTO_LOAD = 45,
	ORDER_FAST_TAPE = 50,
	ORDER_DRIVE = 60,
	ORDER_EJECT = 61,
	ORDER_PAUSE = 70,
	ORDER_SCREENSHOT = 78,
	ORDER_RESET = 80,
	ORDER_QUIT = 100,
};

static const size_t LAST_FILE_INITIAL = 32;

static bool IsSeparator(char c)
{
	return c == '/' || c == '\\';
}

// The options below are constructed in this order; their place in menu and
// file comes from Order() alone.

static class eOptionTape : public xOptions::eOptionInt
{
public:
	const char* Name() const override { return "tape"; }
	int Order() const override { return ORDER_TAPE; }
	const char* const* Values() const override
	{
		static const char* const values[] = { "no tape", "stopped", "playing", "at end", nullptr };
		return values;
	}
	// The deck's own state, never a remembered one: a tape runs off its end
	// or is replaced without the menu's knowing.
	const char* Value() const override { return Values()[TapeState()]; }
	void Change(bool next) override
	{
		(void)next;
		switch(Handler()->OnAction(A_TAPE_TOGGLE))
		{
		case AR_TAPE_STARTED: ShowStatus(SK_INFO, "tape playing"); break;
		case AR_TAPE_STOPPED: ShowStatus(SK_INFO, "tape stopped"); break;
		case AR_TAPE_NOT_INSERTED: ShowStatus(SK_ERROR, "no tape inserted"); break;
		default: break;
		}
		Set(TapeState());
	}
} op_tape;

static class eOptionTapeFast : public xOptions::eOptionBool
{
public:
	const char* Name() const override { return "fast tape"; }
	int Order() const override { return ORDER_FAST_TAPE; }
	void Change(bool next) override
	{
		(void)next;
		switch(Handler()->OnAction(A_TAPE_FAST_TOGGLE))
		{
		case AR_TAPE_FAST_SET: Set(true); break;
		case AR_TAPE_FAST_RESET:
		case AR_TAPE_NOT_INSERTED: Set(false); break;
		default: break;
		}
	}
} op_tape_fast;

// "all" mixes every source as the real machine does; the others hear one.
static class eOptionSound : public xOptions::eOptionInt
{
public:
	enum { ALL = 0, FIRST_SOURCE = 1 };
	eOptionSound()
	{
		stored = true;
		Set(ALL);
	}
	const char* Name() const override { return "sound"; }
	int Order() const override { return ORDER_SOUND; }
	const char* const* Values() const override
	{
		// After "all", the eAudioSource order.
		static const char* const values[] = { "all", "beeper", "ay", "tape", nullptr };
		return values;
	}
	void Change(bool next) override { Cycle(0, FIRST_SOURCE + AS_COUNT, next); }
	unsigned Heard() const
	{
		const int v = Get();
		if(v < FIRST_SOURCE || v >= FIRST_SOURCE + AS_COUNT)
			return ~0u;
		// The AY is both chips of TurboSound.
		const unsigned one = 1u << (v - FIRST_SOURCE);
		return v - FIRST_SOURCE == AS_AY ? one | 1u << MS_AY2 : one;
	}
} op_sound;

static class eOptionVolume : public xOptions::eOptionInt
{
public:
	enum { STEPS = 10, FULL = 256 };
	eOptionVolume()
	{
		stored = true;
		Set(STEPS / 2);
	}
	const char* Name() const override { return "volume"; }
	int Order() const override { return ORDER_VOLUME; }
	const char* const* Values() const override
	{
		static const char* const values[] = { "mute", "10%", "20%", "30%", "40%", "50%",
		                                      "60%", "70%", "80%", "90%", "100%", nullptr };
		return values;
	}
	void Change(bool next) override { Cycle(0, STEPS + 1, next); }
	// Steps of a tenth; 50 % is exactly half of 100 %.
	int Fraction() const
	{
		static const int fractions[STEPS + 1] = { 0, 26, 51, 77, 102, 128, 154, 179, 205, 230, FULL };
		const int v = Get();
		return v >= 0 && v <= STEPS ? fractions[v] : FULL;
	}
} op_volume;

static class eOptionAutoLoad : public xOptions::eOptionBool
{
public:
	eOptionAutoLoad()
	{
		stored = true;
		in_menu = false;
		in_settings_page = true;
		Set(true);
	}
	const char* Name() const override { return "auto-load"; }
	int Order() const override { return ORDER_AUTO_LOAD; }
} op_auto_load;

// Pause holds one request on the handler while on. The request is tracked
// apart from the shown value: a value read from a hand-edited settings file
// holds none, and switching it off must not release one it never made.
static class eOptionPause : public xOptions::eOptionBool
{
public:
	eOptionPause() : requested(false) {}
	const char* Name() const override { return "pause"; }
	int Order() const override { return ORDER_PAUSE; }
	void Change(bool next) override
	{
		eOptionBool::Change(next);
		if(value != requested)
		{
			requested = value;
			Handler()->PauseVideo(value);
			ShowStatus(SK_INFO, value ? "paused" : "running");
		}
	}

private:
	bool requested;
} op_pause;

static class eOptionJoy : public xOptions::eOptionInt
{
public:
	eOptionJoy() { stored = true; }
	const char* Name() const override { return "joystick"; }
	int Order() const override { return ORDER_JOYSTICK; }
	const char* const* Values() const override
	{
		static const char* const values[] = { "kempston", "cursor", "qaop", "sinclair2", nullptr };
		return values;
	}
	void Change(bool next) override { Cycle(0, 4, next); }
} op_joy;

static class eOptionDrive : public xOptions::eOptionInt
{
public:
	const char* Name() const override { return "drive"; }
	int Order() const override { return ORDER_DRIVE; }
	const char* const* Values() const override
	{
		static const char* const values[] = { "A", "B", "C", "D", nullptr };
		return values;
	}
	void Change(bool next) override { Cycle(0, 4, next); }
} op_drive;

static class eOptionScreenshot : public xOptions::eOptionB
{
public:
	const char* Name() const override { return "screenshot"; }
	int Order() const override { return ORDER_SCREENSHOT; }
	void Change(bool next) override
	{
		(void)next;
		SaveScreenshot();
	}
} op_screenshot;

// Takes the disk out of the selected drive, its changes written back first.
static class eOptionEject : public xOptions::eOptionB
{
public:
	const char* Name() const override { return "eject"; }
	int Order() const override { return ORDER_EJECT; }
	void Change(bool next) override
	{
		(void)next;
		EjectDisk(SelectedDrive());
	}
} op_eject;

static class eOptionReset : public xOptions::eOptionB
{
public:
	const char* Name() const override { return "reset"; }
	int Order() const override { return ORDER_RESET; }
	void Change(bool next) override
	{
		(void)next;
		Handler()->OnAction(A_RESET);
	}
} op_reset;

// A flag the host polls; no value is shown in the menu.
static class eOptionQuit : public xOptions::eOptionBool
{
public:
	const char* Name() const override { return "quit"; }
	int Order() const override { return ORDER_QUIT; }
	const char* const* Values() const override { return nullptr; }
} op_quit;

static class eOptionLastFile : public xOptions::eOptionString
{
public:
	eOptionLastFile() : eOptionString(LAST_FILE_INITIAL)
	{
		in_menu = false;
		stored = true;
	}
	const char* Name() const override { return "last file"; }
	int Order() const override { return ORDER_LAST_FILE; }
} op_last_file;

int JoystickKeyFlag()
{
	switch(op_joy.Get())
	{
	case 0: return KF_KEMPSTON;
	case 1: return KF_CURSOR;
	case 2: return KF_QAOP;
	case 3: return KF_SINCLAIR2;
	default: return KF_QAOP;
	}
}

int SelectedDrive()
{
	return op_drive;
}

unsigned HeardSources()
{
	return op_sound.Heard();
}

int VolumeFraction()
{
	return op_volume.Fraction();
}

bool AutoLoadSelected()
{
	return op_auto_load;
}

bool QuitRequested()
{
	return op_quit;
}

void RequestQuit(bool on)
{
	op_quit.Set(on);
}

const char* LastFile()
{
	return op_last_file.Value();
}

void SetLastFile(const char* path)
{
	op_last_file.SetValue(path);
}

const char* LastFileDir()
{
	static char dir[xOptions::PATH_BUFFER];
	const char* last = LastFile();
	size_t len = strlen(last);
	size_t end = len;
	while(end && !IsSeparator(last[end - 1]))
		--end;
	if(end)
		len = end;
	// A directory too long for the buffer gives way to its deepest ancestor that fits.
	if(len >= sizeof(dir))
	{
		len = sizeof(dir) - 1;
		while(len && !IsSeparator(last[len - 1]))
			--len;
	}
	memcpy(dir, last, len);
	dir[len] = '\0';
	return dir;
}


}//namespace xPlatform
