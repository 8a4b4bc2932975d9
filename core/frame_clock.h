// The machine's running time: T-states of all completed frames, so during a
// frame it holds the frame's start. Devices that keep absolute 64-bit times
// (tape edges, the disk controller's deadlines) add their frame T-state to
// it; only the machine advances it, once at each frame's end.
#pragma once

#include "core/device.h"

class eFrameClock
{
public:
	qword T() const { return t; }
	void Advance(int tacts) { t += qword(tacts); }
	// Puts the clock where a restored machine state says it was.
	void Restore(qword value) { t = value; }

private:
	qword t = 0;
};
