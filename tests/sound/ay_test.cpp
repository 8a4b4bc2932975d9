// Protects the AY/YM chip: port decode, register masks and read-back, lazy catch-up, tone,
// noise and envelope generators, volume tables and stereo layouts, reset and frame timing.
#include "sound/ay.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
const word SELECT = 0xFFFD;
const word DATA = 0xBFFD;

void Write(eAY& ay, byte r, byte value, int tact = 0)
{
	ay.IoWrite(SELECT, r, tact);
	ay.IoWrite(DATA, value, tact);
}

byte Read(eAY& ay, byte r)
{
	ay.IoWrite(SELECT, r, 0);
	byte value = 0x5A;
	ay.IoRead(SELECT, &value, 0);
	return value;
}

// Mixer: tone and noise off everywhere, so each channel outputs its volume index.
const byte MIXER_ALL_OFF = 0x3F;
const byte MIXER_TONE_A = 0x3E;
const byte MIXER_NOISE_A = 0x37;

TEST(AY, PortDecode)
{
	eAY ay;
	EXPECT_EQ(ay.IoFlags(), eDevice::IO_READ | eDevice::IO_WRITE);
	struct eCase { word port; bool reads, writes; };
	const eCase cases[] =
	{
		{ 0xFFFD, true, true }, { 0xC0FD, true, true }, { 0xFEFD, true, true },
		{ 0xBFFD, false, true }, { 0x8000, false, true }, { 0xBEFD, false, true },
		{ 0x7FFD, false, false }, { 0x3FFD, false, false }, { 0xFFFF, false, false },
		{ 0xBFFF, false, false }, { 0xFFFE, false, false }, { 0xFFFC, false, false },
	};
	for(const eCase& c : cases)
	{
		EXPECT_EQ(ay.HandlesRead(c.port), c.reads) << std::hex << c.port;
		EXPECT_EQ(ay.HandlesWrite(c.port), c.writes) << std::hex << c.port;
	}
}

TEST(AY, RegistersKeepTheirWidthAndReadBack)
{
	const byte widths[eAY::REGISTER_COUNT] =
		{ 0xFF, 0x0F, 0xFF, 0x0F, 0xFF, 0x0F, 0x1F, 0xFF, 0x1F, 0x1F, 0x1F, 0xFF, 0xFF, 0x0F, 0xFF, 0xFF };
	for(byte value : { 0xFF, 0xA5, 0x5A, 0x00, 0x10 })
	{
		eAY ay;
		for(byte r = 0; r < eAY::REGISTER_COUNT; ++r)
			Write(ay, r, value);
		for(byte r = 0; r < eAY::REGISTER_COUNT; ++r)
		{
			EXPECT_EQ(Read(ay, r), value & widths[r]) << "register " << int(r);
			EXPECT_EQ(ay.Register(r), value & widths[r]) << "register " << int(r);
		}
	}
}

TEST(AY, SelectTakesFourBitsOnTheAyAndEightOnTheYm)
{
	eAY ay;
	Write(ay, 1, 0x0C);
	Write(ay, 14, 0x77);
	// "ay": 0x11 selects register 1, 0x1E register 14.
	EXPECT_EQ(Read(ay, 0x11), 0x0C);
	EXPECT_EQ(Read(ay, 0x1E), 0x77);

	ay.ApplySoundSettings(eAY::CHIP_YM, eAY::STEREO_ABC);
	byte before[eAY::REGISTER_COUNT];
	for(int r = 0; r < eAY::REGISTER_COUNT; ++r)
		before[r] = ay.Register(r);
	for(byte r : { 0x10, 0x11, 0x1E, 0x80, 0xFF })
	{
		EXPECT_EQ(Read(ay, r), 0xFF) << "select " << int(r);
		ay.IoWrite(DATA, 0x03, 500);
	}
	for(int r = 0; r < eAY::REGISTER_COUNT; ++r)
		EXPECT_EQ(ay.Register(r), before[r]) << "register " << r;
	EXPECT_EQ(ay.Tick(), 0u);
	EXPECT_EQ(Read(ay, 1), 0x0C);
}

TEST(AY, EqualWritesAreIgnoredExceptTheEnvelopeShape)
{
	eAY ay;
	ay.FrameStart();
	Write(ay, 0, 40);
	Write(ay, 0, 40, 1000);
	EXPECT_EQ(ay.Tick(), 0u) << "an unchanged register must not advance the generator";
	Write(ay, 0, 41, 1000);
	EXPECT_EQ(ay.Tick(), (1000u * 1038u) >> 14);

	// Register 13 restarts the envelope even with the value it holds.
	Write(ay, 11, 1);
	Write(ay, 13, 0x0C, 2000);            // saw up: 0, 1, 2 ...
	ay.RunTo(ay.Tick() + 10);
	EXPECT_EQ(ay.EnvelopeLevel(), 10);
	Write(ay, 13, 0x0C, 3000);
	EXPECT_EQ(ay.Tick(), (3000u * 1038u) >> 14);
	EXPECT_EQ(ay.EnvelopeLevel(), 0);
}

