// Protects the Pentagon's sound add-ons heard from the whole machine: TurboSound's two AY chips each
// play their own tone in their own channel of the stereo layout, and a ramp written to the Covox
// comes out as the same ramp.
#include "core/memory.h"
#include "machine/dazuzo.h"
#include "sound/ay.h"
#include "sound/covox.h"
#include "sound/mixer.h"
#include "tests/sound/signal.h"
#include "z80/z80.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
const double RATE = 44100.0;
const size_t SPECTRUM = 32768;
const size_t SETTLE = 1000;
const word ORIGIN = 0x8000;

struct eRecording
{
	std::vector<dword> first, second;     // the two AY chips' own streams
	std::vector<double> left, right;      // the mix of both
};

// Runs the program for SPECTRUM samples after the settling time; the two
// chips' streams as rendered, and both mixed as the player hears them.
eRecording Record(const std::vector<byte>& program, bool turbo_sound)
{
	eDazuzo m;
	m.TurboSound(turbo_sound);
	for(size_t i = 0; i < program.size(); ++i)
		m.Memory()->Write(word(ORIGIN + i), program[i]);
	m.CPU()->pc = ORIGIN;
	eSoundMixer mixer;
	mixer.Add(m.Get<eAY>(), eSoundMixer::UNITY_GAIN);
	mixer.Add(m.SecondAY(), eSoundMixer::UNITY_GAIN);
	mixer.Drain();
	eRecording r;
	while(r.left.size() < SPECTRUM + SETTLE)
	{
		m.Update();
		const dword frames = mixer.Mix(eSoundMixer::ALL);
		for(dword f = 0; f < frames; ++f)
		{
			r.first.push_back(m.Get<eAY>()->SampleBuffer()[f]);
			r.second.push_back(m.SecondAY()->SampleBuffer()[f]);
			r.left.push_back(mixer.Output()[2 * f]);
			r.right.push_back(mixer.Output()[2 * f + 1]);
		}
		mixer.Consume();
	}
	for(auto* v : { &r.first, &r.second })
		v->erase(v->begin(), v->begin() + SETTLE);
	for(auto* v : { &r.left, &r.right })
		v->erase(v->begin(), v->begin() + SETTLE);
	return r;
}

// Energy within three bins of a frequency.
double PowerAt(const std::vector<double>& samples, double frequency)
{
	const std::vector<double> power = xSoundTest::PowerSpectrum(samples, SPECTRUM);
	const size_t bin = size_t(frequency * SPECTRUM / RATE + 0.5);
	double sum = 0.0;
	for(size_t k = bin - 3; k <= bin + 3; ++k)
		sum += power[k];
	return sum;
}

// LD B,0xFF; LD A,value; OUT (C),A: a write to the select port (C holds 0xFD).
void Select(std::vector<byte>& p, byte value)
{
	for(byte b : { byte(0x06), byte(0xFF), byte(0x3E), value, byte(0xED), byte(0x79) })
		p.push_back(b);
}

// Selects register r, then LD B,0xBF; LD A,v; OUT (C),A to the data port.
void Write(std::vector<byte>& p, byte r, byte v)
{
	Select(p, r);
	for(byte b : { byte(0x06), byte(0xBF), byte(0x3E), v, byte(0xED), byte(0x79) })
		p.push_back(b);
}

// The first chip plays tone A at period 252 (440 Hz), the second tone C at
// period 100 (1109 Hz), each chosen by its select value first.
std::vector<byte> TwoChipProgram()
{
	std::vector<byte> p = { 0xF3, 0x0E, 0xFD };    // DI; LD C,0xFD
	Select(p, eAY::SELECT_FIRST_CHIP);
	Write(p, eAY::R_MIXER, 0x3E);                 // tone A only
	Write(p, eAY::R_VOLUME_A, 15);
	Write(p, eAY::R_TONE_A_FINE, 252);
	Select(p, eAY::SELECT_SECOND_CHIP);
	Write(p, eAY::R_MIXER, 0x3B);                 // tone C only
	Write(p, eAY::R_VOLUME_C, 15);
	Write(p, eAY::R_TONE_C_FINE, 100);
	p.push_back(0x18);                            // JR $
	p.push_back(0xFE);
	return p;
}

