// Protects the beeper: which ports it hears and the speaker and MIC levels it outputs.
#include "sound/beeper.h"

#include <gtest/gtest.h>

namespace
{
TEST(Beeper, AnswersWritesToEvenPortsOnly)
{
	eBeeper b;
	EXPECT_EQ(b.IoFlags(), eDevice::IO_WRITE);
	struct eCase { word port; bool handles; };
	const eCase cases[] = { { 0x00FE, true }, { 0xFFFE, true }, { 0x7FFC, true }, { 0x0000, true },
		{ 0x00FF, false }, { 0xFFFD, false }, { 0xBFFD, false }, { 0x00FB, false } };
	for(const eCase& c : cases)
		EXPECT_EQ(b.HandlesWrite(c.port), c.handles) << std::hex << c.port;
}

TEST(Beeper, SpeakerAndMicBitsSetTheLevel)
{
	struct eCase { byte value; dword level; };
	const eCase cases[] =
	{
		{ 0x00, 0 }, { 0x07, 0 }, { 0xE7, 0 },
		{ 0x10, 8192 }, { 0x08, 1000 }, { 0x18, 9192 }, { 0xFF, 9192 }, { 0x1A, 9192 },
	};
	for(const eCase& c : cases)
	{
		eBeeper b;
		b.FrameStart();
		b.IoWrite(0xFE, c.value, 100);
		EXPECT_EQ(b.LevelLeft(), c.level) << std::hex << int(c.value);
		EXPECT_EQ(b.LevelRight(), c.level) << std::hex << int(c.value);
	}
}

TEST(Beeper, BorderOnlyWritesChangeNothing)
{
	eBeeper b, plain;
	b.FrameStart();
	plain.FrameStart();
	b.IoWrite(0xFE, 0x10, 0);
	plain.IoWrite(0xFE, 0x10, 0);
	b.IoWrite(0xFE, 0x10, 30000);
	const dword ready = b.ReadyBytes();
	// Border colours 1..7 with the speaker still high.
	for(int border = 1; border < 8; ++border)
		b.IoWrite(0xFE, byte(0x10 | border), 40000 + border * 1000);
	EXPECT_EQ(b.ReadyBytes(), ready);
	b.FrameEnd(71680);
	plain.FrameEnd(71680);
	// The same samples as a beeper that heard the speaker write alone. The
	// speaker filter takes the step from 0 to 8192 smoothly, so the first
	// samples ring; it settles on the exact level well within the frame.
	const dword n = b.ReadyBytes() / eDeviceSound::BYTES_PER_SAMPLE;
	ASSERT_EQ(plain.ReadyBytes(), b.ReadyBytes());
	for(dword i = 0; i < n; ++i)
		ASSERT_EQ(b.SampleBuffer()[i], plain.SampleBuffer()[i]) << "sample " << i;
	for(dword i = n / 2; i < n; ++i)
		ASSERT_EQ(b.SampleBuffer()[i], (8192u << 16) | 8192u) << "sample " << i;
	// Without the filter the level holds from the third sample on.
	eBeeper raw;
	raw.SpeakerFilter(false);
	raw.FrameStart();
	raw.IoWrite(0xFE, 0x10, 0);
	raw.FrameEnd(71680);
	for(dword i = 2; i < raw.ReadyBytes() / eDeviceSound::BYTES_PER_SAMPLE; ++i)
		ASSERT_EQ(raw.SampleBuffer()[i], (8192u << 16) | 8192u) << "sample " << i;
}
}//namespace
