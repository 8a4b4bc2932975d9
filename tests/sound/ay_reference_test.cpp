// Protects the AY generator against a plain model that steps every counter and mixes on every chip tick:
// same levels, ticks and samples over random register-write sequences, settings changes and resets.
#include "sound/ay.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace
{
const word SELECT = 0xFFFD;
const word DATA = 0xBFFD;
const dword FRAME = 71680;

// The chip written the slow, obvious way: every tick runs every counter and
// mixes all three channels. Its levels go into a renderer of its own.
class eSlowAY
{
public:
	eSlowAY()
	{
		std::memset(regs, 0, sizeof(regs));
		for(int c = 0; c < 3; ++c)
			tone_counter[c] = tone_out[c] = 0;
		SetClocks(3500000, 1774400, 44100);
		SetVolumes(eAY::AY_LEVELS, eAY::PANS[eAY::STEREO_ABC]);
		Reapply();
	}
	void SetClocks(dword system, dword chip, dword rate)
	{
		system_clock = system;
		tick_rate = chip / 8;
		multiplier = dword((qword(tick_rate) * 16384) / system_clock);
		out.SetTimings(tick_rate, rate);
		shift = 0xFFFF;
		total_ticks = total_tacts = 0;
		tick = 0;
		Reapply();
	}
	void SetVolumes(const dword* levels, const byte* pans)
	{
		for(int j = 0; j < 6; ++j)
			for(int i = 0; i < 32; ++i)
				volume[j][i] = dword(qword(0x7FFF) * levels[i] * pans[j] / 19660500);
	}
	void Settings(int chip, int stereo)
	{
		select_8bit = chip != 0;
		SetVolumes(chip == 0 ? eAY::AY_LEVELS : eAY::YM_LEVELS, eAY::PANS[stereo >= 0 && stereo <= 5 ? stereo : 6]);
	}
	void Reset()
	{
		for(int r = 0; r < 14; ++r)
			regs[r] = 0;
		Reapply();
	}
	void Reapply()
	{
		for(int i = 0; i < 16; ++i)
		{
			selected = byte(i);
			const byte v = regs[i];
			Write(0, v ^ 1);
			Write(0, v);
		}
	}
	void Out(word port, byte value, dword tact)
	{
		if((port & 0xC0FF) == 0xC0FD)
			selected = select_8bit ? value : value & 15;
		else
			Write(tact, value);
	}
	void Write(dword tact, byte value)
	{
		static const byte mask[16] = { 0xFF, 0x0F, 0xFF, 0x0F, 0xFF, 0x0F, 0x1F, 0xFF, 0x1F, 0x1F, 0x1F, 0xFF, 0xFF, 0x0F, 0xFF, 0xFF };
		const byte r = selected;
		if(r > 15)
			return;
		value &= mask[r];
		if(r != 13 && regs[r] == value)
			return;
		regs[r] = value;
		if(tact)
			RunTo((tact * multiplier) >> 14);
		if(r <= 5)
			period[r / 2] = regs[r & ~1] + 256 * regs[r | 1];
		else if(r == 6)
			noise_period = value * 2;
		else if(r == 7)
			for(int c = 0; c < 3; ++c)
			{
				tone_off[c] = (value >> c) & 1 ? ~0u : 0;
				noise_off[c] = (value >> (c + 3)) & 1 ? ~0u : 0;
			}
		else if(r >= 8 && r <= 10)
		{
			env_on[r - 8] = value & 0x10 ? ~0u : 0;
			fixed[r - 8] = value & 0x10 ? 0 : (value & 15) * 2 + 1;
		}
		else if(r == 11 || r == 12)
			env_period = regs[11] + 256 * regs[12];
		else if(r == 13)
		{
			env_counter = 0;
			env_level = value & 4 ? 0 : 31;
			env_step = value & 4 ? 1 : -1;
		}
	}
	void RunTo(dword target)
	{
		while(tick < target)
			Step();
	}
	void Step()
	{
		++tick;
		for(int c = 0; c < 3; ++c)
			if(++tone_counter[c] >= period[c])
			{
				tone_counter[c] = 0;
				tone_out[c] = ~tone_out[c];
			}
		if(++noise_counter >= noise_period)
		{
			noise_counter = 0;
			shift = ((shift * 2) + 1) ^ (((shift >> 13) ^ (shift >> 16)) & 1);
			noise_out = (shift >> 16) & 1 ? ~0u : 0;
		}
		if(++env_counter >= env_period)
		{
			env_counter = 0;
			const int32_t next = env_level + env_step;
			if(next >= 0 && next <= 31)
				env_level = next;
			else
				switch(regs[13])
				{
				case 8: case 12: env_level = next & 31; break;
				case 10: case 14: env_step = -env_step; break;
				case 11: case 13: env_level = 31; env_step = 0; break;
				default: env_level = 0; env_step = 0; break;
				}
		}
		dword l = 0, r = 0;
		for(int c = 0; c < 3; ++c)
		{
			const dword index = (tone_out[c] | tone_off[c]) & (noise_out | noise_off[c]) & (fixed[c] | (dword(env_level) & env_on[c]));
			l += volume[c * 2][index];
			r += volume[c * 2 + 1][index];
		}
		if(l != out.LevelLeft() || r != out.LevelRight())
			out.SetLevels(tick, l, r);
	}
	void FrameStart() { out.FrameStart(); }
	void FrameEnd(dword tacts)
	{
		const dword end = dword((total_tacts + tacts) * tick_rate / system_clock) - dword(total_ticks);
		RunTo(end);
		out.FrameEnd(tick);
		total_tacts += tacts;
		total_ticks += tick;
		tick = 0;
	}

	eDeviceSound out;
	byte regs[16];
	byte selected = 0;
	bool select_8bit = false;
	dword tick = 0;
	dword tone_counter[3], tone_out[3], period[3] = {};
	dword noise_counter = 0, noise_out = 0, shift = 0xFFFF, noise_period = 0;
	dword env_counter = 0, env_period = 0;
	int32_t env_level = 0, env_step = 0;
	dword tone_off[3] = {}, noise_off[3] = {}, env_on[3] = {}, fixed[3] = {};
	dword volume[6][32];
	dword multiplier = 0, tick_rate = 0, system_clock = 0;
	qword total_ticks = 0, total_tacts = 0;
};

// Register values chosen to reach the corners: tiny and zero periods, all
// mixer settings, silent, loud and envelope volumes, every envelope shape.
byte Value(std::mt19937& rng, byte r)
{
	const dword pick = rng() % 8;
	switch(r)
	{
	case 0: case 2: case 4: case 11:
		return pick < 4 ? byte(pick) : pick < 6 ? byte(rng() % 40) : byte(rng());
	case 1: case 3: case 5: case 12:
		return pick < 6 ? 0 : byte(rng());
	case 6:
		return pick < 3 ? byte(pick) : byte(rng());
	case 8: case 9: case 10:
	{
		static const byte volumes[] = { 0, 0, 15, 1, 0x10, 0x10, 0x1F, 8 };
		return pick < 6 ? volumes[rng() % 8] : byte(rng());
	}
	case 13:
		return byte(rng() % 16);
	default:
		return byte(rng());
	}
}

void ExpectSame(const eAY& fast, const eSlowAY& slow, const char* when, int seed, int frame)
{
	ASSERT_EQ(fast.Tick(), slow.tick) << when << " seed " << seed << " frame " << frame;
	ASSERT_EQ(fast.LevelLeft(), slow.out.LevelLeft()) << when << " seed " << seed << " frame " << frame;
	ASSERT_EQ(fast.LevelRight(), slow.out.LevelRight()) << when << " seed " << seed << " frame " << frame;
	ASSERT_EQ(fast.EnvelopeLevel(), slow.env_level) << when << " seed " << seed << " frame " << frame;
}

TEST(AYReference, RandomRegisterSequencesMatchTickByTickStepping)
{
	for(int seed = 1; seed <= 60; ++seed)
	{
		std::mt19937 rng{dword(seed)};
		eAY fast;
		eSlowAY slow;
		for(int frame = 0; frame < 40; ++frame)
		{
			// Between frames, now and then: new chip type or stereo, a reset,
			// new clocks, or the register file changed behind the chip's back.
			const dword event = rng() % 16;
			if(event == 0)
			{
				const int chip = int(rng() % 2), stereo = int(rng() % 8);
				fast.ApplySoundSettings(chip, stereo);
				slow.Settings(chip, stereo);
			}
			else if(event == 1)
			{
				fast.Reset();
				slow.Reset();
			}
			else if(event == 3)
			{
				// New clocks restart the time base and reseed the noise.
				static const dword chips[] = { 1774400, 1773400, 1000000, 2000000 };
				const dword chip = chips[rng() % 4];
				fast.SetClocks(3500000, chip, 44100);
				slow.SetClocks(3500000, chip, 44100);
			}
			else if(event == 2)
			{
				const byte r = byte(rng() % 16), v = Value(rng, r);
				fast.Registers()[r] = v;
				slow.regs[r] = v;
				fast.ReapplyRegisters();
				slow.Reapply();
			}
			fast.FrameStart();
			slow.FrameStart();
			// Writes in bursts (several at one T-state) and with long gaps, a
			// few at T-state 0, and sometimes a quiet frame.
			const int writes = rng() % 4 == 0 ? 0 : int(rng() % 24);
			dword tact = rng() % 2 ? 0 : rng() % 3000;
			for(int w = 0; w < writes && tact < FRAME; ++w)
			{
				const byte r = byte(rng() % 16);
				const byte v = Value(rng, r);
				fast.IoWrite(SELECT, r, int(tact));
				slow.Out(SELECT, r, tact);
				fast.IoWrite(DATA, v, int(tact));
				slow.Out(DATA, v, tact);
				ExpectSame(fast, slow, "write", seed, frame);
				// A direct catch-up a few ticks on, as a read-out would.
				if(rng() % 8 == 0)
				{
					const dword target = fast.Tick() + rng() % 50;
					fast.RunTo(target);
					slow.RunTo(target);
					ExpectSame(fast, slow, "run", seed, frame);
				}
				tact += rng() % 3 == 0 ? 0 : rng() % 8000;
			}
			const dword tacts = FRAME + rng() % 24;
			fast.FrameEnd(tacts);
			slow.FrameEnd(tacts);
			ExpectSame(fast, slow, "frame end", seed, frame);
			ASSERT_EQ(fast.TotalTicks(), slow.total_ticks);
			ASSERT_EQ(fast.ReadyBytes(), slow.out.ReadyBytes()) << "seed " << seed << " frame " << frame;
			const dword samples = fast.ReadyBytes() / eDeviceSound::BYTES_PER_SAMPLE;
			for(dword i = 0; i < samples; ++i)
				ASSERT_EQ(fast.SampleBuffer()[i], slow.out.SampleBuffer()[i])
					<< "seed " << seed << " frame " << frame << " sample " << i;
			fast.ConsumeSamples();
			slow.out.ConsumeSamples();
		}
	}
}

// Single ticks at a time: every intermediate level, not only those at the writes.
TEST(AYReference, EachTickOfSteadyAndSilentMixesMatches)
{
	struct eSetup { byte mixer, vol_a, vol_b, vol_c, noise, shape; };
	const eSetup setups[] =
	{
		{ 0x3F, 0, 0, 0, 0, 0 },          // everything off and silent
		{ 0x00, 0, 0, 0, 0, 8 },          // all on but silent: nothing heard
		{ 0x3F, 0x10, 0, 0, 0, 14 },      // envelope alone
		{ 0x36, 15, 0, 0, 1, 10 },        // tone and noise on A
		{ 0x38, 0, 0x10, 15, 0, 12 },     // tones on B and C, one under the envelope
		{ 0x07, 15, 1, 0x10, 3, 11 },     // noise everywhere
		{ 0x3E, 15, 15, 15, 0, 13 },      // A tone, B and C steady
	};
	for(const eSetup& s : setups)
	{
		eAY fast;
		eSlowAY slow;
		const byte values[][2] = { { 0, 3 }, { 2, 5 }, { 4, 0 }, { 6, s.noise }, { 7, s.mixer },
			{ 8, s.vol_a }, { 9, s.vol_b }, { 10, s.vol_c }, { 11, 2 }, { 13, s.shape } };
		fast.FrameStart();
		slow.FrameStart();
		for(const auto& v : values)
		{
			fast.IoWrite(SELECT, v[0], 0);
			fast.IoWrite(DATA, v[1], 0);
			slow.Out(SELECT, v[0], 0);
			slow.Out(DATA, v[1], 0);
		}
		for(dword t = 1; t < 400; ++t)
		{
			fast.RunTo(t);
			slow.RunTo(t);
			ExpectSame(fast, slow, "tick", s.mixer, int(t));
		}
		// Then runs far longer than a frame, where counters skip many periods at once.
		for(dword t : { 30000u, 30001u, 77777u })
		{
			fast.RunTo(t);
			slow.RunTo(t);
			ExpectSame(fast, slow, "long run", s.mixer, int(t));
		}
		// Counters that ran unheard must be where stepping would have left them
		// once every channel sounds every generator.
		const byte loud[][2] = { { 7, 0 }, { 8, 0x1F }, { 9, 15 }, { 10, 0x10 } };
		for(const auto& v : loud)
		{
			fast.IoWrite(SELECT, v[0], 0);
			fast.IoWrite(DATA, v[1], 0);
			slow.Out(SELECT, v[0], 0);
			slow.Out(DATA, v[1], 0);
		}
		for(dword t = 77778; t < 78200; ++t)
		{
			fast.RunTo(t);
			slow.RunTo(t);
			ExpectSame(fast, slow, "all heard", s.mixer, int(t));
		}
	}
}
}//namespace
