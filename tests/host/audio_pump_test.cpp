// Protects the per-frame sound hand-over: only the selected source is heard, all are drained, the throttle pauses the handler.
#include "host/audio_pump.h"

#include "options/option.h"
#include "platform/handler.h"

#include <gtest/gtest.h>

#include <vector>

using namespace xHost;
using namespace xPlatform;

namespace
{

// A handler with three sources of recognisable bytes; it records what the
// host asks of it.
class eFakeHandler : public eHandler
{
public:
	eFakeHandler()
	{
		for(int s = 0; s < AS_COUNT; ++s)
		{
			buffer[s].resize(FRAME_BYTES);
			for(size_t i = 0; i < FRAME_BYTES; ++i)
				buffer[s][i] = uint8_t(0x40 * (s + 1) + i % 61);
			ready[s] = FRAME_BYTES;
		}
	}
	enum { FRAME_BYTES = 3528 }; // 882 stereo frames: one 50 Hz frame at 44100 Hz

	void OnInit() override {}
	void OnDone() override {}
	void OnLoop() override {}
	const char* WindowCaption() const override { return "test"; }
	void OnKey(char, int) override {}
	void OnMouse(int, uint8_t, uint8_t) override {}
	bool OnOpenFile(const char*) override { return false; }
	bool OnSaveFile(const char*) override { return false; }
	bool IsOpenableFile(const char*) override { return false; }
	int OnAction(int) override { return AR_ERROR; }
	const uint8_t* VideoData() const override { return nullptr; }
	const uint32_t* OverlayData() const override { return dialog ? overlay : nullptr; }
	void PauseVideo(bool on) override { pauses.push_back(on); }
	int AudioSourceCount() const override { return full_speed && !sources_at_full_speed ? 0 : AS_COUNT; }
	const void* AudioBuffer(int s) override { return buffer[s].data(); }
	size_t AudioReadyCount(int s) override { return ready[s]; }
	void AudioConsume(int s, size_t bytes) override
	{
		consumed[s].push_back(bytes);
		ready[s] = 0;
	}
	bool IsFullSpeed() const override { return full_speed; }

	void Refill()
	{
		for(int s = 0; s < AS_COUNT; ++s)
			ready[s] = FRAME_BYTES;
	}

	bool dialog = false;
	bool full_speed = false;
	bool sources_at_full_speed = false; // a handler that still offers them
	uint32_t overlay[4] = {};
	std::vector<uint8_t> buffer[AS_COUNT];
	size_t ready[AS_COUNT];
	std::vector<size_t> consumed[AS_COUNT];
	std::vector<bool> pauses;
};

std::vector<uint8_t> Drain(eAudioRing& ring)
{
	std::vector<uint8_t> out(ring.Waiting());
	if(!out.empty())
	{
		EXPECT_TRUE(ring.Play(out.data(), uint32_t(out.size())));
	}
	return out;
}

class eTestSound : public xOptions::eOptionInt
{
public:
	const char* Name() const override { return "test sound"; }
	const char* const* Values() const override
	{
		static const char* const values[] = { "beeper", "ay", "tape", nullptr };
		return values;
	}
};

class eTestSwitch : public xOptions::eOptionBool
{
public:
	const char* Name() const override { return "test switch"; }
};

}//namespace

TEST(AudioPump, SelectedSourceComesFromTheSoundOption)
{
	EXPECT_EQ(SelectedSource(nullptr), AS_AY);
	eTestSound sound;
	for(int v = 0; v < AS_COUNT; ++v)
	{
		sound.Set(v);
		EXPECT_EQ(SelectedSource(&sound), v);
	}
	eTestSwitch other;
	EXPECT_EQ(SelectedSource(&other), AS_AY);
}

TEST(AudioPump, HearsOneSourceAndDrainsAll)
{
	struct Case { const char* what; int selected; bool dialog; bool full_speed_with_sources; bool heard; };
	static const Case cases[] =
	{
		{ "no sound option: the AY", SelectedSource(nullptr), false, false, true },
		{ "beeper", AS_BEEPER, false, false, true },
		{ "tape", AS_TAPE, false, false, true },
		{ "dialog open: silence", AS_AY, true, false, false },
		{ "full speed: silence", AS_AY, false, true, false },
	};
	for(const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		eFakeHandler h;
		h.dialog = c.dialog;
		h.full_speed = h.sources_at_full_speed = c.full_speed_with_sources;
		eAudioRing ring;
		eAudioThrottle throttle;
		EXPECT_EQ(PumpAudio(h, c.selected, ring, throttle), uint32_t(AS_COUNT * eFakeHandler::FRAME_BYTES));
		const std::vector<uint8_t> got = Drain(ring);
		if(c.heard)
			EXPECT_EQ(got, h.buffer[c.selected]);
		else
			EXPECT_TRUE(got.empty());
		for(int s = 0; s < AS_COUNT; ++s)
		{
			ASSERT_EQ(h.consumed[s].size(), 1u) << s;
			EXPECT_EQ(h.consumed[s][0], size_t(eFakeHandler::FRAME_BYTES)) << s;
		}
		EXPECT_TRUE(h.pauses.empty());
	}
}

TEST(AudioPump, NoSourcesAtFullSpeedTouchesNothing)
{
	eFakeHandler h;
	h.full_speed = true;
	eAudioRing ring;
	eAudioThrottle throttle;
	EXPECT_EQ(PumpAudio(h, AS_AY, ring, throttle), 0u);
	EXPECT_EQ(ring.Waiting(), 0u);
	for(int s = 0; s < AS_COUNT; ++s)
		EXPECT_TRUE(h.consumed[s].empty());
}

TEST(AudioPump, EmptySourceIsConsumedWithNothingCopied)
{
	eFakeHandler h;
	h.ready[AS_AY] = 0;
	eAudioRing ring;
	eAudioThrottle throttle;
	EXPECT_EQ(PumpAudio(h, AS_AY, ring, throttle), uint32_t(2 * eFakeHandler::FRAME_BYTES));
	EXPECT_EQ(ring.Waiting(), 0u);
	ASSERT_EQ(h.consumed[AS_AY].size(), 1u);
	EXPECT_EQ(h.consumed[AS_AY][0], 0u);
}

TEST(AudioPump, PausesOnceWhenBehindAndResumesOnceCaughtUp)
{
	eFakeHandler h;
	eAudioRing ring;
	eAudioThrottle throttle;
	// Four frames are 14112 bytes, five 17640: the fifth asks for a pause.
	for(int frame = 1; frame <= 5; ++frame)
	{
		h.Refill();
		PumpAudio(h, AS_AY, ring, throttle);
		EXPECT_EQ(h.pauses.size(), frame < 5 ? 0u : 1u) << frame;
	}
	ASSERT_EQ(h.pauses.size(), 1u);
	EXPECT_TRUE(h.pauses[0]);
	// Paused, the machine delivers nothing more while the output plays.
	std::vector<uint8_t> block(2048);
	ASSERT_TRUE(ring.Play(block.data(), 1252)); // 16388 left: still behind
	EXPECT_EQ(PumpAudio(h, AS_AY, ring, throttle), 0u);
	EXPECT_EQ(h.pauses.size(), 1u);
	ASSERT_TRUE(ring.Play(block.data(), 4)); // 16384 left: caught up
	PumpAudio(h, AS_AY, ring, throttle);
	ASSERT_EQ(h.pauses.size(), 2u);
	EXPECT_FALSE(h.pauses[1]);
	PumpAudio(h, AS_AY, ring, throttle);
	EXPECT_EQ(h.pauses.size(), 2u);
}
