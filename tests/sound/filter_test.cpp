// Protects the band-limiting kernel and its integral: exact published taps, symmetry, unit gain.
#include "sound/device_sound.h"

#include <gtest/gtest.h>

namespace
{
TEST(FilterKernel, TellingTapsMatchTheWindowedSinc)
{
	struct eRow { int tap; double value; };
	const eRow rows[] =
	{
		{ 0, 0.000797243121022152 },
		{ 8, 0.00128916400192183 },
		{ 16, 0.00265423445775234 },
		{ 24, 0.00486066672763145 },
		{ 32, 0.00765652332571926 },
		{ 40, 0.010611648461991 },
		{ 48, 0.0132087611914665 },
		{ 56, 0.0149616243267195 },
		{ 63, 0.0155301303137859 },
	};
	const double* k = xSound::FilterKernel();
	for(const eRow& row : rows)
		EXPECT_NEAR(k[row.tap], row.value, 1e-15) << "tap " << row.tap;
}

TEST(FilterKernel, IsSymmetricWithHalvesOfOneHalf)
{
	const double* k = xSound::FilterKernel();
	double first = 0.0, second = 0.0;
	for(int i = 0; i < xSound::FILTER_HALF; ++i)
	{
		EXPECT_DOUBLE_EQ(k[i], k[xSound::FILTER_TAPS - 1 - i]) << "tap " << i;
		// Rises from the ends to the middle.
		if(i > 0)
		{
			EXPECT_GT(k[i], k[i - 1]) << "tap " << i;
		}
		first += k[i];
		second += k[xSound::FILTER_TAPS - 1 - i];
	}
	EXPECT_NEAR(first, 0.5, 1e-12);
	EXPECT_NEAR(second, 0.5, 1e-12);
}

TEST(FilterIntegral, EntriesAreTheTruncatedRunningSum)
{
	struct eRow { int entry; int32_t value; };
	const eRow rows[] = { { 0, 0 }, { 1, 52 }, { 64, 32768 }, { 127, 65483 } };
	const int32_t* I = xSound::FilterIntegral();
	for(const eRow& row : rows)
		EXPECT_EQ(I[row.entry], row.value) << "entry " << row.entry;
	for(int i = 1; i < xSound::FILTER_TAPS; ++i)
		EXPECT_GT(I[i], I[i - 1]) << "entry " << i;
	// The full weight closes the table: the last tap is what remains of 65536.
	EXPECT_LT(I[xSound::FILTER_TAPS - 1], xSound::FULL_WEIGHT);
}
}//namespace
