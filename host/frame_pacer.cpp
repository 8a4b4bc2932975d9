#include "host/frame_pacer.h"

namespace xHost
{

int64_t eFramePacer::Wait(int64_t now, uint32_t queued, bool sound) const
{
	if(!started || now >= due)
		return 0;
	if(sound && queued < LOW_QUEUE)
		return 0;
	return due - now;
}

void eFramePacer::Ran(int64_t now, uint32_t queued, bool sound)
{
	if(!started || now - due > MAX_LAG_US)
	{
		due = now;
		started = true;
	}
	int32_t steer = 0;
	if(sound)
	{
		average += int32_t(queued) - (average >> AVERAGE_SHIFT);
		// A queue one target too full stretches the period by an eighth.
		steer = (AverageQueue() - TARGET_QUEUE) * MAX_STEER_US / TARGET_QUEUE;
		if(steer > MAX_STEER_US)
			steer = MAX_STEER_US;
		if(steer < -MAX_STEER_US)
			steer = -MAX_STEER_US;
	}
	else
		average = TARGET_QUEUE << AVERAGE_SHIFT;
	// A frame run before its time refilled the queue: the schedule stays.
	if(now < due)
		return;
	due += FRAME_US + steer;
	// More than a period behind: the next frame runs at once, then the
	// schedule goes on from there.
	if(due < now)
		due = now;
}

void eFramePacer::Restart(int64_t now)
{
	due = now;
	started = true;
}

}//namespace xHost
