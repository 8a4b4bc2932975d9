// Protects the host's pace: a frame every 20480 us of the host clock, sleeps between them, a queue of sound that neither runs dry nor grows against an output drawing 44100 frames a second with jitter, and a fresh schedule after a long stall instead of a burst.
#include "host/frame_pacer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

using namespace xHost;

namespace
{

enum { RATE = 44100, FRAME_SAMPLES_X100 = 90317 }; // 903.168 samples a frame

// A host running the pacer against a simulated output device that takes a
// block from the queue every block period of its own clock, each call late
// by a random delay; the host itself wakes late from every sleep by a
// random delay.
struct eSimulation
{
	eFramePacer pacer;
	std::mt19937 random{ 12345 };
	int64_t now = 0;
	int64_t queued = 0;        // stereo frames
	int64_t produced_x100 = 0; // samples owed by the machine, in hundredths
	int64_t next_callback = 0;
	int64_t callbacks = 0;
	int64_t callback_us;
	int block;
	double device_rate;
	int callback_jitter_us;
	int wake_jitter_us;
	int underruns = 0;
	int64_t max_queued = 0;
	int64_t queued_sum = 0;    // over the frames counted
	int counted = 0;
	int frames = 0;
	int64_t sleeps = 0;

	eSimulation(int block_frames, double rate, int callback_jitter, int wake_jitter)
		: callback_us(int64_t(block_frames * 1e6 / rate + 0.5)), block(block_frames), device_rate(rate),
		  callback_jitter_us(callback_jitter), wake_jitter_us(wake_jitter)
	{
	}
	int Jitter(int max) { return max ? int(random() % unsigned(max + 1)) : 0; }
	// The device's calls up to the time t.
	void Play(int64_t t, bool count)
	{
		while(next_callback <= t)
		{
			if(queued >= block)
				queued -= block;
			else if(count)
				++underruns;
			// Late by up to the jitter against the device's own steady clock.
			++callbacks;
			next_callback = callbacks * callback_us + Jitter(callback_jitter_us);
		}
	}
	void Run(int64_t until, bool count)
	{
		while(now < until)
		{
			Play(now, count);
			const int64_t wait = pacer.Wait(now, uint32_t(queued), true);
			if(wait > 0)
			{
				++sleeps;
				now += wait + Jitter(wake_jitter_us);
				continue;
			}
			// One frame of sound, as the machine makes it.
			produced_x100 += FRAME_SAMPLES_X100;
			queued += produced_x100 / 100;
			produced_x100 %= 100;
			++frames;
			if(count)
			{
				max_queued = queued > max_queued ? queued : max_queued;
				queued_sum += queued;
				++counted;
			}
			pacer.Ran(now, uint32_t(queued), true);
		}
	}
};

}//namespace

TEST(FramePacer, RunsAFrameEveryPeriodAndSleepsBetween)
{
	eFramePacer p;
	EXPECT_EQ(p.Wait(1000, 0, false), 0) << "the first frame is due at once";
	p.Ran(1000, 0, false);
	EXPECT_EQ(p.Wait(1000, 0, false), eFramePacer::FRAME_US);
	EXPECT_EQ(p.Wait(1000 + 20000, 0, false), 480);
	EXPECT_EQ(p.Wait(1000 + 20480, 0, false), 0);
	// Late by 300 us: the following frame keeps the schedule.
	p.Ran(1000 + 20780, 0, false);
	EXPECT_EQ(p.Due(), 1000 + 2 * 20480);
}

TEST(FramePacer, AHostFarBehindStartsAfreshInsteadOfABurst)
{
	eFramePacer p;
	p.Ran(0, 0, false);
	p.Ran(eFramePacer::FRAME_US, 0, false);
	const int64_t stalled = 10 * 1000 * 1000;
	p.Ran(stalled, 0, false);
	EXPECT_EQ(p.Due(), stalled + eFramePacer::FRAME_US);
	EXPECT_GT(p.Wait(stalled + 1, 0, false), 0);
}

TEST(FramePacer, ALowQueueMakesAFrameDueWithoutMovingTheSchedule)
{
	eFramePacer p;
	p.Ran(0, eFramePacer::TARGET_QUEUE, true);
	EXPECT_GT(p.Wait(100, eFramePacer::TARGET_QUEUE, true), 0);
	EXPECT_EQ(p.Wait(100, eFramePacer::LOW_QUEUE - 1, true), 0);
	const int64_t due = p.Due();
	p.Ran(100, eFramePacer::LOW_QUEUE + 900, true);
	EXPECT_EQ(p.Due(), due);
	// Silence (a paused machine) does not count as a dry queue.
	EXPECT_GT(p.Wait(200, 0, false), 0);
}

TEST(FramePacer, TheQueueNeitherRunsDryNorGrowsAgainstAJitteryOutput)
{
	struct Case { const char* what; int block; double rate; int callback_jitter_us; int wake_jitter_us; };
	const Case cases[] = {
		{ "exact clocks, 1024-frame blocks", 1024, 44100.0, 0, 0 },
		{ "callbacks 4 ms apart, wake-ups late by up to 4 ms", 1024, 44100.0, 8000, 4000 },
		{ "small blocks, wake-ups late by up to 6 ms", 512, 44100.0, 3000, 6000 },
		{ "the program's 2048-frame blocks, wake-ups late by up to 8 ms", 2048, 44100.0, 6000, 8000 },
		{ "an output 0.3 % fast", 1024, 44100.0 * 1.003, 4000, 2000 },
		{ "an output 0.3 % slow", 1024, 44100.0 * 0.997, 4000, 2000 },
	};
	for(const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		eSimulation s(c.block, c.rate, c.callback_jitter_us, c.wake_jitter_us);
		// Ten seconds to settle, then a minute that must not miss a block.
		s.Run(10 * 1000 * 1000, false);
		const int frames_before = s.frames;
		const int64_t start = s.now;
		s.Run(70 * 1000 * 1000, true);
		EXPECT_EQ(s.underruns, 0);
		EXPECT_LT(s.max_queued, 2 * eFramePacer::TARGET_QUEUE + c.block);
		ASSERT_GT(s.counted, 0);
		EXPECT_NEAR(double(s.queued_sum) / s.counted, double(eFramePacer::TARGET_QUEUE), 0.1 * eFramePacer::TARGET_QUEUE);
		// The machine ran at the output's rate, and the host slept between frames.
		const double seconds = double(s.now - start) / 1e6;
		const double rate = (s.frames - frames_before) / seconds;
		EXPECT_NEAR(rate, c.rate / 903.168, 0.05);
		EXPECT_GT(s.sleeps, s.frames - frames_before - 100);
	}
}
