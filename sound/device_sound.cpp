#include "sound/device_sound.h"

#include <cmath>
#include <cstring>

#include "core/state_stream.h"

namespace xSound
{
namespace
{
struct eFilterTables
{
	eFilterTables()
	{
		const double pi = 3.14159265358979323846;
		// The window and the sinc are both even about the centre: compute one
		// half and mirror it, so tap i equals tap 127 - i to the last bit.
		for(int n = 0; n < FILTER_HALF; ++n)
		{
			const double window = 0.54 - 0.46 * std::cos(2.0 * pi * n / (FILTER_TAPS - 1));
			// The kernel spans two sample periods, so its sinc crosses zero once per period.
			const double x = (n - (FILTER_TAPS - 1) / 2.0) / FILTER_TAPS;
			kernel[n] = window * std::sin(pi * x) / (pi * x);
			kernel[FILTER_TAPS - 1 - n] = kernel[n];
		}
		double sum = 0.0;
		for(int n = 0; n < FILTER_TAPS; ++n)
			sum += kernel[n];
		for(int n = 0; n < FILTER_TAPS; ++n)
			kernel[n] /= sum;
		double running = 0.0;
		for(int i = 0; i < FILTER_TAPS; ++i)
		{
			// The half-way entry is exactly 0.5 by symmetry; the nudge keeps
			// rounding noise in the last bit from truncating it to 32767. No
			// other entry lies within 0.009 of an integer, so none moves.
			integral[i] = int32_t(running * FULL_WEIGHT + TRUNCATION_NUDGE);
			running += kernel[i];
		}
	}
	static constexpr double TRUNCATION_NUDGE = 1e-6;
	double kernel[FILTER_TAPS];
	int32_t integral[FILTER_TAPS];
};

const eFilterTables& Tables()
{
	static const eFilterTables tables;
	return tables;
}
// Built during start-up, before any device renders.
const eFilterTables& tables_at_start = Tables();
}//namespace

const double* FilterKernel() { return Tables().kernel; }
const int32_t* FilterIntegral() { return Tables().integral; }
}//namespace xSound

eDeviceSound::eDeviceSound()
	: left(0), right(0), write_pos(buffer), clock(DEFAULT_CLOCK), sample_rate(DEFAULT_SAMPLE_RATE),
	  render_pos(0), frame_base(0), next_left(0), next_right(0), cur_left(0), cur_right(0), speaker_on(false)
{
	PrepareTicks();
	for(dword& s : buffer)
		s = 0;
}

void eDeviceSound::SetTimings(dword _clock, dword _sample_rate)
{
	clock = _clock;
	sample_rate = _sample_rate;
	PrepareTicks();
	render_pos = 0;
	frame_base = 0;
	write_pos = buffer;
}

void eDeviceSound::ConsumeSamples(dword count)
{
	const dword ready = dword(write_pos - buffer);
	if(count >= ready)
	{
		write_pos = buffer;
		return;
	}
	memmove(buffer, buffer + count, (ready - count) * sizeof(dword));
	write_pos = buffer + (ready - count);
}

void eDeviceSound::FrameStart()
{
	frame_base = render_pos;
}

void eDeviceSound::FrameEnd(dword tacts)
{
	RenderTo(frame_base + Ticks(tacts));
}

void eDeviceSound::SetLevels(dword tact, dword _left, dword _right)
{
	if(_left == left && _right == right)
		return;
	RenderTo(frame_base + Ticks(tact));
	left = _left;
	right = _right;
}

// Ticks(t) is floor(t x K / clock) with K = sample_rate x SAMPLE_TICKS, the
// exact quotient, found without a division (a 64-bit one is a long library
// call on a 32-bit ARM). K / clock is split into its whole part W and a
// 32-bit binary fraction F, rounded down: t x W + (t x F) / 2^32 is the
// quotient or one less, since the fraction's rounding loses less than
// t / 2^32 < 1. The remainder t x K - estimate x clock then lies in
// [0, 2 x clock) and is exact in 32-bit arithmetic, whatever wraps, so one
// comparison corrects the estimate.
void eDeviceSound::PrepareTicks()
{
	tick_k = sample_rate << TICK_SHIFT;
	if(!clock)
	{
		tick_whole = tick_fraction = 0;
		return;
	}
	tick_whole = tick_k / clock;
	tick_fraction = dword((qword(tick_k % clock) << 32) / clock);
}

dword eDeviceSound::Ticks(dword tact) const
{
	dword ticks = tact * tick_whole + dword((qword(tact) * tick_fraction) >> 32);
	if(tact * tick_k - ticks * clock >= clock)
		++ticks;
	return ticks;
}

void eDeviceSound::SpeakerFilter(bool on)
{
	speaker_on = on;
	// Switched on, it starts from the present level: no thump.
	speaker.Settle(int32_t(left));
}

static int32_t SignedWord(dword w)
{
	return int32_t(int16_t(word(w)));
}

