// Key presses and releases on their way to the machine, so that none is lost.
//
// The machine sees its keys only when a frame runs: a key pressed and let go
// between two frames would never be seen. So each key changes at most once
// per frame: the first change of a key goes through at once, a second one
// (and everything after it, to keep the order) waits for the next frame;
// an event that leaves its key as it is goes through whenever its turn comes.
// A tap (KF_TAP: an on-screen key, typed by the program itself) presses its
// key for TAP_FRAMES frames, however long the press that made it lasts; its
// own release is then dropped. Plain members only, nothing allocated.
#pragma once

#include <cstdint>

namespace xPlatform
{

class eKeyQueue
{
public:
	enum { CAPACITY = 64, TAP_FRAMES = 3, KEYS = 256 };
	typedef void (*eApply)(void* context, char key, int flags);

	eKeyQueue();
	// The machine takes the key through apply now or after later frames.
	void Offer(char key, int flags, eApply apply, void* context);
	// A frame ran: taps that are over are let go, then what waits goes
	// through as far as one change per key allows.
	void FrameDone(eApply apply, void* context);
	// Forgets everything (a new machine, a reset keyboard).
	void Clear();

	int Waiting() const { return count; }

private:
	struct eEvent
	{
		char key;
		int flags;
	};
	bool Apply(const eEvent& e, eApply apply, void* context);

	eEvent events[CAPACITY];
	int head;
	int count;
	bool changed[KEYS];      // this key changed since the last frame
	bool down[KEYS];         // as the machine has it now
	uint8_t tap_left[KEYS];  // frames a tap still holds its key down
	bool tap_owned[KEYS];    // the release of the press that made a tap is still to come
	int tap_flags[KEYS];     // the flags its release carries
};

}//namespace xPlatform
