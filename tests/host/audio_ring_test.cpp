// Protects the audio ring: exact block hand-over, underflow leaving the ring alone, compaction past half, clipping at the end.
#include "host/audio_ring.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace xHost;

namespace
{

// Bytes numbered by their position in the whole stream, so any lost,
// doubled or shifted byte shows.
std::vector<uint8_t> Stream(uint32_t from, uint32_t n)
{
	std::vector<uint8_t> v(n);
	for(uint32_t i = 0; i < n; ++i)
		v[i] = uint8_t((from + i) * 131 + ((from + i) >> 8));
	return v;
}

}//namespace

TEST(AudioRing, UnderflowTakesNothing)
{
	std::unique_ptr<eAudioRing> ring(new eAudioRing);
	const std::vector<uint8_t> in = Stream(0, 2044);
	ASSERT_EQ(ring->Append(in.data(), 2044), 2044u);
	std::vector<uint8_t> out(2048, 0x77);
	EXPECT_FALSE(ring->Play(out.data(), 2048));
	EXPECT_EQ(ring->Waiting(), 2044u);
	EXPECT_EQ(ring->ReadPosition(), 0u);
	for(uint8_t b : out)
		ASSERT_EQ(b, 0x77);
	ASSERT_EQ(ring->Append(Stream(2044, 4).data(), 4), 4u);
	EXPECT_TRUE(ring->Play(out.data(), 2048));
	EXPECT_EQ(out, Stream(0, 2048));
	EXPECT_EQ(ring->Waiting(), 0u);
}

TEST(AudioRing, CompactsOnlyOnceMoreThanHalfIsRead)
{
	std::unique_ptr<eAudioRing> ring(new eAudioRing);
	const uint32_t total = 40000;
	ASSERT_EQ(ring->Append(Stream(0, total).data(), total), total);
	std::vector<uint8_t> out(16384);
	ASSERT_TRUE(ring->Play(out.data(), 16384));
	ASSERT_TRUE(ring->Play(out.data(), 16384));
	EXPECT_EQ(out, Stream(16384, 16384));
	// Exactly half read: not past it yet.
	EXPECT_EQ(ring->ReadPosition(), 32768u);
	EXPECT_EQ(ring->Waiting(), total - 32768);
	std::vector<uint8_t> four(4);
	ASSERT_TRUE(ring->Play(four.data(), 4));
	EXPECT_EQ(four, Stream(32768, 4));
	EXPECT_EQ(ring->ReadPosition(), 0u);
	EXPECT_EQ(ring->Waiting(), total - 32772);
	// New bytes land behind the moved ones and the stream reads on unbroken.
	ASSERT_EQ(ring->Append(Stream(total, 1000).data(), 1000), 1000u);
	std::vector<uint8_t> rest(total + 1000 - 32772);
	ASSERT_TRUE(ring->Play(rest.data(), uint32_t(rest.size())));
	EXPECT_EQ(rest, Stream(32772, uint32_t(rest.size())));
	EXPECT_EQ(ring->Waiting(), 0u);
}

TEST(AudioRing, AppendClipsAtTheEndInWholeFrames)
{
	std::unique_ptr<eAudioRing> ring(new eAudioRing);
	const uint32_t first = eAudioRing::SIZE - 10;
	ASSERT_EQ(ring->Append(Stream(0, first).data(), first), first);
	// 10 bytes of room: two stereo frames fit, the rest of the block is dropped.
	EXPECT_EQ(ring->Append(Stream(first, 100).data(), 100), 8u);
	EXPECT_EQ(ring->Waiting(), first + 8);
	EXPECT_EQ(ring->Append(Stream(0, 4).data(), 4), 0u);
	std::vector<uint8_t> out(first + 8);
	ASSERT_TRUE(ring->Play(out.data(), uint32_t(out.size())));
	EXPECT_EQ(out, Stream(0, first + 8));
	// Reading it all compacted the ring: it takes blocks again.
	EXPECT_EQ(ring->Append(Stream(0, 4096).data(), 4096), 4096u);
}