TEST(AY, CatchUpRunsWithTheOldPeriod)
{
	eAY ay;
	ay.FrameStart();
	Write(ay, 7, MIXER_TONE_A);
	Write(ay, 8, 15);
	Write(ay, 0, 200);
	// Tick 63 with a period of 200: the tone has not flipped yet, so A is silent.
	Write(ay, 0, 1, 1000);
	ASSERT_EQ(ay.Tick(), 63u);
	EXPECT_EQ(ay.LevelLeft(), 0u);
	ay.RunTo(64);
	EXPECT_NE(ay.LevelLeft(), 0u);
}

TEST(AY, SteadyChannelFollowsVolumeAndCurveAtTheNextTick)
{
	// Tone and noise off, slow tones, noise and envelope: nothing in the
	// generator changes, so only the write itself can move the output.
	eAY ay;
	ay.ApplySoundSettings(eAY::CHIP_AY, eAY::STEREO_MONO);
	ay.FrameStart();
	Write(ay, 7, MIXER_ALL_OFF);
	for(byte r : { 1, 3, 5 })
		Write(ay, r, 0x0F);
	Write(ay, 6, 31);
	Write(ay, 12, 0xFF);
	Write(ay, 8, 8);
	ay.RunTo(10);
	const dword ay_level = dword(0x7FFFull * 10399 * 100 / 19660500);
	EXPECT_EQ(ay.LevelLeft(), ay_level);
	Write(ay, 8, 15, 1000);                 // tick 63
	EXPECT_EQ(ay.LevelLeft(), ay_level);
	ay.RunTo(64);
	EXPECT_EQ(ay.LevelLeft(), 10922u);
	Write(ay, 8, 8, 2000);
	ay.RunTo(ay.Tick() + 1);
	EXPECT_EQ(ay.LevelLeft(), ay_level);
	// The YM curve takes over at the next tick, without a register write.
	ay.ApplySoundSettings(eAY::CHIP_YM, eAY::STEREO_MONO);
	ay.RunTo(ay.Tick() + 1);
	EXPECT_EQ(ay.LevelLeft(), dword(0x7FFFull * 7157 * 100 / 19660500));
	EXPECT_EQ(ay.LevelRight(), ay.LevelLeft());
}

std::vector<dword> LeftLevels(eAY& ay, int ticks)
{
	std::vector<dword> out;
	for(int i = 0; i < ticks; ++i)
	{
		ay.RunTo(ay.Tick() + 1);
		out.push_back(ay.LevelLeft());
	}
	return out;
}

TEST(AY, TonePeriodZeroSoundsLikeOne)
{
	std::vector<std::vector<dword>> runs;
	for(byte period : { 0, 1, 3 })
	{
		eAY ay;
		ay.FrameStart();
		Write(ay, 7, MIXER_TONE_A);
		Write(ay, 8, 15);
		Write(ay, 0, period);
		runs.push_back(LeftLevels(ay, 12));
	}
	EXPECT_EQ(runs[0], runs[1]);
	for(size_t i = 1; i < runs[0].size(); ++i)
		EXPECT_NE(runs[0][i], runs[0][i - 1]) << "tick " << i;
	EXPECT_NE(runs[2], runs[0]);
	EXPECT_EQ(runs[2][2], runs[2][4]);
	EXPECT_NE(runs[2][2], runs[2][5]);
}

TEST(AY, NoisePeriodZeroShiftsEveryTick)
{
	// Noise register 1 shifts every second tick, 0 every tick: the same
	// pseudo-random sequence at twice the rate.
	eAY fast, slow;
	for(eAY* ay : { &fast, &slow })
	{
		ay->FrameStart();
		Write(*ay, 7, MIXER_NOISE_A);
		Write(*ay, 8, 15);
	}
	Write(slow, 6, 1);
	const std::vector<dword> f = LeftLevels(fast, 200);
	const std::vector<dword> s = LeftLevels(slow, 400);
	int changes = 0;
	for(size_t i = 0; i < f.size(); ++i)
	{
		EXPECT_EQ(f[i], s[2 * i + 1]) << "tick " << i;
		changes += i > 0 && f[i] != f[i - 1];
	}
	EXPECT_GT(changes, 20);
}

