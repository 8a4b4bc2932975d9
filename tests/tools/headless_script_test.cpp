// Protects the headless front end's command line and its WAV files: accepted forms, clear refusals, key names and the RIFF header.
#include "platform/handler.h"
#include "tests/platform/test_files.h"
#include "tools/headless_script.h"
#include "tools/wav_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace xTools;

// Puts a program name in front, because ParseArguments is given the list as main receives it, with
// the options from index 1. The list is taken by value, so the insertion leaves the caller's
// vector as it was.
bool Parse(std::vector<const char*> args, eScript* script, std::string* error)
{
	args.insert(args.begin(), "vantor-headless");
	return ParseArguments(int(args.size()), args.data(), script, error);
}

TEST(HeadlessScript, FullCommandLine)
{
	eScript s;
	std::string error;
	ASSERT_TRUE(Parse({ "--open", "a.tap", "--open", "b.zip", "--frames", "500", "--key", "10:symbol:4", "--key",
	                    "11:P", "--key", "3:START:1", "--tape", "20", "--fast-tape", "--set", "mode 48k=on", "--set",
	                    "last file=", "--screenshot", "s.png", "--overlay", "--wav", "tape", "t.wav", "--save", "x.sna",
	                    "--bench" },
	                  &s, &error))
		<< error;
	// Repeated options add up in command-line order instead of the last one winning.
	EXPECT_EQ(s.opens, (std::vector<std::string>{ "a.tap", "b.zip" }));
	EXPECT_EQ(s.frames, 500);
	// ASSERT rather than EXPECT: the lines below index the vector and must not run if it is
	// shorter.
	ASSERT_EQ(s.keys.size(), 3u);
	EXPECT_EQ(s.keys[0].frame, 10);
	EXPECT_EQ(s.keys[0].duration, 4);
	// "symbol" was given in lower case, so names match in either case. The code 's' means SYMBOL,
	// while the letter key S would be upper case, like 'P' below.
	EXPECT_EQ(s.keys[0].key.code, 's');
	EXPECT_EQ(s.keys[1].duration, KEY_DEFAULT_FRAMES);
	EXPECT_EQ(s.keys[1].key.code, 'P');
	EXPECT_EQ(s.keys[2].key.kind, eKeyName::BUTTON);
	EXPECT_EQ(s.keys[2].duration, 1);
	EXPECT_EQ(s.tape_frame, 20);
	EXPECT_TRUE(s.fast_tape);
	ASSERT_EQ(s.sets.size(), 2u);
	EXPECT_EQ(s.sets[0].first, "mode 48k");
	EXPECT_EQ(s.sets[0].second, "on");
	// "last file=" sets an empty value, which is accepted; an empty name, as in "=on", is refused.
	EXPECT_EQ(s.sets[1].second, "");
	EXPECT_EQ(s.screenshot, "s.png");
	EXPECT_TRUE(s.overlay);
	ASSERT_EQ(s.wavs.size(), 1u);
	EXPECT_EQ(s.wavs[0].source, xPlatform::AS_TAPE);
	EXPECT_EQ(s.wavs[0].path, "t.wav");
	EXPECT_EQ(s.save, "x.sna");
	EXPECT_TRUE(s.bench);
	EXPECT_FALSE(s.settings);
	EXPECT_FALSE(s.help);
}

TEST(HeadlessScript, DefaultsTouchNothing)
{
	eScript s;
	std::string error;
	ASSERT_TRUE(Parse({}, &s, &error));
	EXPECT_EQ(s.frames, 0);
	// -1 stands for no tape start, since 0 is a frame that can be asked for.
	EXPECT_EQ(s.tape_frame, -1);
	EXPECT_FALSE(s.settings) << "the user's settings file is read only when asked";
	EXPECT_TRUE(s.opens.empty());
}

TEST(HeadlessScript, RefusesBadArguments)
{
	// Each list must fail by itself and leave a message. In the second overflow case neither
	// number is too large alone, but 2147483000 + 1000 = 2147484000 passes the int limit of
	// 2147483647.
	const std::vector<std::vector<const char*>> cases = {
		{ "--frobnicate" },
		{ "frames" },
		{ "--open" },
		{ "--frames" },
		{ "--frames", "-1" },
		{ "--frames", "12x" },
		{ "--frames", "99999999999" },
		{ "--key", "10" },
		{ "--key", "10:" },
		{ "--key", "x:A" },
		{ "--key", "10:AB" },
		{ "--key", "10:A:0" },
		{ "--key", "10:A:" },
		{ "--key", "-1:A" },
		{ "--key", "2147483647:A:1" },  // released after the last frame a run can count
		{ "--key", "2147483000:A:1000" },
		{ "--key", "10:BUTTON_Q" },
		{ "--tape", "soon" },
		{ "--set", "mode 48k" },
		{ "--set", "=on" },
		{ "--wav", "ay" },
		{ "--wav", "speaker", "x.wav" },
		{ "--screenshot" },
		{ "--save" },
	};
	for(const auto& args : cases)
	{
		eScript s;
		std::string error;
		EXPECT_FALSE(Parse(args, &s, &error)) << args[0];
		EXPECT_FALSE(error.empty()) << args[0];
	}
}

