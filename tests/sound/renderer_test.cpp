// Protects the level-to-sample renderer: settling, filtered steps, free unchanged levels, 32-bit wrap, buffer wrap.
#include "sound/device_sound.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{
// Exposes the render position so tests can place it anywhere, past 2^32 included.
class eProbe : public eDeviceSound
{
public:
	dword Position() const { return render_pos; }
	void MoveTo(dword position)
	{
		render_pos = position;
		frame_base = position;
	}
	std::vector<dword> Samples() const
	{
		return std::vector<dword>(SampleBuffer(), SampleBuffer() + ReadyBytes() / BYTES_PER_SAMPLE);
	}
};

dword Left(dword sample) { return sample & 0xFFFF; }
dword Right(dword sample) { return sample >> 16; }

// 3.5 MHz T-states for a whole number of 44100 Hz sample periods is not an
// integer, so the tests run the device with a clock of 64 x 44100: one unit is
// one sub-sample tick.
void TickClock(eDeviceSound& s) { s.SetTimings(eDeviceSound::SAMPLE_TICKS * 44100, 44100); }

TEST(SoundRenderer, ConstantLevelSettlesToTheLevelAfterTwoPeriods)
{
	struct eCase { dword left, right; };
	const eCase cases[] = { { 1, 1 }, { 1000, 1000 }, { 9192, 0 }, { 0, 32767 }, { 12345, 32767 } };
	for(const eCase& c : cases)
	{
		eProbe s;
		s.FrameStart();
		s.SetLevels(0, c.left, c.right);
		s.FrameEnd(71680);
		const std::vector<dword> out = s.Samples();
		ASSERT_EQ(out.size(), 903u);
		for(size_t i = 2; i < out.size(); ++i)
		{
			ASSERT_EQ(Left(out[i]), c.left) << "sample " << i;
			ASSERT_EQ(Right(out[i]), c.right) << "sample " << i;
		}
	}
}

TEST(SoundRenderer, FrameOfTStatesBecomesItsShareOfSamples)
{
	eProbe s;
	s.FrameStart();
	s.FrameEnd(71680);
	// 71680 x 44100 x 64 / 3500000 = 57802.75 ticks.
	EXPECT_EQ(s.Position(), 57802u);
	EXPECT_EQ(s.ReadyBytes(), 903u * eDeviceSound::BYTES_PER_SAMPLE);
	s.FrameStart();
	s.FrameEnd(71680);
	EXPECT_EQ(s.Position(), 2u * 57802u);
	EXPECT_EQ(s.ReadyBytes(), (2u * 57802u >> 6) * eDeviceSound::BYTES_PER_SAMPLE);
}

TEST(SoundRenderer, StepInsideAPeriodIsFilteredNotAJump)
{
	const dword level = 20000;
	for(dword fraction : { 1u, 17u, 32u, 50u, 63u })
	{
		eProbe s;
		TickClock(s);
		s.FrameStart();
		s.SetLevels(10 * 64 + fraction, level, level);
		s.FrameEnd(20 * 64);
		const std::vector<dword> out = s.Samples();
		ASSERT_EQ(out.size(), 20u);
		int between = 0;
		for(size_t i = 0; i < out.size(); ++i)
		{
			if(i > 0)
			{
				EXPECT_GE(Left(out[i]), Left(out[i - 1])) << "sample " << i;
			}
			if(Left(out[i]) > 0 && Left(out[i]) < level)
				++between;
			EXPECT_EQ(Left(out[i]), Right(out[i]));
		}
		EXPECT_EQ(Left(out[9]), 0u) << "fraction " << fraction;
		EXPECT_EQ(Left(out[12]), level) << "fraction " << fraction;
		// The kernel spans two periods, so a step between samples is spread over two.
		EXPECT_EQ(between, 2) << "fraction " << fraction;
	}
}