TEST(AY, NoiseIsAMaximalSeventeenBitSequence)
{
	// A maximal 17-bit shifter repeats after 2^17 - 1 steps (a prime, so no
	// shorter period is possible) and is high in half of them.
	const int period = (1 << 17) - 1;
	eAY ay;
	ay.FrameStart();
	Write(ay, 7, MIXER_NOISE_A);
	Write(ay, 8, 15);
	const std::vector<dword> out = LeftLevels(ay, 2 * period);
	int high = 0;
	for(int i = 0; i < period; ++i)
	{
		ASSERT_EQ(out[i], out[i + period]) << "tick " << i;
		high += out[i] != 0;
	}
	EXPECT_GE(high, period / 2);
	EXPECT_LE(high, period / 2 + 1);
}

TEST(AY, EnvelopeShapes)
{
	// Envelope period 1 steps once per tick. Level after n ticks, for
	// n = 0, 1, 31, 32, 33, 63, 64, 65.
	const int at[] = { 0, 1, 31, 32, 33, 63, 64, 65 };
	struct eShape { byte shape; int level[8]; };
	const eShape shapes[] =
	{
		{ 0,  { 31, 30, 0, 0, 0, 0, 0, 0 } },
		{ 1,  { 31, 30, 0, 0, 0, 0, 0, 0 } },
		{ 2,  { 31, 30, 0, 0, 0, 0, 0, 0 } },
		{ 3,  { 31, 30, 0, 0, 0, 0, 0, 0 } },
		{ 4,  { 0, 1, 31, 0, 0, 0, 0, 0 } },
		{ 5,  { 0, 1, 31, 0, 0, 0, 0, 0 } },
		{ 6,  { 0, 1, 31, 0, 0, 0, 0, 0 } },
		{ 7,  { 0, 1, 31, 0, 0, 0, 0, 0 } },
		{ 8,  { 31, 30, 0, 31, 30, 0, 31, 30 } },
		{ 9,  { 31, 30, 0, 0, 0, 0, 0, 0 } },
		{ 10, { 31, 30, 0, 0, 1, 31, 31, 30 } },
		{ 11, { 31, 30, 0, 31, 31, 31, 31, 31 } },
		{ 12, { 0, 1, 31, 0, 1, 31, 0, 1 } },
		{ 13, { 0, 1, 31, 31, 31, 31, 31, 31 } },
		{ 14, { 0, 1, 31, 31, 30, 0, 0, 1 } },
		{ 15, { 0, 1, 31, 0, 0, 0, 0, 0 } },
	};
	for(byte period : { 1, 0 })
	{
		for(const eShape& s : shapes)
		{
			eAY ay;
			ay.FrameStart();
			Write(ay, 11, period);
			Write(ay, 13, s.shape);
			for(int i = 0; i < 8; ++i)
			{
				ay.RunTo(dword(at[i]));
				EXPECT_EQ(ay.EnvelopeLevel(), s.level[i])
					<< "shape " << int(s.shape) << " period " << int(period) << " tick " << at[i];
			}
		}
	}
}

TEST(AY, EnvelopeDrivesTheVolumeOfEnvelopeChannels)
{
	eAY ay;
	ay.ApplySoundSettings(eAY::CHIP_YM, eAY::STEREO_MONO);
	ay.FrameStart();
	Write(ay, 7, MIXER_ALL_OFF);
	Write(ay, 8, 0x10);
	Write(ay, 11, 1);
	Write(ay, 13, 0x0D);             // attack, then hold loud
	// The YM curve is silent at levels 0 and 1 and rises at every step after.
	dword previous = 0;
	for(int level = 1; level < eAY::LEVELS; ++level)
	{
		ay.RunTo(dword(level));
		EXPECT_EQ(ay.LevelLeft(), ay.Volume(0, level)) << "level " << level;
		if(level > 1)
		{
			EXPECT_GT(ay.LevelLeft(), previous) << "level " << level;
		}
		previous = ay.LevelLeft();
	}
}

TEST(AY, MonoFullVolumeSettlesAt32766)
{
	eAY ay;
	ay.ApplySoundSettings(eAY::CHIP_AY, eAY::STEREO_MONO);
	ay.FrameStart();
	Write(ay, 7, MIXER_ALL_OFF);
	for(byte r : { 8, 9, 10 })
		Write(ay, r, 15);
	ay.FrameEnd(71680);
	EXPECT_EQ(ay.LevelLeft(), 32766u);
	EXPECT_EQ(ay.LevelRight(), 32766u);
	ay.ConsumeSamples();
	ay.FrameStart();
	ay.FrameEnd(71680);
	ASSERT_GT(ay.ReadyBytes(), 0u);
	for(dword i = 0; i < ay.ReadyBytes() / eDeviceSound::BYTES_PER_SAMPLE; ++i)
		ASSERT_EQ(ay.SampleBuffer()[i], (32766u << 16) | 32766u) << "sample " << i;
}