TEST(HeadlessScript, KeyNames)
{
	struct Case { const char* name; eKeyName::eKind kind; char code; int button; };
	// A code is unique only together with its kind: 'e' is both ENTER and BUTTON_B, and ' ' both
	// SPACE and BUTTON_Y. BUTTON_L and BUTTON_R have code 0.
	const Case cases[] = {
		{ "A", eKeyName::SPECTRUM, 'A', -1 }, { "z", eKeyName::SPECTRUM, 'Z', -1 },
		{ "0", eKeyName::SPECTRUM, '0', -1 }, { "9", eKeyName::SPECTRUM, '9', -1 },
		{ "SPACE", eKeyName::SPECTRUM, ' ', -1 }, { "enter", eKeyName::SPECTRUM, 'e', -1 },
		{ "CAPS", eKeyName::SPECTRUM, 'c', -1 }, { "SYMBOL", eKeyName::SPECTRUM, 's', -1 },
		{ "UP", eKeyName::BUTTON, 'u', 0 }, { "LEFT", eKeyName::BUTTON, 'l', 2 },
		{ "DOWN", eKeyName::BUTTON, 'd', 4 }, { "RIGHT", eKeyName::BUTTON, 'r', 6 },
		{ "START", eKeyName::BUTTON, 'm', 8 }, { "SELECT", eKeyName::BUTTON, 'k', 9 },
		{ "BUTTON_L", eKeyName::BUTTON, 0, 10 }, { "BUTTON_R", eKeyName::BUTTON, 0, 11 },
		{ "BUTTON_A", eKeyName::BUTTON, 'f', 12 }, { "BUTTON_B", eKeyName::BUTTON, 'e', 13 },
		{ "BUTTON_X", eKeyName::BUTTON, '1', 14 }, { "BUTTON_Y", eKeyName::BUTTON, ' ', 15 },
	};
	for(const Case& c : cases)
	{
		eKeyName k;
		ASSERT_TRUE(FindKeyName(c.name, &k)) << c.name;
		EXPECT_EQ(k.kind, c.kind) << c.name;
		EXPECT_EQ(k.code, c.code) << c.name;
		// The -1 in the rows for Spectrum keys is a filler and is not compared.
		if(c.kind == eKeyName::BUTTON)
		{
			EXPECT_EQ(k.button, c.button) << c.name;
		}
	}
	for(const char* bad : { "", "AA", "SHIFT", "!", "BUTTON", "F1" })
	{
		eKeyName k;
		EXPECT_FALSE(FindKeyName(bad, &k)) << bad;
	}
}

// Reads four bytes, lowest first: 44 AC 00 00 in hex gives 0xAC44 = 44100. The top byte is widened
// before the shift, as a value of 0x80 or more would run into the sign bit of an int. The caller
// ensures that at + 3 is inside the vector.
uint32_t Le32(const std::vector<unsigned char>& d, size_t at)
{
	return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | uint32_t(d[at + 3]) << 24;
}

TEST(WavWriter, HeaderDescribesTheSamples)
{
	xTestFiles::eTempDir dir;
	const std::string path = dir / "out.wav";
	std::vector<uint32_t> samples(3000);
	// The left half counts from 0 and the right from 0x8000, so swapped channels or a shifted
	// position show up: sample 1234 is 0x84D204D2.
	for(size_t i = 0; i < samples.size(); ++i)
		samples[i] = uint32_t(i) | uint32_t(0x8000 + i) << 16;
	eWavWriter w;
	ASSERT_TRUE(w.Open(path));
	// Two writes of different lengths check that the second continues the first and that the
	// header counts both.
	w.Write(samples.data(), 1000);
	w.Write(samples.data() + 1000, 2000);
	// The file is read back only after Close, when the total length is settled.
	ASSERT_TRUE(w.Close());
	std::vector<unsigned char> d;
	ASSERT_TRUE(xTestFiles::ReadFile(path, &d));
	ASSERT_EQ(d.size(), 44u + 3000 * 4);
	EXPECT_EQ(std::string(d.begin(), d.begin() + 4), "RIFF");
	// The RIFF size leaves out its own 8-byte chunk header: 12044 - 8 = 12036.
	EXPECT_EQ(Le32(d, 4), d.size() - 8);
	EXPECT_EQ(std::string(d.begin() + 8, d.begin() + 16), "WAVEfmt ");
	EXPECT_EQ(Le32(d, 16), 16u);
	EXPECT_EQ(d[20] | d[21] << 8, 1);      // PCM
	EXPECT_EQ(d[22] | d[23] << 8, 2);      // stereo
	EXPECT_EQ(Le32(d, 24), 44100u);
	EXPECT_EQ(Le32(d, 28), 44100u * 4);
	EXPECT_EQ(d[32] | d[33] << 8, 4);
	EXPECT_EQ(d[34] | d[35] << 8, 16);
	EXPECT_EQ(std::string(d.begin() + 36, d.begin() + 40), "data");
	EXPECT_EQ(Le32(d, 40), 3000u * 4);
	// Left then right, each little-endian.
	EXPECT_EQ(Le32(d, 44 + 4 * 1234), samples[1234]);
	// The low byte of the last left sample, 2999 = 0x0BB7, so 0xB7: the end of the second write
	// reached the file.
	EXPECT_EQ(d[44 + 4 * 2999], uint8_t(2999));
}

TEST(WavWriter, UnwritablePathFails)
{
	eWavWriter w;
	EXPECT_FALSE(w.Open("/no/such/dir/out.wav"));
	// Close after a failed Open must also report failure, so a caller that checks only Close still
	// learns of it.
	EXPECT_FALSE(w.Close());
}

}//namespace
