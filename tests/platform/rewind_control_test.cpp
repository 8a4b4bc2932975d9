// Protects rewind through the handler: a step of a second lands on a state
// the machine was in a second before, holding the button steps again and
// again after a delay and stops the machine, and letting go runs it on.
#include "machine/dazuzo.h"
#include "platform/dazuzo_handler.h"
#include "platform/status.h"
#include "tests/platform/quiet_session.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace
{
using namespace xPlatform;
typedef std::vector<uint8_t> eBytes;

eBytes State(const eDazuzo& m)
{
	eBytes s(m.StateSize());
	EXPECT_TRUE(m.SaveState(s.data(), s.size()));
	return s;
}

struct RewindControl : ::testing::Test
{
	void SetUp() override
	{
		h->Session(xTestHandler::QuietSession(nullptr));
		h->OnInit();
	}
	void TearDown() override { h->OnDone(); }
	// Runs frames, recording the machine's state after each by its T-state count.
	void RunFrames(int n)
	{
		for(int i = 0; i < n; ++i)
		{
			h->OnLoop();
			h->AudioMix(&mix);
			states[h->Machine()->T()] = State(*h->Machine());
		}
	}
	eDazuzoHandler* h = DazuzoHandler();
	std::map<qword, eBytes> states;
	const int16_t* mix = nullptr;
};

TEST_F(RewindControl, ASecondBackIsAStateOfASecondBefore)
{
	EXPECT_EQ(h->OnAction(A_REWIND_SECOND), AR_NOTHING_TO_REWIND);
	RunFrames(200);
	const qword now = h->Machine()->T();
	const qword second = qword(eDazuzo::FRAME_TACTS) * eRewind::FRAMES_PER_SECOND;
	ASSERT_EQ(h->OnAction(A_REWIND_SECOND), AR_OK);
	// One frame ran after the step to draw the picture.
	const qword at = h->Machine()->T() - eDazuzo::FRAME_TACTS;
	EXPECT_LE(at, now - second);
	EXPECT_GE(at, now - second - eRewind::DEFAULT_INTERVAL * eDazuzo::FRAME_TACTS);
	ASSERT_TRUE(states.count(h->Machine()->T()));
	EXPECT_EQ(State(*h->Machine()), states[h->Machine()->T()]);
}

TEST_F(RewindControl, HoldingStepsAfterADelayAndStopsTheMachine)
{
	RunFrames(300);
	const qword start = h->Machine()->T();
	ASSERT_EQ(h->OnAction(A_REWIND_HOLD), AR_OK);
	// Before the delay is up the machine runs on as usual.
	for(int i = 1; i < eRewindControl::HOLD_DELAY; ++i)
		h->OnLoop();
	EXPECT_EQ(h->Machine()->T(), start + qword(eRewindControl::HOLD_DELAY - 1) * eDazuzo::FRAME_TACTS);
	const qword before = h->Machine()->T();
	const unsigned serial = LastStatus().serial;
	h->OnLoop();
	EXPECT_LT(h->Machine()->T(), before) << "the first step";
	EXPECT_NE(LastStatus().serial, serial);
	EXPECT_STREQ(LastStatus().text, "Rewind: 1 s back");
	// Between steps the machine stands still.
	const qword first = h->Machine()->T();
	for(int i = 1; i < eRewindControl::REPEAT_FRAMES; ++i)
		h->OnLoop();
	EXPECT_EQ(h->Machine()->T(), first);
	h->OnLoop();
	EXPECT_LT(h->Machine()->T(), first) << "the second step";
	EXPECT_STREQ(LastStatus().text, "Rewind: 2 s back");
	const qword second = h->Machine()->T();
	// The release says the hold rewound: it was no tap of R.
	ASSERT_EQ(h->OnAction(A_REWIND_RELEASE), AR_REWOUND);
	h->OnLoop();
	EXPECT_EQ(h->Machine()->T(), second + eDazuzo::FRAME_TACTS) << "runs on once let go";
}
}
