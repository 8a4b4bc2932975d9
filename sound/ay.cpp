#include "sound/ay.h"

#include "core/state_stream.h"

namespace
{
// Bits each register keeps: 12-bit tone periods, 5-bit noise period and
// volumes (bit 4 = envelope mode), 4-bit envelope shape.
const byte REGISTER_MASK[eAY::REGISTER_COUNT] =
{
	0xFF, 0x0F, 0xFF, 0x0F, 0xFF, 0x0F, 0x1F, 0xFF,
	0x1F, 0x1F, 0x1F, 0xFF, 0xFF, 0x0F, 0xFF, 0xFF,
};
const byte MIXER_TONE_OFF = 0x01;       // shifted left by the channel number
const byte MIXER_NOISE_OFF = 0x08;
const byte VOLUME_ENVELOPE = 0x10;
const byte VOLUME_FIXED = 0x0F;
const byte SHAPE_ATTACK = 0x04;
const int NOISE_OUTPUT_SHIFT = 16;
const dword ALL_ONES = 0xFFFFFFFFu;
// Full level x 100 percent x three channels sharing the range.
const qword VOLUME_DIVISOR = 65535ull * 100 * 3;
}//namespace

const dword eAY::AY_LEVELS[LEVELS] =
{
	0, 0, 832, 832, 1216, 1216, 1778, 1778, 2628, 2628, 3859, 3859, 5392, 5392, 8830, 8830,
	10399, 10399, 16718, 16718, 23329, 23329, 29272, 29272, 36958, 36958, 46416, 46416, 55200, 55200, 65535, 65535,
};
const dword eAY::YM_LEVELS[LEVELS] =
{
	0, 0, 239, 464, 656, 810, 1006, 1234, 1553, 1922, 2322, 2614, 3121, 3766, 4400, 5024,
	5969, 7157, 8418, 9620, 11425, 13695, 15941, 18270, 21762, 26144, 30512, 34884, 41426, 49410, 57506, 65535,
};
// Percent of full volume: A left, A right, B left, B right, C left, C right.
const byte eAY::PANS[STEREO_MONO + 1][TABLES] =
{
	{ 100, 10, 66, 66, 10, 100 },    // abc
	{ 100, 10, 10, 100, 66, 66 },    // acb
	{ 66, 66, 100, 10, 10, 100 },    // bac
	{ 10, 100, 100, 10, 66, 66 },    // bca
	{ 66, 66, 10, 100, 100, 10 },    // cab
	{ 10, 100, 66, 66, 100, 10 },    // cba
	{ 100, 100, 100, 100, 100, 100 },// mono
};

eAY::eAY(int which)
	: tick(0), noise_counter(0), env_counter(0), env_level(0), env_step(0), noise_out(0), noise_shift(NOISE_SEED),
	  noise_period(0), env_period(0), tick_multiplier(0), selected(0), select_8bit(0), tick_rate(0),
	  system_clock(SYSTEM_CLOCK), total_ticks(0), total_tacts(0), mix_dirty(true), chip(which), turbo_sound(false),
	  active_chip(0)
{
	for(int c = 0; c < CHANNELS; ++c)
	{
		tone_counter[c] = 0;
		tone_out[c] = 0;
		tone_off[c] = noise_off[c] = env_on[c] = 0;
		fixed_index[c] = 0;
		tone_period[c] = 0;
	}
	for(byte& r : registers)
		r = 0;
	for(auto& table : volumes)
		for(dword& v : table)
			v = 0;
	SetClocks(SYSTEM_CLOCK, CHIP_CLOCK, DEFAULT_SAMPLE_RATE);
	SetVolumes(GLOBAL_VOLUME, AY_LEVELS, PANS[STEREO_ABC]);
	for(int r = 0; r <= R_ENV_SHAPE; ++r)
		registers[r] = 0;
	ReapplyRegisters();
}

void eAY::Reset()
{
	// The I/O port registers 14 and 15 keep their contents.
	for(int r = 0; r <= R_ENV_SHAPE; ++r)
		registers[r] = 0;
	active_chip = 0;
	ReapplyRegisters();
}