const double TONE_A = 1774400.0 / (16 * 252);
const double TONE_C = 1774400.0 / (16 * 100);

TEST(TurboSound, TwoChipsPlayTheirOwnTonesInTheirOwnChannels)
{
	const eRecording r = Record(TwoChipProgram(), true);
	// Each chip holds its own tone only.
	const std::vector<double> first = xSoundTest::Side(r.first, false);
	const std::vector<double> second = xSoundTest::Side(r.second, true);
	EXPECT_NEAR(xSoundTest::CrossingFrequency(first, RATE), TONE_A, TONE_A * 0.01);
	EXPECT_NEAR(xSoundTest::CrossingFrequency(second, RATE), TONE_C, TONE_C * 0.01);
	EXPECT_LT(PowerAt(first, TONE_C), PowerAt(first, TONE_A) * 1e-4);
	EXPECT_LT(PowerAt(second, TONE_A), PowerAt(second, TONE_C) * 1e-4);
	// In the mix, "abc": A is 100 % left and 10 % right, C the other way round,
	// so each side carries both tones with a power ratio of 100.
	const double left_a = PowerAt(r.left, TONE_A), left_c = PowerAt(r.left, TONE_C);
	const double right_a = PowerAt(r.right, TONE_A), right_c = PowerAt(r.right, TONE_C);
	EXPECT_GT(left_c, 0.0);
	EXPECT_GT(right_a, 0.0);
	EXPECT_NEAR(left_a / left_c, 100.0, 10.0);
	EXPECT_NEAR(right_c / right_a, 100.0, 10.0);
	// Both tones at their full level: the first chip's A on the left as loud
	// as the second chip's C on the right.
	EXPECT_NEAR(left_a / right_c, 1.0, 0.05);
}

TEST(TurboSound, OffTheSecondSelectValueIsARegisterAndOneChipPlays)
{
	// 0xFE selects register 14 of the only chip: all the writes reach it, so
	// it plays C and A, and the second chip stays silent.
	const eRecording r = Record(TwoChipProgram(), false);
	for(dword w : r.second)
		ASSERT_EQ(0u, w);
	const std::vector<double> first = xSoundTest::Side(r.first, true);
	EXPECT_GT(PowerAt(first, TONE_A), 0.0);
	EXPECT_GT(PowerAt(first, TONE_C), 0.0);
}

TEST(TurboSound, ReadsAndWritesGoToTheActiveChipOnly)
{
	eDazuzo m;
	eDevices& d = m.Devices();
	d.Out(0xFFFD, eAY::SELECT_SECOND_CHIP, 0);
	d.Out(0xFFFD, eAY::R_TONE_B_FINE, 0);
	d.Out(0xBFFD, 0x5A, 0);
	d.Out(0xFFFD, eAY::SELECT_FIRST_CHIP, 0);
	d.Out(0xFFFD, eAY::R_TONE_B_FINE, 0);
	d.Out(0xBFFD, 0xA5, 0);
	EXPECT_EQ(0xA5, m.Get<eAY>()->Register(eAY::R_TONE_B_FINE));
	EXPECT_EQ(0x5A, m.SecondAY()->Register(eAY::R_TONE_B_FINE));
	EXPECT_EQ(0xA5, d.In(0xFFFD, 0));
	// The chip select leaves each chip's register number as it was.
	d.Out(0xFFFD, eAY::SELECT_SECOND_CHIP, 0);
	EXPECT_EQ(0x5A, d.In(0xFFFD, 0));
	EXPECT_EQ(eAY::R_TONE_B_FINE, m.SecondAY()->Selected());
	// A reset makes the first chip active again.
	m.Reset();
	EXPECT_EQ(0, m.Get<eAY>()->ActiveChip());
	EXPECT_EQ(0, m.SecondAY()->ActiveChip());
}

