// Protects the loudspeaker filter on the beeper: multi-channel 1-bit music loses its buzz above
// 5 kHz while a plain 1 kHz tone keeps its level and its pitch; the fixed-point filter is the
// Butterworth low-pass it claims to be and settles on every level exactly.
#include "core/memory.h"
#include "machine/dazuzo.h"
#include "sound/beeper.h"
#include "sound/speaker_filter.h"
#include "tests/sound/signal.h"
#include "z80/z80.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
const double RATE = 44100.0;
const size_t SPECTRUM = 32768;
const size_t SETTLE = 2000;
const word ORIGIN = 0x8000;

std::vector<double> RecordBeeper(const std::vector<byte>& program, bool filter)
{
	eDazuzo m;
	for(size_t i = 0; i < program.size(); ++i)
		m.Memory()->Write(word(ORIGIN + i), program[i]);
	m.CPU()->pc = ORIGIN;
	eBeeper* b = m.Get<eBeeper>();
	b->SpeakerFilter(filter);
	b->ConsumeSamples();
	std::vector<dword> words;
	while(words.size() < SPECTRUM + SETTLE)
	{
		m.Update();
		words.insert(words.end(), b->SampleBuffer(), b->SampleBuffer() + b->ReadyBytes() / eDeviceSound::BYTES_PER_SAMPLE);
		b->ConsumeSamples();
	}
	words.erase(words.begin(), words.begin() + SETTLE);
	words.resize(SPECTRUM);
	return xSoundTest::Side(words, false);
}

double Total(const std::vector<double>& power)
{
	double sum = 0.0;
	for(size_t k = 1; k < power.size(); ++k)
		sum += power[k];
	return sum;
}

double Around(const std::vector<double>& power, double frequency)
{
	const size_t bin = size_t(frequency * SPECTRUM / RATE + 0.5);
	double sum = 0.0;
	for(size_t k = bin - 3; k <= bin + 3; ++k)
		sum += power[k];
	return sum;
}

double Band(const std::vector<double>& power, double from, double to)
{
	return xSoundTest::EnergyAbove(power, from, RATE) - xSoundTest::EnergyAbove(power, to, RATE);
}

double Db(double power_ratio)
{
	return 10.0 * std::log10(power_ratio);
}

// A two-voice engine of the pulse-interleaving kind: every 224 T-states
// (15625 Hz) the speaker shows voice 1 for about half the time and voice 2
// for the other half, each voice a square at its own pitch (217 and 269 Hz).
// Where the voices differ the speaker switches at 15.6 kHz.
std::vector<byte> TwoVoiceEngine()
{
	std::vector<byte> p = {
		0xF3,                   // DI
		0x06, 36, 0x0E, 36,     // LD B,36; LD C,36     voice 1: count and period
		0x16, 29, 0x1E, 29,     // LD D,29; LD E,29     voice 2
		0x26, 0x00, 0x2E, 0x00, // LD H,0; LD L,0       their speaker bits
	};
	const word loop = word(ORIGIN + p.size());
	// One voice, 42 T-states either way: count down; at 0 reload and flip.
	auto voice = [&p](byte dec, byte reload, byte load_a, byte store_a) {
		for(byte b : { dec, byte(0x20), byte(7), reload, load_a, byte(0xEE), byte(0x10), store_a, byte(0x18), byte(7),
			byte(0x00), byte(0x00), byte(0x00), byte(0x3E), byte(0x00), byte(0x3E), byte(0x00) })
			p.push_back(b);
	};
	voice(0x05, 0x41, 0x7C, 0x67);   // DEC B / LD B,C / LD A,H / LD H,A
	voice(0x15, 0x53, 0x7D, 0x6F);   // DEC D / LD D,E / LD A,L / LD L,A
	const std::vector<byte> show = {
		0x7C, 0xD3, 0xFE,                               // LD A,H; OUT (0xFE),A     voice 1
		0x7D,                                           // LD A,L
		0xDD, 0x09, 0xDD, 0x09, 0xDD, 0x09, 0xDD, 0x09, 0xDD, 0x09,   // ADD IX,BC x 5: 75 T
		0xDD, 0x21, 0x00, 0x00,                         // LD IX,0: 14 T
		0xD3, 0xFE,                                     // OUT (0xFE),A             voice 2
		0x00, 0x3E, 0x00,                               // NOP; LD A,0
		0xC3, byte(loop), byte(loop >> 8),              // JP loop: 224 T in all
	};
	for(byte b : show)
		p.push_back(b);
	return p;
}

// 1750 T-states a half period: 1000 Hz exactly.
const std::vector<byte> kTone = {
	0xF3, 0xAF,             // DI; XOR A
	0xEE, 0x10,             // loop: XOR 0x10       7
	0xD3, 0xFE,             //       OUT (0xFE),A  11
	0x06, 0x84,             //       LD B,132       7
	0x10, 0xFE,             // wait: DJNZ wait     131 x 13 + 8
	0x00,                   //       NOP            4
	0xC3, 0x02, 0x80,       //       JP loop       10
};