TEST(SoundRenderer, StepOnASampleBoundaryGivesOneSampleAtHalfLevel)
{
	eProbe s;
	TickClock(s);
	s.FrameStart();
	s.SetLevels(5 * 64, 30000, 10000);
	s.FrameEnd(10 * 64);
	const std::vector<dword> out = s.Samples();
	ASSERT_EQ(out.size(), 10u);
	EXPECT_EQ(out[4], 0u);
	EXPECT_EQ(Left(out[5]), 15000u);
	EXPECT_EQ(Right(out[5]), 5000u);
	EXPECT_EQ(Left(out[6]), 30000u);
	EXPECT_EQ(Right(out[6]), 10000u);
}

TEST(SoundRenderer, PulseInsideOneSlotIsMirroredBySymmetry)
{
	// The kernel is symmetric, so a pulse over fractions [a, b) of a slot and
	// one over [64 - b, 64 - a) give the same two samples in swapped order.
	struct eCase { dword a, b; };
	const eCase cases[] = { { 0, 1 }, { 3, 20 }, { 10, 54 }, { 40, 63 }, { 30, 34 } };
	const dword level = 32767;
	for(const eCase& c : cases)
	{
		std::vector<dword> out[2];
		const dword from[2] = { c.a, 64 - c.b }, to[2] = { c.b, 64 - c.a };
		for(int m = 0; m < 2; ++m)
		{
			eProbe s;
			TickClock(s);
			s.FrameStart();
			s.SetLevels(5 * 64 + from[m], level, 0);
			s.SetLevels(5 * 64 + to[m], 0, 0);
			s.FrameEnd(10 * 64);
			out[m] = s.Samples();
			ASSERT_EQ(out[m].size(), 10u);
		}
		for(int m = 0; m < 2; ++m)
		{
			EXPECT_GT(Left(out[m][5]), 0u) << c.a << ".." << c.b;
			EXPECT_GT(Left(out[m][6]), 0u) << c.a << ".." << c.b;
			EXPECT_EQ(Left(out[m][4]) + Left(out[m][7]), 0u) << c.a << ".." << c.b;
		}
		EXPECT_NEAR(int(Left(out[0][5])), int(Left(out[1][6])), 1) << c.a << ".." << c.b;
		EXPECT_NEAR(int(Left(out[0][6])), int(Left(out[1][5])), 1) << c.a << ".." << c.b;
	}
}

TEST(SoundRenderer, PulseOfWholePeriodsKeepsItsArea)
{
	// A pulse of L lasting m sample periods meets every kernel tap m times,
	// so its samples add up to L x m wherever it starts; rounding is worth at
	// most one unit per sample it touches.
	struct eCase { dword start, length; };
	const eCase cases[] = { { 640, 64 }, { 641, 64 }, { 700, 192 }, { 663, 128 }, { 704, 320 }, { 767, 64 } };
	const dword level = 32000;
	for(const eCase& c : cases)
	{
		eProbe s;
		TickClock(s);
		s.FrameStart();
		s.SetLevels(c.start, level, level);
		s.SetLevels(c.start + c.length, 0, 0);
		s.FrameEnd(2000);
		int sum = 0, touched = 0;
		for(dword v : s.Samples())
		{
			sum += int(Left(v));
			touched += Left(v) != 0;
		}
		const int area = int(level * c.length / 64);
		EXPECT_NEAR(sum, area, touched + 1) << c.start << "+" << c.length;
		EXPECT_GE(touched, 2) << c.start << "+" << c.length;
	}
}

TEST(SoundRenderer, UnchangedLevelsRenderNothing)
{
	eProbe s;
	TickClock(s);
	s.FrameStart();
	s.SetLevels(100, 500, 700);
	const dword position = s.Position();
	const dword ready = s.ReadyBytes();
	for(dword tact : { 101u, 200u, 5000u, 9000u })
	{
		s.SetLevels(tact, 500, 700);
		EXPECT_EQ(s.Position(), position);
		EXPECT_EQ(s.ReadyBytes(), ready);
	}
	// One side changing is a change.
	s.SetLevels(9100, 500, 701);
	EXPECT_EQ(s.Position(), 9100u);
}

