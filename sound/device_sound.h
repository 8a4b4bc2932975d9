// Base of every device that makes sound: the beeper, the AY and the tape.
//
// A sound device only says "from time T on, the output is L left, R right".
// This class turns that stream of level changes into 44100 Hz 16-bit stereo
// samples, convolving the piecewise-constant level with a two-sample-period
// windowed-sinc kernel so that edges between two samples come out band-limited
// instead of aliased. Time arguments are in the device's own clock (3.5 MHz
// T-states unless SetTimings says otherwise), counted from the frame start.
// Internally time runs in sub-sample ticks: 64 per output sample period, in a
// 32-bit counter that wraps. No ports of its own; nothing allocated at run time.
#pragma once

#include "core/device.h"
#include "sound/speaker_filter.h"

class eStateReader;
class eStateWriter;

namespace xSound
{
enum
{
	FILTER_TAPS = 128,           // two output sample periods
	FILTER_HALF = FILTER_TAPS / 2,
	FULL_WEIGHT = 0x10000,       // the kernel's taps sum to 1.0 in 16.16 fixed point
	HALF_WEIGHT = 0x8000,        // each half of the symmetric kernel sums to 0.5
};
// The windowed-sinc taps (sum 1.0), 64 per output sample period.
const double* FilterKernel();
// Entry i: taps 0 .. i-1 summed, times 65536, truncated. Entry 0 is 0.
const int32_t* FilterIntegral();
}//namespace xSound

class eDeviceSound : public eDevice
{
public:
	enum
	{
		DEFAULT_CLOCK = 3500000,
		DEFAULT_SAMPLE_RATE = 44100,
		TICK_SHIFT = 6,                    // 64 sub-sample ticks per sample
		SAMPLE_TICKS = 1 << TICK_SHIFT,
		TICK_FRACTION = SAMPLE_TICKS - 1,
		BUFFER_SAMPLES = 16384,            // stereo words: 65536 bytes
		BYTES_PER_SAMPLE = 4,
	};

	eDeviceSound();

	// Changes the unit of the time arguments and the output rate; restarts the
	// output at the buffer start and the time base at 0.
	void SetTimings(dword clock, dword sample_rate);

	void FrameStart() override;
	// Renders the current levels up to the frame's end; the levels stay.
	void FrameEnd(dword tacts) override;
	// From tact on the output is left/right. Unchanged levels cost nothing.
	virtual void SetLevels(dword tact, dword left, dword right);

	// Stereo words: left in bits 0-15, right in bits 16-31.
	const dword* SampleBuffer() const { return buffer; }
	dword ReadyBytes() const { return dword(write_pos - buffer) * BYTES_PER_SAMPLE; }
	// The host always takes everything ReadyBytes reported.
	void ConsumeSamples() { write_pos = buffer; }
	// Takes the first count samples; the rest move to the buffer's start.
	void ConsumeSamples(dword count);

	dword Clock() const { return clock; }
	dword SampleRate() const { return sample_rate; }
	dword LevelLeft() const { return left; }
	dword LevelRight() const { return right; }

	// The renderer's levels, position and the partial sums of the samples
	// still being filtered, so that a restored machine emits the very same
	// samples. Samples rendered and not yet taken by the host are not kept:
	// a load starts the buffer afresh. Clock and rate are the host's
	// settings and stay as they are.
	void SaveRendererState(eStateWriter& out) const;
	bool LoadRendererState(eStateReader& in, bool apply);

	// The loudspeaker's low-pass on this device's output, for the mono
	// 1-bit sources: each sample's left half is filtered and fills both.
	void SpeakerFilter(bool on);
	bool SpeakerFilterOn() const { return speaker_on; }
	eSpeakerFilter& Speaker() { return speaker; }
	const eSpeakerFilter& Speaker() const { return speaker; }

protected:
	// Sub-sample ticks covered by tact units of the device clock.
	dword Ticks(dword tact) const;
	// Filters the current levels from the render position up to end.
	void RenderTo(dword end);
	void Emit(dword sum_left, dword sum_right);
	// count samples that all sum to the same.
	void Fill(dword sum_left, dword sum_right, dword count);

	dword left;
	dword right;
	dword* write_pos;
	dword clock;
	dword sample_rate;
	dword buffer[BUFFER_SAMPLES];
	dword render_pos;
	dword frame_base;
	dword next_left;
	dword next_right;
	dword cur_left;
	dword cur_right;

private:
	void PrepareTicks();
	// The sample word through the speaker filter.
	dword Speak(dword sample);
	bool speaker_on;
	eSpeakerFilter speaker;

	// Ticks' constants, from clock and sample_rate.
	dword tick_k;
	dword tick_whole;
	dword tick_fraction;

	eDeviceSound(const eDeviceSound&) = delete;
	eDeviceSound& operator=(const eDeviceSound&) = delete;
};
