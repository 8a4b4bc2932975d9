// Protects presenting only what changed: a still picture is shown again only every so often, a changed one at once, and anything with a dialog over it (and the frame after) always.
#include "host/present_gate.h"

#include <gtest/gtest.h>

#include <vector>

using namespace xHost;

TEST(PresentGate, AStillPictureIsShownOnlyNowAndThen)
{
	std::vector<uint8_t> picture(ePresentGate::PICTURE_BYTES, 7);
	ePresentGate gate;
	EXPECT_TRUE(gate.Due(picture.data(), false)) << "the first frame";
	int shown = 0;
	for(int i = 0; i < 100; ++i)
		shown += gate.Due(picture.data(), false);
	EXPECT_EQ(shown, 100 / ePresentGate::REFRESH_FRAMES);
	picture[12345] = 3;
	EXPECT_TRUE(gate.Due(picture.data(), false)) << "one changed pixel";
	EXPECT_FALSE(gate.Due(picture.data(), false));
	EXPECT_TRUE(gate.Due(picture.data(), true)) << "a dialog";
	EXPECT_TRUE(gate.Due(picture.data(), true));
	EXPECT_TRUE(gate.Due(picture.data(), false)) << "the frame the dialog went";
	EXPECT_FALSE(gate.Due(picture.data(), false));
	gate.Force();
	EXPECT_TRUE(gate.Due(picture.data(), false)) << "the window changed";
}
