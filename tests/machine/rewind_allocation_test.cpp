// Protects rewind from heap allocation per frame: once the first state is
// taken, taking states and stepping back call operator new no more.
#include "machine/rewind.h"
#include "tests/machine/busy_machine.h"

#include "tests/machine/counting_new.h"

#include <gtest/gtest.h>

TEST(RewindAllocation, FramesAndStepsAllocateNothing)
{
	const xBusy::Bytes program = xBusy::Program(true);
	std::unique_ptr<eDazuzo> m = xBusy::Machine(program);
	eRewind rewind;
	m->Update();
	rewind.Frame(*m);
	const uint64_t before = xCountingNew::Calls();
	for(int f = 0; f < 600; ++f)
	{
		m->Update();
		m->Get<eAY>()->ConsumeSamples();
		m->Get<eBeeper>()->ConsumeSamples();
		m->Get<eTape>()->ConsumeSamples();
		rewind.Frame(*m);
		if(f % 100 == 99)
		{
			ASSERT_TRUE(rewind.StepBack(*m, eRewind::FRAMES_PER_SECOND));
		}
	}
	EXPECT_EQ(xCountingNew::Calls(), before);
	EXPECT_GT(rewind.Entries(), 50);
}
