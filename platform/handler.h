// The one interface between a host shell and the emulator.
//
// A host calls OnInit once, then per host frame OnKey for each input event,
// OnLoop, VideoData/OverlayData and the audio operations, and OnDone last.
// The picture is 320 x 240 colour indices (bit 0 blue, 1 red, 2 green,
// 3 bright); the overlay is 320 x 240 32-bit values (bits 0-23 colour to add,
// bits 24-31 a right shift applied to the picture first).
#pragma once

#include "platform/key_flags.h"

#include <cstddef>
#include <cstdint>

namespace xPlatform
{

enum eAction
{
	A_RESET = 0,
	A_TAPE_TOGGLE = 1,
	A_TAPE_FAST_TOGGLE = 2,
	A_REWIND_HOLD = 3,     // the rewind button went down (see platform/rewind_control.h)
	A_REWIND_RELEASE = 4,  // it went up, or became part of a key combination
	A_REWIND_SECOND = 5,   // one step of a second back, at once
	A_TURBO_ON = 6,        // full speed, silent, until A_TURBO_OFF
	A_TURBO_OFF = 7
};

enum eActionResult
{
	AR_ERROR = -1,
	AR_OK = 0,
	AR_TAPE_STARTED = 1,
	AR_TAPE_STOPPED = 2,
	AR_TAPE_NOT_INSERTED = 3,
	AR_TAPE_FAST_SET = 4,
	AR_TAPE_FAST_RESET = 5,
	AR_NOTHING_TO_REWIND = 6,
	AR_REWOUND = 7           // A_REWIND_RELEASE: the hold had rewound, it was no tap
};

enum eMouseAction
{
	MA_MOVE = 0,
	MA_BUTTON = 1
};

enum eAudioSource
{
	AS_BEEPER = 0,
	AS_AY = 1,
	AS_TAPE = 2,
	AS_COUNT = 3
};

// Sources heard only through the mix, after the eAudioSource ones: the
// second AY of TurboSound (heard with the AY) and the Covox.
enum eMixSource
{
	MS_AY2 = AS_COUNT,
	MS_COVOX,
	MS_COUNT
};

enum { SCREEN_WIDTH = 320, SCREEN_HEIGHT = 240 };

// Rows first up to end (exclusive) of the overlay; outside them every
// overlay pixel is transparent, so a host converts those rows as if there
// were no overlay.
struct eOverlayRows
{
	int first, end;
};

class eHandler
{
public:
	virtual void OnInit() = 0;
	virtual void OnDone() = 0;
	// Runs one frame unless paused, then updates the user interface.
	virtual void OnLoop() = 0;
	virtual const char* WindowCaption() const = 0;
	// key: a matrix key ('A'-'Z', '0'-'9', ' ', 'c' CAPS, 'e' ENTER, 's' SYMBOL),
	// a joystick code ('u', 'd', 'l', 'r', 'f') or a user interface code
	// ('m' menu, 'k' keyboard); flags: eKeyFlag bits.
	virtual void OnKey(char key, int flags) = 0;
	// eMouseAction: MA_MOVE by (a, b), wrapping; MA_BUTTON a pressed when b != 0.
	virtual void OnMouse(int action, uint8_t a, uint8_t b) = 0;
	virtual bool OnOpenFile(const char* name) = 0;
	virtual bool OnSaveFile(const char* name) = 0;
	virtual bool IsOpenableFile(const char* name) = 0;
	// eAction in, eActionResult out.
	virtual int OnAction(int action) = 0;
	virtual const uint8_t* VideoData() const = 0;
	// Per row of VideoData, nonzero when it was drawn since the last
	// VideoRowsShown: the other rows hold what they held then, so a host
	// that keeps its converted picture converts only the drawn ones. Null
	// when the handler cannot tell: every row may have changed.
	virtual const uint8_t* VideoRowsDrawn() const { return nullptr; }
	// The same for the overlay: its rows changed since the last VideoRowsShown.
	virtual const uint8_t* OverlayRowsChanged() const { return nullptr; }
	virtual void VideoRowsShown() {}
	// The overlay while anything is drawn on it (a dialog, a message), else null.
	virtual const uint32_t* OverlayData() const = 0;
	// Where the overlay holds anything: all of it unless the handler knows better.
	virtual eOverlayRows OverlayRows() const { return eOverlayRows{0, SCREEN_HEIGHT}; }
	// A dialog is shown: it takes the keys. A message alone takes none.
	virtual bool DialogOpen() const { return OverlayData() != nullptr; }
	// One more (true) or one less (false) pause request.
	virtual void PauseVideo(bool on) = 0;
	// eAudioSource indices; 0 sources while running at full speed.
	virtual int AudioSourceCount() const = 0;
	// 16-bit stereo sample words, left then right.
	virtual const void* AudioBuffer(int source) = 0;
	virtual size_t AudioReadyCount(int source) = 0;
	// All of the ready bytes were taken; the count is not used.
	virtual void AudioConsume(int source, size_t bytes) = 0;
	// What is heard of the frames run since the last call: the sources the
	// "sound" option names, mixed at the "volume" option's level, as *frames
	// 16-bit stereo frames (left, then right). Every source is drained, so a
	// host uses either this or the sources one by one. Nothing at full speed.
	virtual size_t AudioMix(const int16_t** frames) = 0;
	virtual bool IsFullSpeed() const = 0;
	// OnLoop would run no frame now: the machine stands still behind the
	// menu or the browser, or is paused.
	virtual bool MachinePaused() const { return false; }

protected:
	eHandler();
	~eHandler();

private:
	eHandler(const eHandler&) = delete;
	eHandler& operator=(const eHandler&) = delete;
};

// The program's one handler.
eHandler* Handler();

}//namespace xPlatform
