// When the next emulated frame is due, against the host's clock.
//
// Outside fast modes the machine runs at its own rate: a frame of 71680
// T-states at 3.5 MHz every 20480 us, 48.83 frames a second, whether or not
// a dialog is open. Between frames the host sleeps. While sound is played,
// the amount queued for the output steers the pace a little: more than the
// target stretches the next period, less shortens it (by at most an eighth),
// so the queue stays steady although the output's clock and the host's drift
// apart, and a queue run nearly dry (after a stall, a pause or at the start)
// is refilled at once. A host that fell far behind (a stopped process, a
// slow disk) starts afresh rather than running the lost frames in a burst.
// Times are microseconds on any monotonic scale; no division at run time
// but by constants, no floating point.
#pragma once

#include <cstdint>

namespace xHost
{

class eFramePacer
{
public:
	enum
	{
		FRAME_US = 20480,
		// Sound queued for the output, in stereo frames: about 70 ms, enough
		// to ride out a busy host's scheduling delays and more than one of
		// the output's 2048-frame blocks.
		TARGET_QUEUE = 3072,
		// Below this the output may soon run dry: a frame is due at once.
		LOW_QUEUE = 2048,
		MAX_STEER_US = FRAME_US / 8,
		// Behind by more than this, the schedule starts again from now.
		MAX_LAG_US = 4 * FRAME_US,
		AVERAGE_SHIFT = 3,   // the queue is averaged over about 8 frames
	};

	eFramePacer() : due(0), average(0), started(false) {}

	// Microseconds until the next frame is due; 0 when it is due now.
	// queued: stereo frames waiting for the output; sound: whether sound is
	// played at all (false while paused or silent).
	int64_t Wait(int64_t now, uint32_t queued, bool sound) const;
	// A frame was run (or, while paused, the picture refreshed) at now.
	void Ran(int64_t now, uint32_t queued, bool sound);
	// After running at full speed or any break: the next frame is due now.
	void Restart(int64_t now);

	int64_t Due() const { return due; }
	int32_t AverageQueue() const { return average >> AVERAGE_SHIFT; }

private:
	int64_t due;
	int32_t average;    // queued frames, scaled by 1 << AVERAGE_SHIFT
	bool started;
};

}//namespace xHost
