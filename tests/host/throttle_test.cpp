// Protects the audio throttle: one pause request above 16384 waiting bytes, withdrawn once at 16384 or fewer.
#include "host/throttle.h"

#include <gtest/gtest.h>

#include <vector>

using namespace xHost;

TEST(Throttle, OneRequestPerCrossing)
{
	struct Step { uint32_t waiting; bool call; bool pause; };
	static const Step steps[] =
	{
		{ 0, false, false },
		{ 16384, false, false },
		{ 16385, true, true },
		{ 16385, false, false },
		{ 30000, false, false },
		{ 16384, true, false },
		{ 16384, false, false },
		{ 100, false, false },
		{ 65536, true, true },
		{ 0, true, false },
	};
	eAudioThrottle t;
	int n = 0;
	for(const Step& s : steps)
	{
		bool pause = !s.pause; // must be overwritten when a call is due
		EXPECT_EQ(t.Update(s.waiting, &pause), s.call) << "step " << n;
		if(s.call)
		{
			EXPECT_EQ(pause, s.pause) << "step " << n;
		}
		EXPECT_EQ(t.Paused(), s.waiting > eAudioThrottle::MAX_WAITING) << "step " << n;
		++n;
	}
}
