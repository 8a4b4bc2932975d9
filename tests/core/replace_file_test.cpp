// Whole-file replacement: a writer that fails part way leaves the old file as it was and nothing beside it.
#include "core/replace_file.h"
#include "tests/platform/test_files.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Writes part of the new contents, then reports a failure, as a full disk would.
bool WriteHalfThenFail(FILE* f, const void*)
{
	fputs("half", f);
	return false;
}

TEST(ReplaceFile, AFailedWriteKeepsTheOldFileAndRemovesTheNewOne)
{
	xTestFiles::eTempDir dir;
	const std::string path = dir / "state.bin";
	ASSERT_TRUE(xTestFiles::WriteFile(path, "old contents"));
	EXPECT_FALSE(xReplaceFile::ReplaceFile(path.c_str(), WriteHalfThenFail, nullptr));
	EXPECT_EQ(xTestFiles::ReadText(path), "old contents");
	EXPECT_FALSE(xTestFiles::Exists(path + ".new"));
	// A target whose name and suffix do not fit a path fails before writing.
	const std::string too_long = dir / std::string(5000, 'x');
	EXPECT_FALSE(xReplaceFile::ReplaceFile(too_long.c_str(), WriteHalfThenFail, nullptr));
}

}//namespace
