/*
 * Stores the filter's last two inputs and outputs, its whole memory, and range-checks them before
 * a load changes anything.
 */
#include "sound/speaker_filter.h"

#include "core/state_stream.h"

void eSpeakerFilter::SaveState(eStateWriter& out) const
{
	out.S32(x1);
	out.S32(x2);
	out.S32(y1);
	out.S32(y2);
}

bool eSpeakerFilter::LoadState(eStateReader& in, bool apply)
{
	// Braced initialisers are evaluated left to right, so the reads match the order SaveState
	// wrote.
	const int32_t v[4] = { in.S32(), in.S32(), in.S32(), in.S32() };
	// Inputs are 16-bit samples; outputs stay within a few times that.
	const int32_t input_max = 0x8000, state_max = 4 * 0x8000 << STATE_SHIFT;
	in.Check(v[0] >= -input_max && v[0] < input_max && v[1] >= -input_max && v[1] < input_max);
	in.Check(v[2] >= -state_max && v[2] < state_max && v[3] >= -state_max && v[3] < state_max);
	if(!in.Ok() || !apply)
		return in.Ok();
	x1 = v[0];
	x2 = v[1];
	y1 = v[2];
	y2 = v[3];
	return true;
}
