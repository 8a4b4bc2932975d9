// Protects rewind: stepping back gives exactly a state the machine was in,
// the machine runs on from it as it did then, the past reaches 30 seconds
// within the budget, and a small budget keeps less but stays within it.
#include <gtest/gtest.h>

#include <map>

#include "core/ula.h"
#include "machine/rewind.h"
#include "tests/machine/busy_machine.h"

namespace
{
using xBusy::Bytes;

Bytes State(const eDazuzo& m)
{
	Bytes s(m.StateSize());
	EXPECT_TRUE(m.SaveState(s.data(), s.size()));
	return s;
}

void Frame(eDazuzo& m)
{
	m.Update();
	// The host takes the samples every frame.
	m.Get<eBeeper>()->ConsumeSamples();
	m.Get<eAY>()->ConsumeSamples();
	m.Get<eTape>()->ConsumeSamples();
}

// The frame a state was taken after, found among the recorded ones.
int FrameOf(const std::map<int, Bytes>& recorded, const Bytes& state)
{
	for(const auto& r : recorded)
		if(r.second == state)
			return r.first;
	return -1;
}

TEST(Rewind, StepsBackToTheStatesTheMachineWasIn)
{
	const Bytes program = xBusy::Program(true);
	std::unique_ptr<eDazuzo> m = xBusy::Machine(program);
	eRewind rewind;
	std::map<int, Bytes> recorded;
	for(int f = 1; f <= 300; ++f)
	{
		Frame(*m);
		rewind.Frame(*m);
		recorded[f] = State(*m);
	}
	struct eStep
	{
		int frames;
		int earliest;   // frame counted from the current one
		int latest;
	};
	// One second, then half a second, then a single frame: each lands on a
	// state taken every five frames, at least that far back.
	const eStep steps[] = { { 50, 300 - 50 - 5, 300 - 50 }, { 25, 250 - 25 - 5, 250 - 25 }, { 1, 225 - 1 - 5, 225 - 1 } };
	int now = 300;
	for(const eStep& s : steps)
	{
		ASSERT_TRUE(rewind.StepBack(*m, s.frames));
		const int at = FrameOf(recorded, State(*m));
		ASSERT_GE(at, now - s.frames - eRewind::DEFAULT_INTERVAL) << s.frames;
		ASSERT_LE(at, now - s.frames) << s.frames;
		now = at;
	}
	// Running on from there repeats what happened then, frame by frame, and
	// rewind keeps recording.
	for(int f = now + 1; f <= now + 40; ++f)
	{
		Frame(*m);
		rewind.Frame(*m);
		ASSERT_EQ(State(*m), recorded[f]) << f;
	}
	ASSERT_TRUE(rewind.StepBack(*m, 20));
	const int at = FrameOf(recorded, State(*m));
	EXPECT_GE(at, now + 40 - 25);
	EXPECT_LE(at, now + 40 - 20);
}

TEST(Rewind, PictureAndSoundAfterAStepBackMatchTheFirstRun)
{
	const Bytes program = xBusy::Program(false);
	std::unique_ptr<eDazuzo> m = xBusy::Machine(program);
	std::unique_ptr<eDazuzo> replay = xBusy::Machine(program);
	eRewind rewind;
	for(int f = 0; f < 200; ++f)
	{
		Frame(*m);
		rewind.Frame(*m);
	}
	ASSERT_TRUE(rewind.StepBack(*m, 100));
	const Bytes back = State(*m);
	// The replay runs the same program from the start up to that state.
	int f = 0;
	while(State(*replay) != back && f++ < 200)
		Frame(*replay);
	ASSERT_EQ(State(*replay), back);
	for(int i = 0; i < 30; ++i)
	{
		m->Update();
		replay->Update();
		if(i > 0)
		{
			// The first frame after the step draws over a picture the state does not hold.
			ASSERT_EQ(0, memcmp(m->Get<eUla>()->Screen(), replay->Get<eUla>()->Screen(), eUla::WIDTH * eUla::HEIGHT)) << i;
		}
		const eDeviceSound* sources[2][2] = { { m->Get<eAY>(), replay->Get<eAY>() }, { m->Get<eBeeper>(), replay->Get<eBeeper>() } };
		for(const auto& pair : sources)
		{
			ASSERT_EQ(pair[0]->ReadyBytes(), pair[1]->ReadyBytes()) << i;
			ASSERT_EQ(0, memcmp(pair[0]->SampleBuffer(), pair[1]->SampleBuffer(), pair[0]->ReadyBytes())) << i;
		}
		Frame(*m);
		Frame(*replay);
	}
}

TEST(Rewind, ReachesThirtySecondsWithinTheBudget)
{
	const Bytes program = xBusy::Program(true);
	std::unique_ptr<eDazuzo> m = xBusy::Machine(program);
	eRewind rewind;
	const int frames = 35 * eRewind::FRAMES_PER_SECOND;
	for(int f = 0; f < frames; ++f)
	{
		Frame(*m);
		rewind.Frame(*m);
	}
	EXPECT_LE(rewind.Used(), size_t(eRewind::DEFAULT_BUDGET));
	EXPECT_GE(rewind.Reach(), 30 * eRewind::FRAMES_PER_SECOND);
	// Thirty steps of a second each.
	for(int s = 0; s < 30; ++s)
		ASSERT_TRUE(rewind.StepBack(*m, eRewind::FRAMES_PER_SECOND)) << s;
}

TEST(Rewind, SmallBudgetKeepsTheNewestAndStaysWithin)
{
	const Bytes program = xBusy::Program(true);
	std::unique_ptr<eDazuzo> m = xBusy::Machine(program);
	const size_t budget = 3 * m->StateSize() + 300 * 1024;
	eRewind rewind(budget, 2);
	// Enough frames that the differences outgrow the ring, however well
	// they compress.
	const int frames = 2000;
	for(int f = 0; f < frames; ++f)
	{
		Frame(*m);
		rewind.Frame(*m);
		ASSERT_LE(rewind.Used(), budget);
	}
	const int reach = rewind.Reach();
	EXPECT_GT(reach, 0);
	EXPECT_LT(reach, frames / 2);
	// Back to the oldest state kept, and no further.
	ASSERT_TRUE(rewind.StepBack(*m, 100000));
	EXPECT_FALSE(rewind.StepBack(*m, 1));
	// A budget too small for even the buffers keeps nothing and does no harm.
	eRewind none(1000);
	none.Frame(*m);
	none.Frame(*m);
	EXPECT_EQ(none.Used(), 0u);
	EXPECT_FALSE(none.StepBack(*m, 1));
}

TEST(Rewind, NothingToGoBackTo)
{
	std::unique_ptr<eDazuzo> m(new eDazuzo);
	eRewind rewind;
	EXPECT_FALSE(rewind.StepBack(*m, 50));
	Frame(*m);
	rewind.Frame(*m);
	// The only state is the current one.
	EXPECT_FALSE(rewind.StepBack(*m, 50));
	Frame(*m);
	rewind.Frame(*m);
	EXPECT_TRUE(rewind.StepBack(*m, 50));
	rewind.Clear();
	EXPECT_FALSE(rewind.StepBack(*m, 50));
}
}
