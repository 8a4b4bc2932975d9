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
	int16_t* out = output;
	for(dword f = 0; f < frames; ++f)
	{
		int32_t left = 0, right = 0;
		for(int s = 0; s < n; ++s)
		{
			const eHeard& h = heard[s];
			int32_t l = h.hold_left, r = h.hold_right;
			if(f < h.ready)
			{
				const dword w = h.words[f];
				l = Signed(w & 0xFFFF);
				r = Signed(w >> 16);
			}
			left += l * h.gain;
			right += r * h.gain;
		}
		// Gain first, then the volume: both products stay within 32 bits.
		*out++ = Saturate(((left >> GAIN_SHIFT) * volume) >> VOLUME_SHIFT);
		*out++ = Saturate(((right >> GAIN_SHIFT) * volume) >> VOLUME_SHIFT);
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
