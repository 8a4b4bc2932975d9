// The loudspeaker's own low-pass, for the 1-bit sources (beeper and tape).
//
// A real speaker cone cannot follow a 15 kHz square: multi-channel 1-bit
// music, which switches the speaker at such rates to mix its voices, comes
// out of one smooth. Without that roll-off the band-limited renderer passes
// a third or more of such music's energy above 5 kHz, heard as a hard buzz.
// This is a second-order Butterworth low-pass at 5 kHz for 44100 Hz output
// (bilinear transform), which leaves a 1 kHz tone's level and pitch alone
// (-0.01 dB at 1 kHz, -3 dB at 5 kHz, -29 dB at 15.6 kHz). Integer only: the
// coefficients are 16.16 fixed point, the feedback state keeps 8 bits below
// the sample, and the sums are 64-bit products without any division. Its DC
// gain is exactly 1 (b0 + b1 + b2 = 1 + a1 + a2 in fixed point), so a
// steady level comes out unchanged and, once settled, stays bit-exact; a
// settled filter costs one comparison per run of equal samples.
#pragma once

#include "core/device.h"

class eStateReader;
class eStateWriter;

class eSpeakerFilter
{
public:
	enum
	{
		COEFFICIENT_SHIFT = 16,
		STATE_SHIFT = 8,
		// 1/(1 + sqrt2 K + K^2) x K^2 with K = tan(pi x 5000 / 44100), x 65536.
		B0 = 5450,
		// 2 (K^2 - 1) / (1 + sqrt2 K + K^2) x 65536, rounded; A2 then follows
		// from the unit DC gain: 4 B0 = 65536 + A1 + A2.
		A1 = -67841,
		A2 = 4 * B0 - (1 << COEFFICIENT_SHIFT) - A1,
	};

	eSpeakerFilter() { Settle(0); }

	// The filter as if the input had been x for ever.
	void Settle(int32_t x)
	{
		x1 = x2 = x;
		y1 = y2 = x * (1 << STATE_SHIFT);
	}
	bool SettledAt(int32_t x) const
	{
		return x1 == x && x2 == x && y1 == x * (1 << STATE_SHIFT) && y2 == y1;
	}
	// One input sample in, one output sample out.
	int32_t Run(int32_t x)
	{
		const int64_t acc = int64_t(B0) * ((x + 2 * x1 + x2) * (1 << STATE_SHIFT)) - int64_t(A1) * y1 -
			int64_t(A2) * y2 + (int64_t(1) << (COEFFICIENT_SHIFT - 1));
		const int32_t y = int32_t(acc >> COEFFICIENT_SHIFT);
		x2 = x1;
		x1 = x;
		y2 = y1;
		y1 = y;
		return (y + (1 << (STATE_SHIFT - 1))) >> STATE_SHIFT;
	}

	// Runs x in up to count times, stopping once the filter has settled at
	// it; each output goes to out as a stereo word (both halves the sample).
	// Returns the count of outputs. The same as Run in a loop, with the
	// state kept in registers.
	dword RunHeld(int32_t x, dword* out, dword count)
	{
		int32_t in1 = x1, in2 = x2, out1 = y1, out2 = y2;
		dword n = 0;
		auto put = [&](int64_t acc) {
			const int32_t y = int32_t(acc >> COEFFICIENT_SHIFT);
			out2 = out1;
			out1 = y;
			const dword w = word((y + (1 << (STATE_SHIFT - 1))) >> STATE_SHIFT);
			out[n++] = (w << 16) | w;
		};
		const int64_t rounding = int64_t(1) << (COEFFICIENT_SHIFT - 1);
		// At most two outputs until the inputs before are x as well.
		while(n < count && (in1 != x || in2 != x))
		{
			put(int64_t(B0) * ((x + 2 * in1 + in2) * (1 << STATE_SHIFT)) - int64_t(A1) * out1 - int64_t(A2) * out2 +
				rounding);
			in2 = in1;
			in1 = x;
		}
		// Then the input term is the same on every step.
		const int64_t held = int64_t(B0) * (4 * x * (1 << STATE_SHIFT)) + rounding;
		const int32_t settled = x * (1 << STATE_SHIFT);
		while(n < count && !(out1 == settled && out2 == settled))
			put(held - int64_t(A1) * out1 - int64_t(A2) * out2);
		x1 = in1;
		x2 = in2;
		y1 = out1;
		y2 = out2;
		return n;
	}

	void SaveState(eStateWriter& out) const;
	bool LoadState(eStateReader& in, bool apply);

private:
	int32_t x1, x2, y1, y2;
};
