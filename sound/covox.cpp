/*
 * Keeps the last DAC byte and the switch beside the renderer's level, 43 per step.
 */
#include "sound/covox.h"

#include "core/state_stream.h"

void eCovox::IoWrite(word port, byte v, int tact)
{
	(void)port;
	value = v;
	SetLevels(dword(tact), dword(v) * STEP, dword(v) * STEP);
}

void eCovox::Enable(bool on)
{
	enabled = on;
	if(!on)
	{
		value = 0;
		SetLevels(0, 0, 0);
	}
}

void eCovox::SaveState(eStateWriter& out) const
{
	out.Bool(enabled);
	out.U8(value);
	SaveRendererState(out);
}

bool eCovox::LoadState(eStateReader& in, bool apply)
{
	const bool on = in.Bool();
	const byte v = in.U8();
	// This copy marks where the renderer's data starts: the first pass only validates, so a bad
	// state changes nothing.
	eStateReader renderer = in;
	if(!LoadRendererState(in, false) || !apply)
		return in.Ok();
	enabled = on;
	value = v;
	return LoadRendererState(renderer, true);
}