void eAY::IoRead(word port, byte* value, int tact)
{
	(void)port;
	(void)tact;
	// The inactive chip of a TurboSound pair leaves the bus to the other.
	if(!Active())
		return;
	*value = selected < REGISTER_COUNT ? registers[selected] : 0xFF;
}

void eAY::IoWrite(word port, byte value, int tact)
{
	if((port & SELECT_MASK) == SELECT_PORT)
	{
		if(turbo_sound && (value == SELECT_FIRST_CHIP || value == SELECT_SECOND_CHIP))
		{
			active_chip = value == SELECT_FIRST_CHIP ? 0 : 1;
			return;
		}
		if(Active())
			selected = select_8bit ? value : byte(value & (REGISTER_COUNT - 1));
	}
	else if(Active())
		WriteRegister(dword(tact), value);
}

void eAY::TurboSound(bool on)
{
	turbo_sound = on;
	if(!on)
		active_chip = 0;
}

void eAY::SaveSelectState(eStateWriter& out) const
{
	out.Bool(turbo_sound);
	out.U8(byte(active_chip));
}

bool eAY::LoadSelectState(eStateReader& in, bool apply)
{
	const bool on = in.Bool();
	const byte active = in.U8();
	in.Check(active <= 1 && (on || !active));
	if(in.Ok() && apply)
	{
		turbo_sound = on;
		active_chip = active;
	}
	return in.Ok();
}

void eAY::WriteRegister(dword tact, byte value)
{
	const byte r = selected;
	if(r >= REGISTER_COUNT)
		return;
	value &= REGISTER_MASK[r];
	// Writing the shape restarts the envelope even with the same value.
	if(r != R_ENV_SHAPE && registers[r] == value)
		return;
	registers[r] = value;
	// Bring the generator up to the write before its state changes.
	if(tact)
		RunTo((tact * tick_multiplier) >> MULTIPLIER_SHIFT);
	ApplyRegister(r);
}

void eAY::ApplyRegister(int r)
{
	mix_dirty = true;
	switch(r)
	{
	case R_TONE_A_FINE: case R_TONE_A_COARSE:
	case R_TONE_B_FINE: case R_TONE_B_COARSE:
	case R_TONE_C_FINE: case R_TONE_C_COARSE:
	{
		const int c = r / 2;
		tone_period[c] = registers[c * 2] + 256 * registers[c * 2 + 1];
		break;
	}
	case R_NOISE_PERIOD:
		noise_period = dword(registers[R_NOISE_PERIOD]) * 2;
		break;
	case R_MIXER:
		for(int c = 0; c < CHANNELS; ++c)
		{
			tone_off[c] = (registers[R_MIXER] & (MIXER_TONE_OFF << c)) ? ALL_ONES : 0;
			noise_off[c] = (registers[R_MIXER] & (MIXER_NOISE_OFF << c)) ? ALL_ONES : 0;
		}
		break;
	case R_VOLUME_A: case R_VOLUME_B: case R_VOLUME_C:
	{
		const int c = r - R_VOLUME_A;
		const byte v = registers[r];
		env_on[c] = (v & VOLUME_ENVELOPE) ? ALL_ONES : 0;
		// Odd indices: fixed volume n sounds like envelope level 2n + 1.
		fixed_index[c] = (v & VOLUME_ENVELOPE) ? 0 : (v & VOLUME_FIXED) * 2 + 1;
		break;
	}
	case R_ENV_FINE: case R_ENV_COARSE:
		env_period = registers[R_ENV_FINE] + 256 * registers[R_ENV_COARSE];
		break;
	case R_ENV_SHAPE:
		env_counter = 0;
		if(registers[R_ENV_SHAPE] & SHAPE_ATTACK)
		{
			env_level = 0;
			env_step = 1;
		}
		else
		{
			env_level = ENV_MAX;
			env_step = -1;
		}
		break;
	default:
		break;
	}
}

