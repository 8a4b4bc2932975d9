// The player's rewind: a button held steps the machine back a second at a
// time, from the states that eRewind keeps of the last half minute or more.
//
// Hold() starts the hold and Release() ends it. The first step comes after
// HOLD_DELAY frames (so that a short press of the same button keeps its
// other meaning), then one every REPEAT_FRAMES while the button stays down.
// The machine does not run while rewinding; after each step it runs one
// frame so that the picture shows where it is.
#pragma once

#include "machine/rewind.h"

class eDazuzo;

namespace xPlatform
{

class eRewindControl
{
public:
	enum
	{
		HOLD_DELAY = 25,
		REPEAT_FRAMES = 12,
		STEP_FRAMES = eRewind::FRAMES_PER_SECOND,
	};

	void Hold() { held = true, held_frames = 0; }
	// True when the hold had begun rewinding (so the release is not a tap).
	bool Release()
	{
		const bool rewound = held && held_frames >= HOLD_DELAY;
		held = false;
		return rewound;
	}
	bool Held() const { return held; }

	// Once per host frame instead of running the machine. True when the
	// hold has begun rewinding (or waits to): the machine must not run.
	bool Loop(eDazuzo& machine);
	// After every frame the machine ran.
	void Frame(const eDazuzo& machine) { rewind.Frame(machine); }
	// One step of a second back, now; false when there is nothing to go back to.
	bool StepSecond(eDazuzo& machine);
	// A new program or state: the past no longer belongs to it.
	void Clear() { rewind.Clear(); }

	const eRewind& Rewind() const { return rewind; }

private:
	eRewind rewind;
	bool held = false;
	int held_frames = 0;
	int seconds_back = 0;
};

}//namespace xPlatform
