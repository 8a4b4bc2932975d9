// Protects the per-frame sound hand-over: the handler's mix goes to the ring whole, nothing at full speed.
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
	// Starts with one frame ready in every source and in the mix, as if the machine had just run.
	eFakeHandler()
	{
		for(int s = 0; s < AS_COUNT; ++s)
		{
			buffer[s].resize(FRAME_BYTES);
			// The step of 0x40 is wider than the 61 values of the pattern, so sources do not share
			// bytes: the first spans 0x40 to 0x7C, the second 0x80 to 0xBC.
			for(size_t i = 0; i < FRAME_BYTES; ++i)
				buffer[s][i] = uint8_t(0x40 * (s + 1) + i % 61);
			ready[s] = FRAME_BYTES;
		}
		mix.resize(FRAME_BYTES / 2);
		// The 1764 values span 65231, less than the 65536 a 16-bit sample can tell apart, so no
		// two samples are equal even where the large ones wrap. A lost or shifted sample therefore
		// shows.
		for(size_t i = 0; i < mix.size(); ++i)
			mix[i] = int16_t(i * 37 - 9000);
		// Counted in stereo frames of four bytes: 3528 / 4 = 882.
		mix_ready = FRAME_BYTES / 4;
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
	// The sources vanish at full speed unless the test asks for them to stay.
	int AudioSourceCount() const override { return full_speed && !sources_at_full_speed ? 0 : AS_COUNT; }
	const void* AudioBuffer(int s) override { return buffer[s].data(); }
	size_t AudioReadyCount(int s) override { return ready[s]; }
	void AudioConsume(int s, size_t bytes) override
	{
		consumed[s].push_back(bytes);
		// Empties the source whatever amount was taken; the amount itself is kept in `consumed`.
		ready[s] = 0;
	}
	bool IsFullSpeed() const override { return full_speed; }
	size_t AudioMix(const int16_t** frames) override
	{
		// Counted before the speed is looked at, so a call that yields nothing still shows.
		++mixes;
		*frames = mix.data();
		const size_t n = full_speed ? 0 : mix_ready;
		// A frame's mix is handed out once; the next call gives 0 until the count is set again.
		mix_ready = 0;
		return n;
	}

	void Refill()
	{
		for(int s = 0; s < AS_COUNT; ++s)
			ready[s] = FRAME_BYTES;
		mix_ready = FRAME_BYTES / 4;
	}

	bool dialog = false;
	bool full_speed = false;
	bool sources_at_full_speed = false; // a handler that still offers them
	uint32_t overlay[4] = {};
	std::vector<uint8_t> buffer[AS_COUNT];
	size_t ready[AS_COUNT];
	std::vector<size_t> consumed[AS_COUNT];
	std::vector<bool> pauses;
	std::vector<int16_t> mix;
	size_t mix_ready;
	int mixes = 0;
};

std::vector<uint8_t> Drain(eAudioRing& ring)
{
	std::vector<uint8_t> out(ring.Waiting());
	// An empty ring is not played, so draining silence cannot fail the test.
	if(!out.empty())
	{
		EXPECT_TRUE(ring.Play(out.data(), uint32_t(out.size())));
	}
	return out;
}

}//namespace

TEST(AudioPump, TheWholeMixGoesToTheRing)
{
	struct Case { const char* what; bool dialog; bool full_speed; bool heard; };
	static const Case cases[] =
	{
		{ "running", false, false, true },
		{ "a dialog open over a running machine", true, false, true },
		{ "full speed: silence", false, true, false },
	};
	for(const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		// A new handler and ring for each case, since pumping uses up the mix and fills the ring.
		eFakeHandler h;
		h.dialog = c.dialog;
		h.full_speed = c.full_speed;
		eAudioRing ring;
		// The pump answers in bytes, while the handler counts stereo frames: 882 frames come back
		// as 3528.
		EXPECT_EQ(PumpAudio(h, ring), c.heard ? uint32_t(eFakeHandler::FRAME_BYTES) : 0u);
		// The mix is asked for exactly once even at full speed, where the silence comes from the
		// handler's answer of 0.
		EXPECT_EQ(h.mixes, 1);
		const std::vector<uint8_t> got = Drain(ring);
		if(c.heard)
		{
			// The ring holds plain bytes, so the samples are compared as they lie in memory.
			const uint8_t* mix = reinterpret_cast<const uint8_t*>(h.mix.data());
			EXPECT_EQ(got, std::vector<uint8_t>(mix, mix + eFakeHandler::FRAME_BYTES));
		}
		else
			EXPECT_TRUE(got.empty());
	}
}

TEST(AudioPump, NoFrameRunLeavesTheRingAlone)
{
	eFakeHandler h;
	eAudioRing ring;

	EXPECT_EQ(PumpAudio(h, ring), uint32_t(eFakeHandler::FRAME_BYTES));
	// No frame ran between the two calls, so the mix is already spent. The second call must add
	// nothing and leave the first block waiting.
	EXPECT_EQ(PumpAudio(h, ring), 0u);
	EXPECT_EQ(ring.Waiting(), uint32_t(eFakeHandler::FRAME_BYTES));
}