namespace
{
// What one channel's mix reads that stays fixed while the generator runs.
struct eChannelMix
{
	dword tone_off;
	dword noise_off;
	dword fixed_index;
	dword env_on;
	const dword* left;
	const dword* right;

	dword Index(dword tone, dword noise, dword env) const
	{
		return (tone | tone_off) & (noise | noise_off) & (fixed_index | (env & env_on));
	}
	// Without the envelope the index is either 0 or the fixed one; when both
	// sound the same (volume 0 is the common case) the channel cannot change.
	bool Constant() const
	{
		if(env_on)
			return false;
		return (tone_off & noise_off) || (left[0] == left[fixed_index] && right[0] == right[fixed_index]);
	}
};

inline bool ToneTick(dword& counter, dword period, dword& out)
{
	// A period of 0 flips every tick, exactly like 1.
	if(++counter < period)
		return false;
	counter = 0;
	out = ~out;
	return true;
}

// Every counter of the chip fires on the tick it reaches its period (at
// once when it is already there or past it) and restarts from 0.
inline dword TicksToEvent(dword counter, dword period)
{
	return counter + 1 < period ? period - counter : 1;
}

// Runs a counter n ticks ahead; returns how often it fired.
inline dword AdvanceCounter(dword& counter, dword period, dword n)
{
	const dword first = TicksToEvent(counter, period);
	if(n < first)
	{
		counter += n;
		return 0;
	}
	const dword every = period ? period : 1;
	const dword rest = n - first;
	if(rest < every)
	{
		counter = rest;
		return 1;
	}
	counter = rest % every;
	return 1 + rest / every;
}

// 17-bit shifter with feedback from bits 13 and 16.
inline dword NoiseStep(dword shift)
{
	return ((shift * 2) + 1) ^ (((shift >> 13) ^ (shift >> 16)) & 1);
}

// n steps at once. Bit j of the shifter is the bit it took in j steps ago,
// and each new bit is NOT(bit 13 XOR bit 16) of the step before: the next 14
// new bits come from bits already there, all in one shift and one mask.
inline dword NoiseSteps(dword shift, dword n)
{
	enum { BLOCK = 14, BLOCK_MASK = (1 << BLOCK) - 1, TAP_DISTANCE = 16 - 13 };
	for(; n >= BLOCK; n -= BLOCK)
		shift = (shift << BLOCK) | (~(shift ^ (shift >> TAP_DISTANCE)) & BLOCK_MASK);
	for(; n; --n)
		shift = NoiseStep(shift);
	return shift;
}

inline dword NoiseOutput(dword shift)
{
	return 0 - ((shift >> NOISE_OUTPUT_SHIFT) & 1);
}

// One envelope step in the given shape.
inline void EnvelopeStep(int32_t& level, int32_t& step, byte shape)
{
	const int32_t next = level + step;
	if(next >= 0 && next <= eAY::ENV_MAX)
	{
		level = next;
		return;
	}
	switch(shape)
	{
	case 8: case 12:            // saw: the ramp starts again
		level = next & eAY::ENV_MAX;
		break;
	case 10: case 14:           // triangle: the end value is held for one more step
		step = -step;
		break;
	case 11: case 13:           // ramp, then hold loud
		level = eAY::ENV_MAX;
		step = 0;
		break;
	default:                    // one ramp, then silence
		level = 0;
		step = 0;
		break;
	}
}
}//namespace

// The generator state lives in locals for the run (the registers cannot
// change inside it) so that it stays in registers; it is written back once
// at the end. Only what the mix can hear is run tick by tick, and only on
// the ticks where one of those counters fires: a generator no channel listens
// to (tone off, noise off, envelope unused, or a channel that sounds the same
// either way) is moved to the target in one go, as are the counters between
// their events. Mixing happens on the same ticks as running every tick would.
// The generators for one run: which counters the mix hears, and their state.
struct eAY::eRun
{
	eChannelMix mix[CHANNELS];
	bool tone_heard[CHANNELS];
	bool noise_heard;
	bool env_heard;
	// Silent or steady channels: once mixed, the output holds for the whole run.
	bool constant;
	dword counter[CHANNELS];
	dword out[CHANNELS];
	dword period[CHANNELS];
	dword n_counter;
	dword n_shift;
	dword n_out;
	dword n_period;
	dword e_counter;
	int32_t e_level;
	int32_t e_step;
	dword e_period;
	byte shape;

