// The one sound output of the machine: the samples every sound device made
// in a frame, each at its own gain, summed, scaled by the volume and
// saturated to 16 bits, as the loudspeaker of the real machine hears all of
// them at once.
//
// Devices are added once with their gain (UNITY_GAIN is 1.0); a mix names
// the devices heard by a mask of their indices (bit i: the i-th added). A
// device's words are read as signed: its levels run from 0 to 32767 and the
// band-limiting filter rings past both ends by under a tenth, so a word from
// 0xC000 up is a small negative and every other word a positive level, even
// one just above 32767. Nothing allocated; integer arithmetic only.
#pragma once

#include "sound/device_sound.h"

class eSoundMixer
{
public:
	enum
	{
		MAX_SOURCES = 8,
		UNITY_GAIN = 256,
		FULL_VOLUME = 256,
		GAIN_SHIFT = 8,
		VOLUME_SHIFT = 8,
		BUFFER_FRAMES = eDeviceSound::BUFFER_SAMPLES,
		CHANNELS = 2,
		NEGATIVE_FROM = 0xC000,
		SAMPLE_MAX = 32767,
		SAMPLE_MIN = -32768,
	};
	static constexpr dword ALL = 0xFFFFFFFFu;

	eSoundMixer();

	// The device becomes source Count(); false (nothing added) once full.
	bool Add(eDeviceSound* device, int gain);
	void Clear() { count = 0; }
	int Count() const { return count; }
	eDeviceSound* Source(int i) const { return i >= 0 && i < count && i < MAX_SOURCES ? sources[i].device : nullptr; }

	// FULL_VOLUME is 100 %, 0 silence.
	void Volume(int volume_fraction) { volume = volume_fraction; }
	int Volume() const { return volume; }

	// Mixes what the sources of mask hold now into Output() and returns the
	// number of stereo frames: as many as every source holds, heard or not
	// (sources on different clocks end a frame a sample apart now and then;
	// the extra waits for the next mix). An empty source is heard at its
	// present level. The sources keep their samples until Consume.
	dword Mix(dword mask);
	// Left, right, left, ... of the last Mix.
	const int16_t* Output() const { return output; }
	// Takes the frames of the last Mix from every source, heard or not, so
	// none falls behind.
	void Consume();
	// Empties every source.
	void Drain();

	// A device's 16-bit word as a signed sample (see above).
	static int32_t Signed(dword word16)
	{
		return word16 >= NEGATIVE_FROM ? int32_t(word16) - 0x10000 : int32_t(word16);
	}

private:
	struct eSource
	{
		eDeviceSound* device;
		int32_t gain;
	};
	eSource sources[MAX_SOURCES];
	int count;
	int32_t volume;
	dword mixed;
	int16_t output[BUFFER_FRAMES * CHANNELS];
};