TEST(AY, StereoLayoutsPlaceEachChannel)
{
	// Percent of full volume on the left and right of channels A, B, C.
	struct eLayout { int mode; int pan[3][2]; };
	const eLayout layouts[] =
	{
		{ 0, { { 100, 10 }, { 66, 66 }, { 10, 100 } } },
		{ 1, { { 100, 10 }, { 10, 100 }, { 66, 66 } } },
		{ 2, { { 66, 66 }, { 100, 10 }, { 10, 100 } } },
		{ 3, { { 10, 100 }, { 100, 10 }, { 66, 66 } } },
		{ 4, { { 66, 66 }, { 10, 100 }, { 100, 10 } } },
		{ 5, { { 10, 100 }, { 66, 66 }, { 100, 10 } } },
		{ 6, { { 100, 100 }, { 100, 100 }, { 100, 100 } } },
		{ 7, { { 100, 100 }, { 100, 100 }, { 100, 100 } } },
		{ -1, { { 100, 100 }, { 100, 100 }, { 100, 100 } } },
	};
	for(const eLayout& l : layouts)
	{
		for(int channel = 0; channel < 3; ++channel)
		{
			eAY ay;
			ay.ApplySoundSettings(eAY::CHIP_AY, l.mode);
			ay.FrameStart();
			Write(ay, 7, MIXER_ALL_OFF);
			Write(ay, byte(8 + channel), 15);
			ay.FrameEnd(71680);
			const dword full = 0x7FFF * 65535ull / 3 / 65535;   // 10922 at 100 percent
			EXPECT_EQ(ay.LevelLeft(), dword(0x7FFFull * 65535 * l.pan[channel][0] / 19660500))
				<< "mode " << l.mode << " channel " << channel;
			EXPECT_EQ(ay.LevelRight(), dword(0x7FFFull * 65535 * l.pan[channel][1] / 19660500))
				<< "mode " << l.mode << " channel " << channel;
			EXPECT_LE(ay.LevelLeft(), full);
		}
	}
}

TEST(AY, ChipTypeChoosesTheVolumeCurve)
{
	// Fixed volume n is curve index 2n + 1: the AY repeats its 16 steps, the YM has 32.
	struct eCase { int chip; byte volume; dword curve; };
	const eCase cases[] =
	{
		{ eAY::CHIP_AY, 0, 0 }, { eAY::CHIP_AY, 1, 832 }, { eAY::CHIP_AY, 8, 10399 }, { eAY::CHIP_AY, 15, 65535 },
		{ eAY::CHIP_YM, 0, 0 }, { eAY::CHIP_YM, 1, 464 }, { eAY::CHIP_YM, 8, 7157 }, { eAY::CHIP_YM, 15, 65535 },
	};
	for(const eCase& c : cases)
	{
		eAY ay;
		ay.ApplySoundSettings(c.chip, eAY::STEREO_MONO);
		ay.FrameStart();
		Write(ay, 7, MIXER_ALL_OFF);
		Write(ay, 8, c.volume);
		ay.FrameEnd(71680);
		EXPECT_EQ(ay.LevelLeft(), dword(0x7FFFull * c.curve * 100 / 19660500))
			<< "chip " << c.chip << " volume " << int(c.volume);
	}
}

TEST(AY, ResetClearsToneRegistersKeepsPortRegisters)
{
	eAY ay;
	for(byte r = 0; r < 14; ++r)
		Write(ay, r, 0x0A);
	Write(ay, 14, 0x55);
	Write(ay, 15, 0xAA);
	ay.IoWrite(SELECT, 3, 0);
	ay.Reset();
	EXPECT_EQ(ay.Selected(), 15);
	for(byte r = 0; r < 14; ++r)
		EXPECT_EQ(ay.Register(r), 0) << "register " << int(r);
	EXPECT_EQ(ay.Register(14), 0x55);
	EXPECT_EQ(ay.Register(15), 0xAA);
	// The derived state follows: fixed volume 0 on every channel is silence.
	ay.FrameStart();
	ay.FrameEnd(71680);
	EXPECT_EQ(ay.LevelLeft(), 0u);
	EXPECT_EQ(ay.LevelRight(), 0u);
}