	explicit eRun(const eAY& ay);
	void SkipUnheard(dword ticks);
	dword Idle(dword room);
	bool Tick();
	void Levels(dword& l, dword& r) const;
	void Store(eAY& ay) const;
};

inline eAY::eRun::eRun(const eAY& ay)
	: noise_heard(false), env_heard(false), n_counter(ay.noise_counter), n_shift(ay.noise_shift),
	  n_out(ay.noise_out), n_period(ay.noise_period), e_counter(ay.env_counter), e_level(ay.env_level),
	  e_step(ay.env_step), e_period(ay.env_period), shape(ay.registers[R_ENV_SHAPE])
{
	for(int c = 0; c < CHANNELS; ++c)
	{
		mix[c] = { ay.tone_off[c], ay.noise_off[c], ay.fixed_index[c], ay.env_on[c], ay.volumes[c * 2],
			ay.volumes[c * 2 + 1] };
		counter[c] = ay.tone_counter[c];
		out[c] = ay.tone_out[c];
		period[c] = ay.tone_period[c];
	}
	// What each channel's sound depends on.
	for(int c = 0; c < CHANNELS; ++c)
	{
		const bool varies = !mix[c].Constant();
		tone_heard[c] = varies && !ay.tone_off[c];
		noise_heard = noise_heard || (varies && !ay.noise_off[c]);
		env_heard = env_heard || (varies && ay.env_on[c]);
	}
	constant = mix[0].Constant() && mix[1].Constant() && mix[2].Constant();
}

// What the mix cannot hear goes straight to the end of the run.
inline void eAY::eRun::SkipUnheard(dword ticks)
{
	for(int c = 0; c < CHANNELS; ++c)
		if(!tone_heard[c] && (AdvanceCounter(counter[c], period[c], ticks) & 1))
			out[c] = ~out[c];
	if(!noise_heard)
	{
		const dword steps = AdvanceCounter(n_counter, n_period, ticks);
		if(steps)
		{
			n_shift = NoiseSteps(n_shift, steps);
			n_out = NoiseOutput(n_shift);
		}
	}
	if(!env_heard)
	{
		dword steps = AdvanceCounter(e_counter, e_period, ticks);
		// A held envelope keeps its level however often it steps.
		if(e_step)
			while(steps--)
				EnvelopeStep(e_level, e_step, shape);
	}
}

// Nothing to mix before the next tick on which a heard counter fires: the
// heard counters move on to just before it, at most room ticks. Returns the
// ticks moved.
inline dword eAY::eRun::Idle(dword room)
{
	dword next = room + 1;
	for(int c = 0; c < CHANNELS; ++c)
		if(tone_heard[c])
		{
			const dword k = TicksToEvent(counter[c], period[c]);
			next = k < next ? k : next;
		}
	if(noise_heard)
	{
		const dword k = TicksToEvent(n_counter, n_period);
		next = k < next ? k : next;
	}
	if(env_heard)
	{
		const dword k = TicksToEvent(e_counter, e_period);
		next = k < next ? k : next;
	}
	const dword idle = next > room ? room : next - 1;
	for(int c = 0; c < CHANNELS; ++c)
		if(tone_heard[c])
			counter[c] += idle;
	if(noise_heard)
		n_counter += idle;
	if(env_heard)
		e_counter += idle;
	return idle;
}

