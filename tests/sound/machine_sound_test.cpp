// Protects the sound heard from the whole machine: CPU programs driving the beeper and the AY
// give the right pitch, and the band-limiting keeps far less energy near Nyquist than point sampling.
#include "core/memory.h"
#include "machine/dazuzo.h"
#include "sound/ay.h"
#include "sound/beeper.h"
#include "tests/sound/signal.h"
#include "z80/z80.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
const double RATE = 44100.0;
const size_t SECOND = 44100;
const size_t SPECTRUM = 32768;
const size_t SETTLE = 1000;          // samples before the program has set up its sound
const word ORIGIN = 0x8000;

// Runs a program from ORIGIN for one second of emulated time plus the settling
// time and returns what the chosen sound device rendered.
std::vector<dword> Record(const std::vector<byte>& program, int device)
{
	eDazuzo m;
	for(size_t i = 0; i < program.size(); ++i)
		m.Memory()->Write(word(ORIGIN + i), program[i]);
	m.CPU()->pc = ORIGIN;
	eDeviceSound* s = static_cast<eDeviceSound*>(m.Device(device));
	s->ConsumeSamples();
	std::vector<dword> words;
	while(words.size() < SECOND + SETTLE)
	{
		m.Update();
		const dword* buffer = s->SampleBuffer();
		words.insert(words.end(), buffer, buffer + s->ReadyBytes() / eDeviceSound::BYTES_PER_SAMPLE);
		s->ConsumeSamples();
	}
	words.erase(words.begin(), words.begin() + SETTLE);
	words.resize(SECOND);
	return words;
}

// The band-limiting kernel spans two sample periods: it takes about 5 dB off
// at 20 kHz and more beyond, and so removes about 7 dB of the energy a
// point-sampled square puts above 20 kHz (its own harmonics and the aliases
// folded there). Averaging each sample period, the crudest filter, removes
// less than 5 dB. Requiring a quarter (-6 dB) of the naive energy or less
// separates the two and fails any renderer that skips the kernel.
const double NEAR_NYQUIST = 20000.0;
const double MAX_ENERGY_RATIO = 0.25;

void CheckSignal(const std::vector<dword>& words, double frequency, double high)
{
	const std::vector<double> left = xSoundTest::Side(words, false);
	const double measured = xSoundTest::CrossingFrequency(left, RATE);
	EXPECT_NEAR(measured, frequency, frequency * 0.01);

	const std::vector<double> rendered = xSoundTest::PowerSpectrum(left, SPECTRUM);
	const std::vector<double> naive =
		xSoundTest::PowerSpectrum(xSoundTest::NaiveSquare(frequency, high, RATE, SPECTRUM), SPECTRUM);
	const double rendered_high = xSoundTest::EnergyAbove(rendered, NEAR_NYQUIST, RATE);
	const double naive_high = xSoundTest::EnergyAbove(naive, NEAR_NYQUIST, RATE);
	EXPECT_GT(rendered_high, 0.0);
	EXPECT_LT(rendered_high, naive_high * MAX_ENERGY_RATIO)
		<< "rendered " << rendered_high << " naive " << naive_high;
	// Most of the energy sits at the fundamental: the stream is the tone, not noise.
	const size_t bin = size_t(frequency * SPECTRUM / RATE + 0.5);
	double around = 0.0, total = 0.0;
	for(size_t k = 1; k < rendered.size(); ++k)
	{
		total += rendered[k];
		if(k + 3 >= bin && k <= bin + 3)
			around += rendered[k];
	}
	EXPECT_GT(around, total * 0.7);
}

TEST(MachineSound, BeeperSquareWaveAtOneKilohertz)
{
	// Half a period is 1750 T-states at 3.5 MHz.
	const std::vector<byte> program =
	{
		0xF3,                   // DI
		0xAF,                   // XOR A
		0xEE, 0x10,             // loop: XOR 0x10       7
		0xD3, 0xFE,             //       OUT (0xFE),A  11
		0x06, 0x84,             //       LD B,132       7
		0x10, 0xFE,             // wait: DJNZ wait     131 x 13 + 8
		0x00,                   //       NOP            4
		0xC3, 0x02, 0x80,       //       JP loop       10
	};
	const std::vector<dword> words = Record(program, D_BEEPER);
	CheckSignal(words, 1000.0, eBeeper::SPEAKER_LEVEL);
	for(dword w : words)
		ASSERT_EQ(w >> 16, w & 0xFFFF) << "the beeper is mono";
}

TEST(MachineSound, AyToneAt440Hertz)
{
	// Tone period 252: 1774400 / (16 x 252) = 440.08 Hz on channel A alone.
	const std::vector<byte> program =
	{
		0xF3,                   // DI
		0x01, 0xFD, 0xFF,       // LD BC,0xFFFD
		0x3E, 0x07,             // LD A,7        mixer
		0xED, 0x79,             // OUT (C),A
		0x06, 0xBF,             // LD B,0xBF
		0x3E, 0x3E,             // LD A,0x3E     tone A only
		0xED, 0x79,             // OUT (C),A
		0x06, 0xFF,             // LD B,0xFF
		0x3E, 0x08,             // LD A,8        volume A
		0xED, 0x79,             // OUT (C),A
		0x06, 0xBF,             // LD B,0xBF
		0x3E, 0x0F,             // LD A,15
		0xED, 0x79,             // OUT (C),A
		0x06, 0xFF,             // LD B,0xFF
		0x3E, 0x00,             // LD A,0        tone A fine period
		0xED, 0x79,             // OUT (C),A
		0x06, 0xBF,             // LD B,0xBF
		0x3E, 0xFC,             // LD A,252
		0xED, 0x79,             // OUT (C),A
		0x18, 0xFE,             // JR $
	};
	const std::vector<dword> words = Record(program, D_AY);
	eAY ay;
	const double high = double(ay.Volume(0, eAY::LEVELS - 1));
	CheckSignal(words, 1774400.0 / (16 * 252), high);
	// "abc": channel A is loud on the left, quiet on the right.
	dword max_left = 0, max_right = 0;
	for(dword w : words)
	{
		max_left = std::max(max_left, w & 0xFFFF);
		max_right = std::max(max_right, w >> 16);
	}
	EXPECT_EQ(max_left, 10922u);
	EXPECT_EQ(max_right, 1092u);
}
}//namespace