TEST(SpeakerFilter, TwoVoiceMusicKeepsLittleEnergyAbove5Kilohertz)
{
	const std::vector<byte> engine = TwoVoiceEngine();
	const std::vector<double> raw = xSoundTest::PowerSpectrum(RecordBeeper(engine, false), SPECTRUM);
	const std::vector<double> heard = xSoundTest::PowerSpectrum(RecordBeeper(engine, true), SPECTRUM);
	const double raw_share = xSoundTest::EnergyAbove(raw, 5000.0, RATE) / Total(raw);
	const double heard_share = xSoundTest::EnergyAbove(heard, 5000.0, RATE) / Total(heard);
	// The engine is a real test: without the filter over a quarter of its
	// energy lies above 5 kHz (29 %), most of it around the 15.6 kHz switching
	// rate, in sidebands the voices' pitches away from it.
	EXPECT_GT(raw_share, 0.25) << raw_share;
	EXPECT_GT(Band(raw, 13000.0, 18000.0) / Total(raw), 0.15);
	// Heard through the speaker, a few percent at most (0.4 %).
	EXPECT_LT(heard_share, 0.03) << "raw " << raw_share << ", filtered " << heard_share;
	// And the voices themselves are still there, at their level.
	EXPECT_NEAR(Db(Around(heard, 3500000.0 / 224 / 72) / Around(raw, 3500000.0 / 224 / 72)), 0.0, 0.5);
	EXPECT_NEAR(Db(Around(heard, 3500000.0 / 224 / 58) / Around(raw, 3500000.0 / 224 / 58)), 0.0, 0.5);
}

TEST(SpeakerFilter, AOneKilohertzToneKeepsItsLevelAndPitch)
{
	const std::vector<double> raw = RecordBeeper(kTone, false);
	const std::vector<double> heard = RecordBeeper(kTone, true);
	const std::vector<double> raw_power = xSoundTest::PowerSpectrum(raw, SPECTRUM);
	const std::vector<double> heard_power = xSoundTest::PowerSpectrum(heard, SPECTRUM);
	// The tone's own level within 1 dB (it loses 0.01 dB); so does the whole
	// signal's, square harmonics and all.
	EXPECT_NEAR(Db(Around(heard_power, 1000.0) / Around(raw_power, 1000.0)), 0.0, 1.0);
	EXPECT_NEAR(Db(Total(heard_power) / Total(raw_power)), 0.0, 1.0);
	// The pitch is the program's, to the measurement's precision (0.01 %).
	EXPECT_NEAR(xSoundTest::CrossingFrequency(heard, RATE), 1000.0, 0.1);
	EXPECT_NEAR(xSoundTest::CrossingFrequency(heard, RATE), xSoundTest::CrossingFrequency(raw, RATE), 0.01);
}

TEST(SpeakerFilter, CoefficientsAreTheButterworthLowPassAt5Kilohertz)
{
	const double pi = 3.14159265358979323846;
	const double k = std::tan(pi * 5000.0 / RATE);
	const double norm = 1.0 / (1.0 + std::sqrt(2.0) * k + k * k);
	EXPECT_EQ(eSpeakerFilter::B0, int(std::lround(k * k * norm * 65536.0)));
	EXPECT_EQ(eSpeakerFilter::A1, int(std::lround(2.0 * (k * k - 1.0) * norm * 65536.0)));
	EXPECT_NEAR(eSpeakerFilter::A2, (1.0 - std::sqrt(2.0) * k + k * k) * norm * 65536.0, 1.0);
	EXPECT_EQ(4 * eSpeakerFilter::B0, 65536 + eSpeakerFilter::A1 + eSpeakerFilter::A2) << "unit gain at DC";
}

TEST(SpeakerFilter, EveryStepSettlesOnItsLevelExactly)
{
	const int32_t levels[] = { 0, 8192, 9192, 1000, -1200, 32767, -32768, 1, 0 };
	eSpeakerFilter f;
	for(int32_t level : levels)
	{
		int32_t out = 0;
		int i = 0;
		for(; i < 400 && !f.SettledAt(level); ++i)
			out = f.Run(level);
		ASSERT_TRUE(f.SettledAt(level)) << level;
		EXPECT_LT(i, 300) << level;
		EXPECT_EQ(level, out) << level;
		EXPECT_EQ(level, f.Run(level)) << level;
	}
}

// A held level run in one go gives the samples, the count and the state
// that sample-by-sample runs give, from any history: right after a change,
// mid-way through settling, already settled, and cut short by the count.
TEST(SpeakerFilter, AHeldLevelRunInOneGoMatchesSampleBySample)
{
	struct Case { std::vector<int32_t> history; int32_t level; dword count; };
	const Case cases[] = {
		{ {}, 0, 50 },                           // settled at rest: nothing to run
		{ {}, 8192, 400 },                       // a step from rest, run until it settles
		{ { 8192, 8192, 0 }, 8192, 3 },          // cut short by the count
		{ { 8192 }, 8192, 1 },                   // one input of history already the level
		{ { 5000, -3000, 12000 }, -3000, 400 },  // an edge in the middle of settling
		{ { 32767, -32768 }, 32767, 400 },       // full swings
		{ { 100, 200, 300 }, 300, 0 },           // nothing wanted
	};
	for(const Case& c : cases)
	{
		eSpeakerFilter one, held;
		for(int32_t x : c.history)
		{
			one.Run(x);
			held.Run(x);
		}
		std::vector<dword> want;
		while(want.size() < c.count && !one.SettledAt(c.level))
		{
			const dword w = word(one.Run(c.level));
			want.push_back((w << 16) | w);
		}
		std::vector<dword> got(c.count + 1, 0xDEADBEEF);
		const dword n = held.RunHeld(c.level, got.data(), c.count);
		ASSERT_EQ(want.size(), n) << c.level;
		for(dword i = 0; i < n; ++i)
			EXPECT_EQ(want[i], got[i]) << c.level << " sample " << i;
		EXPECT_EQ(0xDEADBEEFu, got[n]) << c.level << ": wrote past its count";
		// The same state: the next inputs come out the same.
		for(int32_t x : { c.level, int32_t(0), int32_t(7000) })
			EXPECT_EQ(one.Run(x), held.Run(x)) << c.level;
	}
}

}//namespace