// One tick of the heard generators; true when an output the mix reads changed.
inline bool eAY::eRun::Tick()
{
	bool changed = false;
	for(int c = 0; c < CHANNELS; ++c)
		if(tone_heard[c] && ToneTick(counter[c], period[c], out[c]))
			changed = true;
	if(noise_heard && ++n_counter >= n_period)
	{
		n_counter = 0;
		n_shift = NoiseStep(n_shift);
		// Random by design: keep the test out of the branch predictor.
		const dword o = NoiseOutput(n_shift);
		changed |= o != n_out;
		n_out = o;
	}
	if(env_heard && ++e_counter >= e_period)
	{
		e_counter = 0;
		const int32_t before = e_level;
		EnvelopeStep(e_level, e_step, shape);
		if(e_level != before)
			changed = true;
	}
	return changed;
}

// The left and right levels of the three channels as they sound now.
inline void eAY::eRun::Levels(dword& l, dword& r) const
{
	const dword env = dword(e_level);
	const dword ia = mix[0].Index(out[0], n_out, env);
	const dword ib = mix[1].Index(out[1], n_out, env);
	const dword ic = mix[2].Index(out[2], n_out, env);
	l = mix[0].left[ia] + mix[1].left[ib] + mix[2].left[ic];
	r = mix[0].right[ia] + mix[1].right[ib] + mix[2].right[ic];
}

inline void eAY::eRun::Store(eAY& ay) const
{
	for(int c = 0; c < CHANNELS; ++c)
	{
		ay.tone_counter[c] = counter[c];
		ay.tone_out[c] = out[c];
	}
	ay.noise_counter = n_counter;
	ay.noise_shift = n_shift;
	ay.noise_out = n_out;
	ay.env_counter = e_counter;
	ay.env_level = e_level;
	ay.env_step = e_step;
}

void eAY::RunTo(dword target)
{
	if(tick >= target)
		return;
	eRun run(*this);
	run.SkipUnheard(target - tick);
	dword t = tick;
	bool dirty = mix_dirty;
	bool settled = false;
	while(t < target)
	{
		if(settled)
		{
			t = target;
			break;
		}
		if(!dirty)
		{
			t += run.Idle(target - t);
			if(t == target)
				break;
		}
		++t;
		if(run.Tick())
			dirty = true;
		// The mix only changes when a heard output, the envelope, a register
		// or the volume tables did; most ticks change none of them.
		if(!dirty || settled)
			continue;
		dirty = false;
		settled = run.constant;
		dword l, r;
		run.Levels(l, r);
		if(l != left || r != right)
			eDeviceSound::SetLevels(t, l, r);
	}
	tick = t;
	run.Store(*this);
	mix_dirty = dirty && !settled;
}

void eAY::FrameEnd(dword tacts)
{
	// The exact tick of the frame end comes from the running totals, so the
	// rounding of the tick multiplier never accumulates.
	const dword end = dword((total_tacts + tacts) * tick_rate / system_clock) - dword(total_ticks);
	RunTo(end);
	eDeviceSound::FrameEnd(tick);
	total_tacts += tacts;
	total_ticks += tick;
	tick = 0;
}

void eAY::ReapplyRegisters()
{
	for(int i = 0; i < REGISTER_COUNT; ++i)
	{
		selected = byte(i);
		const byte value = registers[i];
		// The first write gets past the unchanged-value test, the second restores.
		WriteRegister(0, value ^ 1);
		WriteRegister(0, value);
	}
}

void eAY::SetClocks(dword cpu_clock, dword chip_clock, dword output_rate)
{
	system_clock = cpu_clock;
	tick_rate = chip_clock / TICK_DIVIDER;
	tick_multiplier = dword((qword(tick_rate) << MULTIPLIER_SHIFT) / system_clock);
	SetTimings(tick_rate, output_rate);
	noise_shift = NOISE_SEED;
	total_ticks = 0;
	total_tacts = 0;
	tick = 0;
	ReapplyRegisters();
}

void eAY::SetVolumes(dword global_volume, const dword* levels, const byte* pans)
{
	for(int j = 0; j < TABLES; ++j)
		for(int i = 0; i < LEVELS; ++i)
			volumes[j][i] = dword(qword(global_volume) * levels[i] * pans[j] / VOLUME_DIVISOR);
	mix_dirty = true;
}

