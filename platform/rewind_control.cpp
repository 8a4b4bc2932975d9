/*
 * Turns a held button into steps back through the recorded states, counted in host frames, and
 * reports each one.
 */
#include "platform/rewind_control.h"

#include "machine/dazuzo.h"
#include "platform/status.h"

namespace xPlatform
{

bool eRewindControl::StepSecond(eDazuzo& machine)
{
	if(!rewind.StepBack(machine, STEP_FRAMES))
		return false;
	// The state holds no picture: one frame draws the moment reached.
	machine.Update();
	return true;
}

bool eRewindControl::Loop(eDazuzo& machine)
{
	if(!held)
	{
		seconds_back = 0;
		return false;
	}
	++held_frames;
	if(held_frames < HOLD_DELAY)
		return false;
	// With HOLD_DELAY 25 and REPEAT_FRAMES 12, steps fall on held frames 25, 37 and 49.
	if((held_frames - HOLD_DELAY) % REPEAT_FRAMES)
		return true;
	if(StepSecond(machine))
	{
		++seconds_back;
		ShowStatus(SK_INFO, "Rewind: %d s back", seconds_back);
	}
	else
		ShowStatus(SK_INFO, "Rewind: nothing further back");
	return true;
}

}//namespace xPlatform