dword eDeviceSound::Speak(dword sample)
{
	const dword w = word(speaker.Run(SignedWord(sample)));
	return (w << 16) | w;
}

void eDeviceSound::Emit(dword sum_left, dword sum_right)
{
	const dword sample = ((sum_right >> 16) << 16) | (sum_left >> 16);
	*write_pos = speaker_on ? Speak(sample) : sample;
	if(++write_pos == buffer + BUFFER_SAMPLES)
		write_pos = buffer;
}

void eDeviceSound::Fill(dword sum_left, dword sum_right, dword count)
{
	const dword sample = ((sum_right >> 16) << 16) | (sum_left >> 16);
	// Through the speaker filter, samples differ until it settles on the level.
	while(count && speaker_on)
	{
		const dword room = dword(buffer + BUFFER_SAMPLES - write_pos);
		const dword n = count < room ? count : room;
		const dword ran = speaker.RunHeld(SignedWord(sample), write_pos, n);
		write_pos += ran;
		count -= ran;
		if(write_pos == buffer + BUFFER_SAMPLES)
			write_pos = buffer;
		if(ran < n)
			break;                                // settled
	}
	const dword steady = speaker_on ? (sample << 16) | (sample & 0xFFFF) : sample;
	while(count)
	{
		const dword room = dword(buffer + BUFFER_SAMPLES - write_pos);
		const dword n = count < room ? count : room;
		for(dword i = 0; i < n; ++i)
			write_pos[i] = steady;
		write_pos += n;
		count -= n;
		if(write_pos == buffer + BUFFER_SAMPLES)
			write_pos = buffer;
	}
}

// Output sample n takes the first half of the kernel over sample slot n-1 and
// the second half over slot n; it is emitted as the position leaves slot n.
// The integral table gives the exact weight of any part of a slot, so a level
// held from p to end adds L x (I[end] - I[p]) to each sample it touches. All
// sums are 32-bit and wrap, and slots are compared by exclusive-or, so the
// position may run past 2^32 without a glitch.
void eDeviceSound::RenderTo(dword end)
{
	const int32_t* I = xSound::FilterIntegral();
	const dword* second = reinterpret_cast<const dword*>(I + xSound::FILTER_HALF);
	const dword* first = reinterpret_cast<const dword*>(I);
	dword p = render_pos;
	const dword l = left;
	const dword r = right;

	if(!((p ^ end) >> TICK_SHIFT))
	{
		const dword pf = p & TICK_FRACTION;
		const dword ef = end & TICK_FRACTION;
		cur_left += l * (second[ef] - second[pf]);
		cur_right += r * (second[ef] - second[pf]);
		next_left += l * (first[ef] - first[pf]);
		next_right += r * (first[ef] - first[pf]);
		render_pos = end;
		return;
	}

	// Finish the slot the position is in.
	{
		const dword pf = p & TICK_FRACTION;
		const dword rest_second = xSound::FULL_WEIGHT - second[pf];
		const dword rest_first = xSound::HALF_WEIGHT - first[pf];
		Emit(cur_left + l * rest_second, cur_right + r * rest_second);
		cur_left = next_left + l * rest_first;
		cur_right = next_right + r * rest_first;
		p = (p | TICK_FRACTION) + 1;
	}

	// Whole slots at a constant level: every sample is L. The position is at
	// a slot start here, so the slots up to the end's are counted at once.
	const dword hold_left = l * xSound::HALF_WEIGHT;
	const dword hold_right = r * xSound::HALF_WEIGHT;
	const dword slots = (end - p) >> TICK_SHIFT;
	if(slots)
	{
		Emit(cur_left + hold_left, cur_right + hold_right);
		cur_left = hold_left;
		cur_right = hold_right;
		Fill(hold_left + hold_left, hold_right + hold_right, slots - 1);
		p += slots << TICK_SHIFT;
	}

	// The partial slot the end lies in.
	const dword ef = end & TICK_FRACTION;
	cur_left += l * (second[ef] - xSound::HALF_WEIGHT);
	cur_right += r * (second[ef] - xSound::HALF_WEIGHT);
	next_left = l * first[ef];
	next_right = r * first[ef];
	render_pos = end;
}

void eDeviceSound::SaveRendererState(eStateWriter& out) const
{
	out.U32(left);
	out.U32(right);
	out.U32(render_pos);
	out.U32(frame_base);
	out.U32(next_left);
	out.U32(next_right);
	out.U32(cur_left);
	out.U32(cur_right);
}

bool eDeviceSound::LoadRendererState(eStateReader& in, bool apply)
{
	dword v[8];
	for(dword& x : v)
		x = in.U32();
	if(!in.Ok() || !apply)
		return in.Ok();
	left = v[0];
	right = v[1];
	render_pos = v[2];
	frame_base = v[3];
	next_left = v[4];
	next_right = v[5];
	cur_left = v[6];
	cur_right = v[7];
	write_pos = buffer;
	return true;
}
