// Protects the one sound output: every heard source summed at its gain, the volume applied after, the sum saturated rather than wrapped, the filter's ringing read as the small excursion it is, short sources held at their level, and every source drained.
#include "sound/mixer.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// A sound device whose next samples the test writes word by word.
class eWords : public eDeviceSound
{
public:
	void Put(const std::vector<dword>& words)
	{
		for(dword w : words)
			*write_pos++ = w;
	}
	void Hold(dword l, dword r)
	{
		left = l;
		right = r;
	}
};

dword Word(int left, int right)
{
	return dword(uint16_t(left)) | dword(uint16_t(right)) << 16;
}

std::vector<int> Out(const eSoundMixer& m, dword frames)
{
	return std::vector<int>(m.Output(), m.Output() + frames * eSoundMixer::CHANNELS);
}

}//namespace

TEST(SoundMixer, SignedWordsReadTheFilterRingingAsSmallExcursions)
{
	struct Case { dword word; int32_t value; };
	const Case cases[] = {
		{ 0, 0 }, { 8192, 8192 }, { 32767, 32767 },
		{ 35000, 35000 },        // a full level overshooting past 16 bits
		{ 0xBFFF, 0xBFFF },      // the last word read as positive
		{ 0xC000, -16384 },      // the first read as negative
		{ 0xFFFF, -1 },          // undershoot below silence
	};
	for(const Case& c : cases)
		EXPECT_EQ(eSoundMixer::Signed(c.word), c.value) << c.word;
}

TEST(SoundMixer, SumsTheHeardSourcesAtTheirGainsThenTheVolume)
{
	eWords a, b;
	a.Put({ Word(1000, 2000), Word(-400, 400) });
	b.Put({ Word(512, 0), Word(512, 256) });
	eSoundMixer m;
	ASSERT_TRUE(m.Add(&a, eSoundMixer::UNITY_GAIN));
	ASSERT_TRUE(m.Add(&b, eSoundMixer::UNITY_GAIN / 2));
	struct Case { const char* what; dword mask; int volume; std::vector<int> out; };
	const Case cases[] = {
		{ "both at full volume", eSoundMixer::ALL, 256, { 1256, 2000, -144, 528 } },
		{ "the first alone", 1, 256, { 1000, 2000, -400, 400 } },
		{ "the second alone, at half gain", 2, 256, { 256, 0, 256, 128 } },
		{ "half volume halves", eSoundMixer::ALL, 128, { 628, 1000, -72, 264 } },
		{ "mute", eSoundMixer::ALL, 0, { 0, 0, 0, 0 } },
		{ "none heard: silence of the same length", 0, 256, { 0, 0, 0, 0 } },
	};
	for(const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		m.Volume(c.volume);
		ASSERT_EQ(m.Mix(c.mask), 2u);
		EXPECT_EQ(Out(m, 2), c.out);
	}
	// Mixing leaves the samples; consuming drains every source, heard or not.
	m.Consume();
	EXPECT_EQ(a.ReadyBytes(), 0u);
	EXPECT_EQ(b.ReadyBytes(), 0u);
	EXPECT_EQ(m.Mix(eSoundMixer::ALL), 0u);
}

TEST(SoundMixer, SaturatesInsteadOfWrapping)
{
	// Three sources at the far ends of what a word can carry.
	std::vector<eWords> d(3);
	eSoundMixer m;
	for(eWords& w : d)
	{
		w.Put({ Word(30000, 0xC000), Word(0xBFFF, 0xFFFF) });
		m.Add(&w, eSoundMixer::UNITY_GAIN);
	}
	ASSERT_EQ(m.Mix(eSoundMixer::ALL), 2u);
	EXPECT_EQ(Out(m, 2), (std::vector<int>{ 32767, -32768, 32767, -3 }));
}

TEST(SoundMixer, TheFullMachineFitsAtTheMachineGains)
{
	// The loudest level of every source: AY mono at full volume, the speaker
	// with MIC, all at the gain the handler gives them, stay below clipping.
	eWords ay, beeper;
	ay.Put({ Word(32766, 32766) });
	beeper.Put({ Word(9192, 9192) });
	eSoundMixer m;
	m.Add(&ay, 199);
	m.Add(&beeper, 199);
	ASSERT_EQ(m.Mix(eSoundMixer::ALL), 1u);
	EXPECT_LT(m.Output()[0], eSoundMixer::SAMPLE_MAX);
	EXPECT_GT(m.Output()[0], 32000);
}