TEST(SoundRenderer, PositionWrapsPast32BitsWithoutAGlitch)
{
	// The same level changes rendered from near 0 and from just below 2^32
	// (same slot alignment) give the same samples.
	struct eEvent { dword tact, left, right; };
	const eEvent events[] = { { 10, 8192, 0 }, { 200, 0, 9192 }, { 203, 32767, 32767 }, { 450, 1000, 0 }, { 777, 0, 0 } };
	std::vector<dword> reference;
	for(dword start : { 5u, 0xFFFFFFFFu - 6 * 64 + 6 })
	{
		eProbe s;
		TickClock(s);
		s.MoveTo(start);
		s.FrameStart();
		for(const eEvent& e : events)
			s.SetLevels(e.tact, e.left, e.right);
		s.FrameEnd(1000);
		EXPECT_EQ(s.Position(), start + 1000);
		if(reference.empty())
			reference = s.Samples();
		else
			EXPECT_EQ(s.Samples(), reference);
	}
	EXPECT_EQ(reference.size(), 15u);
}

TEST(SoundRenderer, UnconsumedBufferWrapsAndTheReadyCountRestarts)
{
	eProbe s;
	TickClock(s);
	s.FrameStart();
	s.SetLevels(0, 100, 100);
	const dword full = eDeviceSound::BUFFER_SAMPLES;
	s.FrameEnd((full - 1) * 64);
	EXPECT_EQ(s.ReadyBytes(), (full - 1) * eDeviceSound::BYTES_PER_SAMPLE);
	s.FrameStart();
	s.SetLevels(0, 200, 200);
	s.FrameEnd(11 * 64);
	EXPECT_EQ(s.ReadyBytes(), 10u * eDeviceSound::BYTES_PER_SAMPLE);
	// The newest samples sit at the buffer start; the tail still holds the old level.
	EXPECT_EQ(Left(s.SampleBuffer()[9]), 200u);
	EXPECT_EQ(Left(s.SampleBuffer()[full - 2]), 100u);
	s.ConsumeSamples();
	EXPECT_EQ(s.ReadyBytes(), 0u);
}

TEST(SoundRenderer, SetTimingsRestartsOutputAndTimeBase)
{
	eProbe s;
	s.FrameStart();
	s.SetLevels(1000, 4000, 4000);
	s.FrameEnd(71680);
	ASSERT_GT(s.ReadyBytes(), 0u);
	s.SetTimings(221800, 44100);
	EXPECT_EQ(s.Position(), 0u);
	EXPECT_EQ(s.ReadyBytes(), 0u);
	EXPECT_EQ(s.LevelLeft(), 4000u);
	s.FrameStart();
	s.FrameEnd(221800 / 10);
	// A tenth of a second of chip ticks is 4410 samples.
	EXPECT_EQ(s.ReadyBytes(), 4410u * eDeviceSound::BYTES_PER_SAMPLE);
}
// The renderer written out slot by slot, one sample per loop pass, with its
// own buffer: what the device must produce however it counts whole slots.
class eSlowRenderer
{
public:
	void Start(dword position, dword system_clock)
	{
		p = base = position;
		clock = system_clock;
	}
	void FrameStart() { base = p; }
	void SetLevels(dword tact, dword l, dword r)
	{
		if(l == level[0] && r == level[1])
			return;
		RenderTo(base + Ticks(tact));
		level[0] = l;
		level[1] = r;
	}
	void FrameEnd(dword tacts) { RenderTo(base + Ticks(tacts)); }
	dword Ticks(dword tact) const { return dword(((qword(tact) * 44100) << 6) / clock); }
	void RenderTo(dword end)
	{
		const int32_t* I = xSound::FilterIntegral();
		auto at = [I](dword i) { return dword(I[i]); };
		if((p >> 6) == (end >> 6))
		{
			for(int s = 0; s < 2; ++s)
			{
				cur[s] += level[s] * (at(64 + (end & 63)) - at(64 + (p & 63)));
				next[s] += level[s] * (at(end & 63) - at(p & 63));
			}
			p = end;
			return;
		}
		dword sum[2];
		for(int s = 0; s < 2; ++s)
		{
			sum[s] = cur[s] + level[s] * (65536 - at(64 + (p & 63)));
			cur[s] = next[s] + level[s] * (32768 - at(p & 63));
		}
		Emit(sum);
		p = (p | 63) + 1;
		while((p >> 6) != (end >> 6))
		{
			for(int s = 0; s < 2; ++s)
			{
				sum[s] = cur[s] + level[s] * 32768;
				cur[s] = level[s] * 32768;
			}
			Emit(sum);
			p += 64;
		}
		for(int s = 0; s < 2; ++s)
		{
			cur[s] += level[s] * (at(64 + (end & 63)) - 32768);
			next[s] = level[s] * at(end & 63);
		}
		p = end;
	}
	void Emit(const dword* sum)
	{
		out[written] = ((sum[1] >> 16) << 16) | (sum[0] >> 16);
		written = (written + 1) % eDeviceSound::BUFFER_SAMPLES;
	}
	dword p = 0, base = 0, clock = 0;
	dword level[2] = {}, cur[2] = {}, next[2] = {};
	dword written = 0;
	std::vector<dword> out = std::vector<dword>(eDeviceSound::BUFFER_SAMPLES);
};