TEST(Covox, ARampWrittenToThePortComesOutAsTheSameRamp)
{
	// Each value is held 640 T-states, about eight samples:
	//   OUT (0xFB),A 11; LD B,47 7; DJNZ 46 x 13 + 8; INC A 4; JR 12.
	const std::vector<byte> program = {
		0xF3,                   // DI
		0xAF,                   // XOR A
		0xD3, 0xFB,             // loop: OUT (0xFB),A
		0x06, 0x2F,             //       LD B,47
		0x10, 0xFE,             // wait: DJNZ wait
		0x3C,                   //       INC A
		0x18, 0xF7,             //       JR loop
	};
	eDazuzo m;
	for(size_t i = 0; i < program.size(); ++i)
		m.Memory()->Write(word(ORIGIN + i), program[i]);
	m.CPU()->pc = ORIGIN;
	eCovox* covox = m.Get<eCovox>();
	covox->ConsumeSamples();
	std::vector<dword> words;
	for(int frame = 0; frame < 20; ++frame)
	{
		m.Update();
		const dword* b = covox->SampleBuffer();
		words.insert(words.end(), b, b + covox->ReadyBytes() / eDeviceSound::BYTES_PER_SAMPLE);
		covox->ConsumeSamples();
	}
	// The steady stretches, where the filter has settled on a value, in order.
	std::vector<dword> plateaus;
	for(size_t i = 2; i < words.size(); ++i)
	{
		ASSERT_EQ(words[i] >> 16, words[i] & 0xFFFF) << "the Covox is mono";
		const dword v = words[i] & 0xFFFF;
		if(v == (words[i - 1] & 0xFFFF) && v == (words[i - 2] & 0xFFFF) && (plateaus.empty() || plateaus.back() != v))
			plateaus.push_back(v);
	}
	// Twenty frames hold more than eight ramps of 256 values.
	ASSERT_GT(plateaus.size(), 8u * 256);
	size_t from = 0;
	while(from < plateaus.size() && plateaus[from] != 0)
		++from;
	ASSERT_LT(from + 2 * 256, plateaus.size());
	for(size_t i = from; i < plateaus.size(); ++i)
	{
		const dword step = dword((i - from) % 256);
		ASSERT_EQ(step * eCovox::STEP, plateaus[i]) << "plateau " << i - from;
	}
}

TEST(Covox, DecodesTheWholeLowByteAndFallsSilentWhenOff)
{
	eDazuzo m;
	eCovox* covox = m.Get<eCovox>();
	struct { word port; bool heard; } cases[] = {
		{ 0x00FB, true }, { 0xFFFB, true }, { 0x12FB, true },
		{ 0x00FA, false }, { 0x00F9, false }, { 0x00BB, false }, { 0x01FF, false },
	};
	for(const auto& c : cases)
	{
		m.Devices().Out(0x00FB, 0x11, 0);
		m.Devices().Out(c.port, 0x77, 0);
		EXPECT_EQ(c.heard ? 0x77 : 0x11, covox->Value()) << std::hex << c.port;
	}
	m.Devices().Out(0x00FB, 0xFF, 100);
	EXPECT_EQ(255u * eCovox::STEP, covox->LevelLeft());
	m.Covox(false);
	EXPECT_EQ(0u, covox->LevelLeft());
	m.Devices().Out(0x00FB, 0xFF, 200);
	EXPECT_EQ(0, covox->Value());
	m.Covox(true);
	m.Devices().Out(0x00FB, 0x80, 300);
	EXPECT_EQ(128u * eCovox::STEP, covox->LevelRight());
}

}//namespace