TEST(SoundMixer, MixesWhatEverySourceHoldsAndKeepsTheRestForTheNext)
{
	eWords a, b, quiet;
	a.Put({ Word(100, 100), Word(200, 200), Word(300, 300) });
	b.Put({ Word(7, 9), Word(8, 10) });
	quiet.Hold(20, 30);
	eSoundMixer m;
	m.Add(&a, eSoundMixer::UNITY_GAIN);
	m.Add(&b, eSoundMixer::UNITY_GAIN);
	m.Add(&quiet, eSoundMixer::UNITY_GAIN);
	// Only the first is heard, yet the second, a sample short, sets the length.
	ASSERT_EQ(m.Mix(1), 2u);
	EXPECT_EQ(Out(m, 2), (std::vector<int>{ 100, 100, 200, 200 }));
	// The empty source sounds at the level it holds.
	ASSERT_EQ(m.Mix(eSoundMixer::ALL), 2u);
	EXPECT_EQ(Out(m, 2), (std::vector<int>{ 127, 139, 228, 240 }));
	m.Consume();
	EXPECT_EQ(a.ReadyBytes(), dword(eDeviceSound::BYTES_PER_SAMPLE));
	EXPECT_EQ(b.ReadyBytes(), 0u);
	// The next frame starts with the sample left over.
	a.Put({ Word(400, 400) });
	b.Put({ Word(1, 1), Word(2, 2) });
	ASSERT_EQ(m.Mix(3), 2u);
	EXPECT_EQ(Out(m, 2), (std::vector<int>{ 301, 301, 402, 402 }));
	m.Drain();
	EXPECT_EQ(a.ReadyBytes() + b.ReadyBytes(), 0u);
}

TEST(SoundMixer, HoldsAtMostItsSources)
{
	std::vector<eWords> devices(eSoundMixer::MAX_SOURCES + 1);
	eSoundMixer m;
	for(int i = 0; i < eSoundMixer::MAX_SOURCES; ++i)
		EXPECT_TRUE(m.Add(&devices[i], eSoundMixer::UNITY_GAIN));
	EXPECT_FALSE(m.Add(&devices.back(), eSoundMixer::UNITY_GAIN));
	EXPECT_FALSE(m.Add(nullptr, eSoundMixer::UNITY_GAIN));
	EXPECT_EQ(m.Count(), int(eSoundMixer::MAX_SOURCES));
	EXPECT_EQ(m.Source(0), &devices[0]);
	EXPECT_EQ(m.Source(eSoundMixer::MAX_SOURCES), nullptr);
	m.Clear();
	EXPECT_EQ(m.Count(), 0);
}

// Many frames (several of the mixer's blocks and a partial one), sources
// silent for whole stretches, loud ones, an empty one heard at its held
// level and one not heard: every output sample equals the sum written out
// frame by frame.
TEST(SoundMixer, LongMixesEqualTheSumFrameByFrame)
{
	const dword frames = 1000;
	eWords loud, bursts, quiet, empty, unheard;
	std::vector<dword> lw, bw, qw, uw;
	dword seed = 18;
	auto next = [&seed]() { seed = seed * 1103515245u + 12345u; return seed >> 8; };
	for(dword f = 0; f < frames; ++f)
	{
		lw.push_back(Word(int(next() % 40000) - 4000, int(next() % 40000) - 4000));
		// Silent but for two stretches, one across a block boundary.
		const bool on = (f >= 200 && f < 300) || (f >= 500 && f < 530);
		bw.push_back(on ? Word(int(next() % 9000), -int(next() % 3000)) : 0);
		qw.push_back(f == 999 ? Word(1, 0) : 0);
		uw.push_back(Word(30000, 30000));
	}
	loud.Put(lw);
	bursts.Put(bw);
	quiet.Put(qw);
	unheard.Put(uw);
	empty.Hold(1234, 20000);
	eSoundMixer m;
	eWords* const sources[] = { &loud, &bursts, &quiet, &empty, &unheard };
	const int gains[] = { eSoundMixer::UNITY_GAIN, eSoundMixer::UNITY_GAIN / 2, 3 * eSoundMixer::UNITY_GAIN,
	                      eSoundMixer::UNITY_GAIN, eSoundMixer::UNITY_GAIN };
	for(int i = 0; i < 5; ++i)
		ASSERT_TRUE(m.Add(sources[i], gains[i]));
	m.Volume(200);
	// Every source heard; without the loud one, whole blocks where nothing
	// sounds (only the held level) and blocks where a burst is the first
	// sound; the empty one alone; nothing at all.
	for(const dword heard : { 0x0Fu, 0x0Eu, 0x06u, 0x08u, 0x00u })
	{
		SCOPED_TRACE(heard);
		ASSERT_EQ(m.Mix(heard), frames);
		const std::vector<int> out = Out(m, frames);
		for(dword f = 0; f < frames; ++f)
		{
			int32_t sum[2] = { 0, 0 };
			for(int i = 0; i < 4; ++i)
			{
				if(!(heard & (1u << i)))
					continue;
				const dword w = i == 3 ? Word(1234, 20000) : (i == 0 ? lw : i == 1 ? bw : qw)[f];
				sum[0] += eSoundMixer::Signed(w & 0xFFFF) * gains[i];
				sum[1] += eSoundMixer::Signed(w >> 16) * gains[i];
			}
			for(int c = 0; c < 2; ++c)
			{
				int32_t v = ((sum[c] >> eSoundMixer::GAIN_SHIFT) * 200) >> eSoundMixer::VOLUME_SHIFT;
				v = v > 32767 ? 32767 : v < -32768 ? -32768 : v;
				ASSERT_EQ(out[f * 2 + c], v) << "frame " << f << " channel " << c;
			}
		}
	}
}
