// The renderer's time conversion (device clock units to sub-sample ticks)
// works without dividing; it must equal the plain 64-bit quotient
// floor(t x rate x 64 / clock) to the tick, for every clock and rate a
// device uses and for times from the frame's start to far past 2^32 ticks.
#include "sound/device_sound.h"

#include <gtest/gtest.h>

#include <random>

namespace
{

class eTicksProbe : public eDeviceSound
{
public:
	using eDeviceSound::Ticks;
};

dword Quotient(dword tact, dword clock, dword rate)
{
	return dword(((qword(tact) * rate) << eDeviceSound::TICK_SHIFT) / clock);
}

struct eTimings
{
	dword clock, rate;
};

// The machine's T-states, the AY's chip ticks at both dividers, other
// machines' clocks and output rates, a clock of exactly 64 ticks per sample
// (the tests' unit), clocks far below the tick rate and the largest ones.
const eTimings kTimings[] = {
	{ 3500000, 44100 }, { 1750000, 44100 }, { 218750, 44100 }, { 109375, 44100 }, { 3546900, 48000 },
	{ 1773400, 22050 }, { 7000000, 96000 }, { 64 * 44100, 44100 }, { 1, 44100 }, { 100, 48000 },
	{ 44101, 44100 }, { 0x7FFFFFFF, 44100 }, { 0x7FFFFFFF, 1 }, { 3, 7 },
};

TEST(SoundTicks, EqualTheExactQuotientOverEveryTimeOfAFrame)
{
	eTicksProbe s;
	for(const eTimings& c : kTimings)
	{
		s.SetTimings(c.clock, c.rate);
		int wrong = 0;
		for(dword t = 0; t <= 160000 && wrong < 5; ++t)
		{
			if(s.Ticks(t) != Quotient(t, c.clock, c.rate))
			{
				++wrong;
				ADD_FAILURE() << "clock " << c.clock << " rate " << c.rate << " t " << t << ": " << s.Ticks(t)
				              << " instead of " << Quotient(t, c.clock, c.rate);
			}
		}
	}
}

// Large times, where the quotient passes 2^32 and keeps only its low bits,
// and times just below and at exact multiples, where a rounded-down
// fraction would show.
TEST(SoundTicks, EqualTheExactQuotientForLargeTimesAndAtExactMultiples)
{
	eTicksProbe s;
	std::mt19937 random(18);
	for(const eTimings& c : kTimings)
	{
		s.SetTimings(c.clock, c.rate);
		const qword k = qword(c.rate) << eDeviceSound::TICK_SHIFT;
		for(int i = 0; i < 20000; ++i)
		{
			const dword t = dword(random());
			ASSERT_EQ(s.Ticks(t), Quotient(t, c.clock, c.rate)) << c.clock << " " << c.rate << " t " << t;
		}
		// t x K is a multiple of clock when t is a multiple of clock / gcd(K, clock).
		qword a = k, b = c.clock;
		while(b)
		{
			const qword r = a % b;
			a = b;
			b = r;
		}
		const qword step = c.clock / a;
		for(qword m = 1; m < 2000 && m * step < 0xFFFFFFFFull; ++m)
		{
			for(int d = -1; d <= 1; ++d)
			{
				const dword t = dword(m * step + d);
				ASSERT_EQ(s.Ticks(t), Quotient(t, c.clock, c.rate)) << c.clock << " " << c.rate << " t " << t;
			}
		}
	}
}

}//namespace