TEST(SoundRenderer, RandomLevelStreamsMatchSlotBySlotRendering)
{
	// Level changes close together and far apart, single-side changes, the
	// position starting anywhere (just below 2^32 included), frames long
	// enough to wrap the unconsumed buffer, at the CPU clock and the AY's.
	for(int seed = 1; seed <= 40; ++seed)
	{
		std::mt19937 rng{dword(seed)};
		const dword clock = seed % 2 ? 3500000 : 221800;
		const dword start = seed % 3 == 0 ? 0xFFFFFFFFu - rng() % 300000 : rng();
		eProbe fast;
		fast.SetTimings(clock, 44100);
		fast.MoveTo(start);
		eSlowRenderer slow;
		slow.Start(start, clock);
		for(int frame = 0; frame < 30; ++frame)
		{
			fast.FrameStart();
			slow.FrameStart();
			const dword length = rng() % 8 == 0 ? clock / 2 : rng() % 80000;
			dword tact = 0;
			const int changes = int(rng() % 40);
			for(int i = 0; i < changes; ++i)
			{
				tact += rng() % 4 == 0 ? rng() % 3 : rng() % (length / 8 + 1);
				if(tact > length)
					break;
				const dword l = rng() % 3 == 0 ? fast.LevelLeft() : rng() % 32768;
				const dword r = rng() % 3 == 0 ? fast.LevelRight() : rng() % 32768;
				fast.SetLevels(tact, l, r);
				slow.SetLevels(tact, l, r);
				ASSERT_EQ(fast.Position(), slow.p) << "seed " << seed << " frame " << frame;
			}
			fast.FrameEnd(length);
			slow.FrameEnd(length);
			ASSERT_EQ(fast.Position(), slow.p) << "seed " << seed << " frame " << frame;
			ASSERT_EQ(fast.ReadyBytes(), slow.written * eDeviceSound::BYTES_PER_SAMPLE) << "seed " << seed;
			for(dword i = 0; i < eDeviceSound::BUFFER_SAMPLES; ++i)
				ASSERT_EQ(fast.SampleBuffer()[i], slow.out[i]) << "seed " << seed << " frame " << frame << " word " << i;
			if(rng() % 2)
			{
				fast.ConsumeSamples();
				slow.written = 0;
			}
		}
	}
}
}//namespace
