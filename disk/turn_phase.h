// Where a moment falls inside a turn of the disk, without 64-bit division.
//
// The console's CPU has no divide instruction: a 64-bit remainder is a
// library call of hundreds of instructions, and the controller asks for the
// phase at every catch-up while a disk is busy. The start of the turn last
// seen is kept instead. Time moves forward a frame (71680 T) at a time and a
// turn lasts 700000 T, so the phase is a subtraction and a comparison or two;
// a moment far from that start (a state loaded, the disk idle for a while, a
// track of another length) is reduced exactly with 32-bit remainders by the
// turn. The kept start is a whole number of turns from T 0, which makes
// every result t % period, bit for bit: nothing here belongs in a state.
#pragma once

#include "core/device.h"

class eTurnPhase
{
public:
	enum
	{
		// How many turns forward are walked before a full reduction.
		WALK = 4,
		// The longest turn the 32-bit reduction takes: its digits are 8 bits.
		MAX_PERIOD = 1 << 24,
	};

	// t % period, for a period from 1 to MAX_PERIOD.
	dword Of(qword t, dword period)
	{
		if(period == turn && t >= start && t - start < qword(WALK) * turn)
		{
			dword phase = dword(t - start);
			while(phase >= turn)
			{
				phase -= turn;
				start += turn;
			}
			return phase;
		}
		const dword phase = Reduce(t, period);
		turn = period;
		start = t - phase;
		return phase;
	}

	// t % period by 8-bit digits, most significant first: the remainder so
	// far stays under 2^24, shifted by a digit it still fits 32 bits.
	static dword Reduce(qword t, dword period)
	{
		const dword high = dword(t >> 32), low = dword(t);
		dword r = 0;
		for(int shift = 24; shift >= 0; shift -= 8)
			r = ((r << 8) | ((high >> shift) & 0xFF)) % period;
		for(int shift = 24; shift >= 0; shift -= 8)
			r = ((r << 8) | ((low >> shift) & 0xFF)) % period;
		return r;
	}

private:
	qword start = 0;
	dword turn = 0;
};
