#include "sound/mixer.h"

eSoundMixer::eSoundMixer() : sources(), count(0), volume(FULL_VOLUME), mixed(0)
{
	for(int16_t& s : output)
		s = 0;
}

bool eSoundMixer::Add(eDeviceSound* device, int gain)
{
	if(count >= MAX_SOURCES || !device)
		return false;
	sources[count++] = { device, gain };
	return true;
}

static int16_t Saturate(int32_t v)
{
	if(v > eSoundMixer::SAMPLE_MAX)
		return int16_t(eSoundMixer::SAMPLE_MAX);
	if(v < eSoundMixer::SAMPLE_MIN)
		return int16_t(eSoundMixer::SAMPLE_MIN);
	return int16_t(v);
}

dword eSoundMixer::Mix(dword mask)
{
	struct eHeard
	{
		const dword* words;
		dword ready;
		int32_t gain;
		int32_t hold_left;
		int32_t hold_right;
	};
	eHeard heard[MAX_SOURCES];
	int n = 0;
	dword frames = 0;
	bool any = false;
	for(int i = 0; i < count; ++i)
	{
		const eDeviceSound* d = sources[i].device;
		const dword ready = d->ReadyBytes() / eDeviceSound::BYTES_PER_SAMPLE;
		if(ready && (!any || ready < frames))
		{
			frames = ready;
			any = true;
		}
		if(mask & (1u << i))
			heard[n++] = { d->SampleBuffer(), ready, sources[i].gain, int32_t(d->LevelLeft()), int32_t(d->LevelRight()) };
	}
	mixed = frames;
	// Source by source over a block of frames rather than frame by frame
	// over every source: each source's loop is short and branch-free, an
	// empty source adds its held level once per block, and a block of zero
	// words (a silent source: most of them most of the time) is skipped.
	// The first source that sounds sets the sums, the others add to them;
	// when none does, the block is one frame of held levels repeated.
	enum { BLOCK = 256 };
	int32_t sum_left[BLOCK], sum_right[BLOCK];
	int16_t* out = output;
	for(dword start = 0; start < frames; start += BLOCK)
	{
		const dword m = frames - start < BLOCK ? frames - start : dword(BLOCK);
		int32_t held_left = 0, held_right = 0;
		bool summed = false;
		for(int s = 0; s < n; ++s)
		{
			const eHeard& h = heard[s];
			// Every source not empty holds at least frames samples.
			if(!h.ready)
			{
				held_left += h.hold_left * h.gain;
				held_right += h.hold_right * h.gain;
				continue;
			}
			const dword* words = h.words + start;
			dword sounding = 0;
			for(dword f = 0; f < m; ++f)
				sounding |= words[f];
			if(!sounding)
				continue;
			const int32_t gain = h.gain;
			if(!summed)
			{
				for(dword f = 0; f < m; ++f)
				{
					const dword w = words[f];
					sum_left[f] = Signed(w & 0xFFFF) * gain;
					sum_right[f] = Signed(w >> 16) * gain;
				}
				summed = true;
				continue;
			}
			for(dword f = 0; f < m; ++f)
			{
				const dword w = words[f];
				sum_left[f] += Signed(w & 0xFFFF) * gain;
				sum_right[f] += Signed(w >> 16) * gain;
			}
		}
		// Gain first, then the volume: both products stay within 32 bits.
		if(!summed)
		{
			const int16_t left = Saturate(((held_left >> GAIN_SHIFT) * volume) >> VOLUME_SHIFT);
			const int16_t right = Saturate(((held_right >> GAIN_SHIFT) * volume) >> VOLUME_SHIFT);
			for(dword f = 0; f < m; ++f)
			{
				*out++ = left;
				*out++ = right;
			}
			continue;
		}
		for(dword f = 0; f < m; ++f)
		{
			*out++ = Saturate((((sum_left[f] + held_left) >> GAIN_SHIFT) * volume) >> VOLUME_SHIFT);
			*out++ = Saturate((((sum_right[f] + held_right) >> GAIN_SHIFT) * volume) >> VOLUME_SHIFT);
		}
	}
	return frames;
}

void eSoundMixer::Consume()
{
	for(int i = 0; i < count; ++i)
		sources[i].device->ConsumeSamples(mixed);
	mixed = 0;
}

void eSoundMixer::Drain()
{
	for(int i = 0; i < count; ++i)
		sources[i].device->ConsumeSamples();
	mixed = 0;
}
