// Loading through the EAR line on the CPU: a ROM-style loader in RAM, at normal speed and with fast tape.
#include "tests/tape/loader_run.h"

#include <gtest/gtest.h>

namespace {

using namespace xTapeFixture;

TEST(TapeLoading, ALoaderInRamLoadsATapBlockByteExact)
{
	Bytes program;
	if(!ReadLoader(program))
		GTEST_SKIP() << "the loader was not assembled (pasmo missing)";
	Bytes payload(700);
	for(size_t i = 0; i < payload.size(); ++i)
		payload[i] = byte(i * 37 + (i >> 3));
	payload[0] = 0x00;
	payload[1] = 0xFF;
	for(bool fast : { false, true })
	{
		eLoaderRun run(program, payload, fast);
		ASSERT_TRUE(run.Run()) << (fast ? "fast" : "normal");
		EXPECT_EQ(1, run.Result()) << (fast ? "fast" : "normal");
		EXPECT_EQ(payload, run.Loaded()) << (fast ? "fast" : "normal");
		// The fast hook keeps every loop's emulated time: the load takes as many frames.
		EXPECT_GT(run.frames, 100) << (fast ? "fast" : "normal");
	}
}

TEST(TapeLoading, ABadChecksumIsReported)
{
	Bytes program;
	if(!ReadLoader(program))
		GTEST_SKIP() << "the loader was not assembled (pasmo missing)";
	const Bytes payload(40, 0x5A);
	for(bool fast : { false, true })
	{
		eLoaderRun run(program, payload, fast, true);
		ASSERT_TRUE(run.Run());
		EXPECT_EQ(0, run.Result());
		EXPECT_EQ(payload, run.Loaded());
	}
}

}//namespace
