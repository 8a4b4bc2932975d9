// Starting what was just opened, as a player expects: a tape resets the
// machine into a BASIC that can load it and has LOAD "" typed for it; a disk
// resets it into the disk system, which boots the disk.
//
// In 128K mode the reset shows the service ROM's menu, which takes a choice
// held through the reset: 1 (128K BASIC: with the built-in ROMs OpenSE BASIC
// with 128K paging free, with a user's 128K ROM its menu) for a tape, 3 (the
// disk system's cold start, which boots drive A) for a disk. In 48K mode the
// reset goes straight into 48K BASIC. Once BASIC has scanned the keyboard
// for a while it is waiting for a line, and the typing begins: OpenSE BASIC
// takes LOAD "" letter by letter, any other 48K BASIC the keyword key J then
// the quotes, and a 128K menu ENTER on its first item, the tape loader.
// Plain members only: a state stream can carry them.
#pragma once

#include "platform/key_queue.h"

#include <cstdint>

class eDazuzo;

namespace xPlatform
{

class eAutoLoad
{
public:
	enum eKind { NONE, TAPE, DISK };
	enum
	{
		CHOICE_FRAMES = 10,   // the menu choice is held this long through the reset
		READY_FRAMES = 25,    // BASIC scanned the keyboard this many frames in a row
		GIVE_UP_FRAMES = 750, // no BASIC after 15 s: something else runs, leave it be
		PRESS_FRAMES = 3,
		GAP_FRAMES = 6,       // 48K BASIC takes a key again only after 5 frames up
		MAX_STEPS = 16,
	};

	// The machine was reset for kind; mode_48k: it started in 48K BASIC.
	void Begin(eKind kind, bool mode_48k);
	void Cancel() { kind = NONE; }
	bool Busy() const { return kind != NONE; }
	// After each frame the machine ran: keyboard_read tells whether the
	// program read the keyboard port in it. Keys go out through apply.
	// Returns true on the frame the typing ended.
	bool Frame(const eDazuzo& machine, bool keyboard_read, eKeyQueue::eApply apply, void* context);

	// The step keys, for the tests: matrix key and shift flags.
	struct eStep
	{
		char key;
		int flags;
	};
	int StepCount() const { return steps; }
	const eStep& Step(int i) const { return script[i]; }

private:
	void Script(const eDazuzo& machine);
	void Add(char key, int flags);

	eKind kind = NONE;
	int frame = 0;        // since the reset
	int ready = 0;        // frames in a row BASIC read the keyboard
	bool typing = false;
	int steps = 0;
	int next = 0;         // the step to press next
	int wait = 0;         // frames until the next press or release
	bool down = false;    // the current step's key is pressed
	char choice = 0;      // the menu choice held through the reset
	eStep script[MAX_STEPS] = {};
};

}//namespace xPlatform
