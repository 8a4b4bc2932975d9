// The emulator behind the handler interface: owns the machine and the
// desktop, routes keys to the user interface, the joysticks or the keyboard
// matrix, performs the menu's actions and hands out picture and sound.
#pragma once

#include "platform/on_screen_ui.h"
#include "platform/handler.h"
#include "platform/auto_load.h"
#include "platform/key_queue.h"
#include "platform/rewind_control.h"
#include "sound/mixer.h"

class eDazuzo;
class eDeviceSound;

namespace xPlatform
{

class eDazuzoHandler : public eHandler
{
public:
	// How a run begins and ends. The console program keeps the defaults and
	// installs the user interface's factory; scripted front ends and tests
	// turn the settings file and the hand-over to the console's menu program
	// off. Without a factory no dialog opens.
	struct eSession
	{
		bool settings_file = true;
		bool hand_over = true;
		eOnScreenUiFactory desktop = nullptr;
	};

	eDazuzoHandler();

	void OnInit() override;
	void OnDone() override;
	void OnLoop() override;
	const char* WindowCaption() const override { return "Vantor"; }
	void OnKey(char key, int flags) override;
	void OnMouse(int action, uint8_t a, uint8_t b) override;
	bool OnOpenFile(const char* name) override;
	bool OnSaveFile(const char* name) override;
	bool IsOpenableFile(const char* name) override;
	int OnAction(int action) override;
	const uint8_t* VideoData() const override;
	const uint32_t* OverlayData() const override;
	const uint8_t* VideoRowsDrawn() const override;
	const uint8_t* OverlayRowsChanged() const override;
	void VideoRowsShown() override;
	eOverlayRows OverlayRows() const override;
	bool DialogOpen() const override { return desktop && desktop->DialogOpen(); }
	void PauseVideo(bool on) override { pause_counter += on ? 1 : -1; }
	int AudioSourceCount() const override;
	const void* AudioBuffer(int source) override;
	size_t AudioReadyCount(int source) override;
	void AudioConsume(int source, size_t bytes) override;
	size_t AudioMix(const int16_t** frames) override;
	bool IsFullSpeed() const override;
	virtual ~eDazuzoHandler();

	void Session(const eSession& s) { session = s; }
	const eSession& Session() const { return session; }
	eDazuzo* Machine() const { return dazuzo; }
	int PauseCounter() const { return pause_counter; }
	// The sources in eAudioSource order; for recording them one by one at
	// the volume heard.
	eSoundMixer& Mixer() { return mixer; }
	// The settings file of the session was due to be saved at the last
	// OnDone and could not be (the status line says why).
	bool SettingsSaveFailed() const { return settings_save_failed; }
	eRewindControl& Rewind() { return rewind; }
	// Why the last OnOpenFile failed ("not a regular file", ...).
	const char* OpenFailure() const;
	// Puts the tape or disk of a file into the machine without starting it,
	// as a state of its game needs. False when the file did not open as a
	// tape or a disk (a snapshot in it has then been loaded).
	bool InsertMedium(const char* name);

	// The machine stands still behind the menu and the browser (not behind
	// the on-screen keyboard, which types into the running program), or
	// while the "pause" option holds it.
	bool MachinePaused() const override;
	const eKeyQueue& Keys() const { return keys; }
	const eAutoLoad& AutoLoad() const { return auto_load; }

private:
	eDeviceSound* Source(int source) const;
	void LoadSettings();
	static void ToMachine(void* handler, char key, int flags);
	static void Typed(void* handler, char key, int flags);
	bool OpenFile(const char* name);
	// With auto-load: resets into what runs the file just opened.
	void StartOpened();

	eDazuzo* dazuzo;
	eOnScreenUi* desktop;
	int pause_counter;
	eDeviceSound* sound_sources[AS_COUNT];
	eSoundMixer mixer;
	eKeyQueue keys;
	eAutoLoad auto_load;
	bool turbo;
	eSession session;
	bool settings_save_failed;
	eRewindControl rewind;
};

// The program's handler and its machine (null outside OnInit..OnDone).
eDazuzoHandler* DazuzoHandler();
eDazuzo* Machine();

}//namespace xPlatform
