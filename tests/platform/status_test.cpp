// The status line keeps the newest message, its kind, and a serial that tells repeats apart.
#include "platform/status.h"

#include <gtest/gtest.h>
#include <cstring>
#include <string>

using namespace xPlatform;

TEST(Status, NewestMessageWinsAndEveryPostCounts)
{
	unsigned before = LastStatus().serial;
	ShowStatus(SK_INFO, "saved %s", "slot 1");
	ShowStatus(SK_INFO, "saved %s", "slot 1");
	EXPECT_EQ(before + 2, LastStatus().serial);
	EXPECT_STREQ("saved slot 1", LastStatus().text);
	EXPECT_EQ(SK_INFO, LastStatus().kind);
	ShowStatus(SK_ERROR, "cannot write %d", 7);
	EXPECT_STREQ("cannot write 7", LastStatus().text);
	EXPECT_EQ(SK_ERROR, LastStatus().kind);
}

TEST(Status, LongTextIsCutToFit)
{
	std::string long_name(500, 'x');
	ShowStatus(SK_ERROR, "%s", long_name.c_str());
	EXPECT_EQ(size_t(eStatus::TEXT_SIZE - 1), strlen(LastStatus().text));
}