void eAY::ApplySoundSettings(int chip_type, int stereo)
{
	select_8bit = chip_type != CHIP_AY ? ALL_ONES : 0;
	const int pan = stereo >= STEREO_ABC && stereo < STEREO_MONO ? stereo : STEREO_MONO;
	SetVolumes(GLOBAL_VOLUME, chip_type == CHIP_AY ? AY_LEVELS : YM_LEVELS, PANS[pan]);
}

void eAY::SaveState(eStateWriter& out) const
{
	out.U32(tick_rate);
	out.U32(system_clock);
	out.Bytes(registers, REGISTER_COUNT);
	out.U8(selected);
	out.U32(tick);
	for(int c = 0; c < CHANNELS; ++c)
	{
		out.U32(tone_counter[c]);
		out.U32(tone_out[c]);
	}
	out.U32(noise_counter);
	out.U32(noise_shift);
	out.U32(noise_out);
	out.U32(env_counter);
	out.S32(env_level);
	out.S32(env_step);
	out.U64(total_ticks);
	out.U64(total_tacts);
	out.Bool(mix_dirty);
	SaveRendererState(out);
}

bool eAY::LoadState(eStateReader& in, bool apply)
{
	const dword rate = in.U32();
	const dword saved_clock = in.U32();
	byte regs[REGISTER_COUNT];
	in.Bytes(regs, REGISTER_COUNT);
	const byte new_selected = in.U8();
	const dword new_tick = in.U32();
	dword counters[CHANNELS], outs[CHANNELS];
	for(int c = 0; c < CHANNELS; ++c)
	{
		counters[c] = in.U32();
		outs[c] = in.U32();
	}
	const dword n_counter = in.U32();
	const dword n_shift = in.U32();
	const dword n_out = in.U32();
	const dword e_counter = in.U32();
	const int32_t e_level = in.S32();
	const int32_t e_step = in.S32();
	const qword ticks = in.U64();
	const qword tacts = in.U64();
	const bool dirty = in.Bool();
	in.Check(rate == tick_rate && saved_clock == system_clock);
	for(int r = 0; r < REGISTER_COUNT; ++r)
		in.Check(!(regs[r] & ~REGISTER_MASK[r]));
	for(int c = 0; c < CHANNELS; ++c)
		in.Check(outs[c] == 0 || outs[c] == ALL_ONES);
	in.Check(n_out == 0 || n_out == ALL_ONES);
	in.Check(e_level >= 0 && e_level <= ENV_MAX && e_step >= -1 && e_step <= 1);
	// Between frames the chip's ticks follow from the T-states exactly; a
	// state where they do not would have the next frame run an arbitrary
	// number of ticks. A 64-bit product of 32-bit totals: no overflow before
	// 2^32 frames. The clock is checked above, but a failed check does not
	// stop reading: a zero clock must not reach the division.
	in.Check(new_tick == 0 && tacts < (qword(1) << 40) && saved_clock != 0 && ticks == tacts * rate / saved_clock);
	eStateReader renderer = in;
	if(!LoadRendererState(in, false) || !apply)
		return in.Ok();
	for(int r = 0; r < REGISTER_COUNT; ++r)
	{
		registers[r] = regs[r];
		// Writing the shape would restart the envelope: its state is restored below.
		if(r != R_ENV_SHAPE)
			ApplyRegister(r);
	}
	selected = new_selected;
	tick = new_tick;
	for(int c = 0; c < CHANNELS; ++c)
	{
		tone_counter[c] = counters[c];
		tone_out[c] = outs[c];
	}
	noise_counter = n_counter;
	noise_shift = n_shift;
	noise_out = n_out;
	env_counter = e_counter;
	env_level = e_level;
	env_step = e_step;
	total_ticks = ticks;
	total_tacts = tacts;
	mix_dirty = dirty;
	return LoadRendererState(renderer, true);
}