TEST(AY, ReapplyRegistersRederivesStateFromTheFile)
{
	eAY ay;
	ay.ApplySoundSettings(eAY::CHIP_AY, eAY::STEREO_MONO);
	byte* file = ay.Registers();
	file[7] = MIXER_ALL_OFF;
	file[8] = 15;
	ay.ReapplyRegisters();
	EXPECT_EQ(ay.Selected(), 15);
	EXPECT_EQ(ay.Register(8), 15);
	ay.FrameStart();
	ay.FrameEnd(71680);
	EXPECT_EQ(ay.LevelLeft(), 10922u);
}

TEST(AY, ClocksGiveTheTickRateAndMultiplier)
{
	eAY ay;
	EXPECT_EQ(ay.TickRate(), 221800u);
	EXPECT_EQ(ay.TickMultiplier(), 1038u);
	EXPECT_EQ(ay.Clock(), 221800u);
	ay.SetClocks(3546900, 1773400, 48000);
	EXPECT_EQ(ay.TickRate(), 221675u);
	EXPECT_EQ(ay.TickMultiplier(), dword(221675ull * 16384 / 3546900));
	EXPECT_EQ(ay.SampleRate(), 48000u);
	EXPECT_EQ(ay.TotalTicks(), 0u);
	// Both divisions truncate: 1773447 / 8 = 221680.9, 221680 x 16384 / 3500000 = 1037.7;
	// 3546900 gives 1023.97; 218750 x 16384 / 3500000 is exactly 1024.
	struct eCase { dword system, chip, tick_rate, multiplier; };
	const eCase cases[] =
	{
		{ 3500000, 1773447, 221680, 1037 },
		{ 3546900, 1773400, 221675, 1023 },
		{ 3500000, 1750007, 218750, 1024 },
		{ 3500000, 1000000, 125000, 585 },
	};
	for(const eCase& c : cases)
	{
		ay.SetClocks(c.system, c.chip, 44100);
		EXPECT_EQ(ay.TickRate(), c.tick_rate) << "chip clock " << c.chip;
		EXPECT_EQ(ay.Clock(), c.tick_rate) << "chip clock " << c.chip;
		EXPECT_EQ(ay.TickMultiplier(), c.multiplier) << "chip clock " << c.chip;
	}
}

TEST(AY, FrameEndIsPlacedExactlyFromTheTotals)
{
	struct eCase { dword tacts; int frames; };
	const eCase cases[] = { { 71680, 1000 }, { 71683, 777 }, { 69888, 50 } };
	for(const eCase& c : cases)
	{
		eAY ay;
		for(int f = 0; f < c.frames; ++f)
		{
			ay.FrameStart();
			// A write late in the frame moves the generator by the multiplier only.
			Write(ay, 0, byte(f), int(c.tacts) - 10);
			ay.FrameEnd(c.tacts);
			EXPECT_EQ(ay.Tick(), 0u);
		}
		EXPECT_EQ(ay.TotalTicks(), qword(c.tacts) * c.frames * 221800 / 3500000) << "tacts " << c.tacts;
	}
}

TEST(AY, FrameEndStaysExactWhenTheTotalsPass32Bits)
{
	// A fast chip clock takes the tick total past 2^32 in under a thousand
	// frames, very long frames take the T-state total past it in a few; a
	// sample rate of 1 Hz keeps the renderer's share negligible.
	struct eCase { dword chip_clock; dword tacts; int frames; };
	const eCase cases[] =
	{
		{ 8u * 221800 * 1000, 71680, 1000 },
		{ 1774400, 0x7FFFFFFF, 5 },
		{ 8u * 221800 * 10, 0x40000003, 12 },
	};
	for(const eCase& c : cases)
	{
		eAY ay;
		ay.SetClocks(3500000, c.chip_clock, 1);
		// The slowest noise, and the envelope fallen to its silent hold first,
		// so the long frames have few generator steps to count.
		Write(ay, 6, 31);
		ay.RunTo(eAY::LEVELS + 1);
		ASSERT_EQ(ay.EnvelopeLevel(), 0);
		qword tacts = 0;
		for(int f = 0; f < c.frames; ++f)
		{
			ay.FrameStart();
			ay.FrameEnd(c.tacts);
			tacts += c.tacts;
			ASSERT_EQ(ay.TotalTicks(), tacts * (c.chip_clock / 8) / 3500000)
				<< "chip clock " << c.chip_clock << " frame " << f;
			ASSERT_EQ(ay.Tick(), 0u);
		}
		EXPECT_TRUE(tacts > 0xFFFFFFFFull || ay.TotalTicks() > 0xFFFFFFFFull) << "chip clock " << c.chip_clock;
	}
}
}//namespace
