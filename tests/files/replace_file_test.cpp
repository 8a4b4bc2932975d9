// Whole-file replacement: a writer that fails part way leaves the old file as
// it was and nothing beside it; links, permission bits, read-only and
// special files are respected; two writers at once never mix their files.
#include "files/replace_file.h"
#include "tests/platform/test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <thread>

namespace {

// Writes part of the new contents, then reports a failure, as a full disk would.
bool WriteHalfThenFail(FILE* f, const void*)
{
	fputs("half", f);
	return false;
}

bool WriteText(FILE* f, const void* context)
{
	const std::string* text = static_cast<const std::string*>(context);
	return fwrite(text->data(), 1, text->size(), f) == text->size();
}

bool Replace(const std::string& path, const std::string& text)
{
	return xReplaceFile::ReplaceFile(path.c_str(), WriteText, &text);
}

// The names in a folder, "." and ".." left out.
std::vector<std::string> Names(const std::string& folder)
{
	std::vector<std::string> names;
	if(DIR* d = opendir(folder.c_str()))
	{
		while(dirent* e = readdir(d))
		{
			const std::string n = e->d_name;
			if(n != "." && n != "..")
				names.push_back(n);
		}
		closedir(d);
	}
	std::sort(names.begin(), names.end());
	return names;
}

mode_t ModeOf(const std::string& path)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(ReplaceFile, AFailedWriteKeepsTheOldFileAndLeavesNothingBeside)
{
	xTestFiles::eTempDir dir;
	const std::string path = dir / "state.bin";
	ASSERT_TRUE(xTestFiles::WriteFile(path, "old contents"));
	EXPECT_FALSE(xReplaceFile::ReplaceFile(path.c_str(), WriteHalfThenFail, nullptr));
	EXPECT_STRNE(xReplaceFile::LastFailure(), "");
	EXPECT_EQ(xTestFiles::ReadText(path), "old contents");
	EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{ "state.bin" });
	// A target whose name does not fit a path fails before writing.
	const std::string too_long = dir / std::string(5000, 'x');
	EXPECT_FALSE(Replace(too_long, "new"));
	// So does one in a folder that is not there.
	EXPECT_FALSE(Replace(dir / "gone/state.bin", "new"));
	EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{ "state.bin" });
}

TEST(ReplaceFile, KeepsThePermissionBitsOfTheTarget)
{
	xTestFiles::eTempDir dir;
	const std::string path = dir / "vantor.xml";
	for(const mode_t mode : { mode_t(0600), mode_t(0640), mode_t(0664), mode_t(0604) })
	{
		ASSERT_TRUE(xTestFiles::WriteFile(path, "old"));
		ASSERT_EQ(chmod(path.c_str(), mode), 0);
		ASSERT_TRUE(Replace(path, "new")) << xReplaceFile::LastFailure();
		EXPECT_EQ(ModeOf(path), mode) << std::oct << mode;
		EXPECT_EQ(xTestFiles::ReadText(path), "new");
	}
	// A new file gets what the umask leaves, not the private bits of the
	// file it was written as.
	const mode_t mask = umask(022);
	const std::string fresh = dir / "fresh.xml";
	EXPECT_TRUE(Replace(fresh, "made"));
	umask(mask);
	EXPECT_EQ(ModeOf(fresh), mode_t(0644));
}

TEST(ReplaceFile, WritesThroughSymbolicLinksToTheirTarget)
{
	xTestFiles::eTempDir dir;
	ASSERT_EQ(mkdir((dir / "real").c_str(), 0755), 0);
	const std::string real = dir / "real/vantor.xml";
	ASSERT_TRUE(xTestFiles::WriteFile(real, "old"));
	struct eCase { const char* link; std::string points_to; };
	const eCase cases[] = {
		{ "absolute.xml", real },
		{ "relative.xml", "real/vantor.xml" },
		{ "chain.xml", "absolute.xml" },
	};
	for(const eCase& c : cases)
	{
		const std::string link = dir / c.link;
		ASSERT_EQ(symlink(c.points_to.c_str(), link.c_str()), 0);
		ASSERT_TRUE(Replace(link, c.link)) << c.link << ": " << xReplaceFile::LastFailure();
		struct stat st;
		ASSERT_EQ(lstat(link.c_str(), &st), 0);
		EXPECT_TRUE(S_ISLNK(st.st_mode)) << c.link;
		EXPECT_EQ(xTestFiles::ReadText(real), c.link);
	}
	// A link to a file still to be made makes that file.
	const std::string dangling = dir / "dangling.xml";
	ASSERT_EQ(symlink("real/later.xml", dangling.c_str()), 0);
	EXPECT_TRUE(Replace(dangling, "later"));
	EXPECT_EQ(xTestFiles::ReadText(dir / "real/later.xml"), "later");
	// A loop of links is refused.
	ASSERT_EQ(symlink("loop_b", (dir / "loop_a").c_str()), 0);
	ASSERT_EQ(symlink("loop_a", (dir / "loop_b").c_str()), 0);
	EXPECT_FALSE(Replace(dir / "loop_a", "x"));
	EXPECT_EQ(Names(dir / "real"), (std::vector<std::string>{ "later.xml", "vantor.xml" }));
}

TEST(ReplaceFile, RefusesReadOnlyAndSpecialTargets)
{
	xTestFiles::eTempDir dir;
	const std::string read_only = dir / "read_only.xml";
	ASSERT_TRUE(xTestFiles::WriteFile(read_only, "kept"));
	ASSERT_EQ(chmod(read_only.c_str(), 0444), 0);
	EXPECT_FALSE(Replace(read_only, "new"));
	EXPECT_STREQ(xReplaceFile::LastFailure(), "the file is read-only");
	EXPECT_EQ(xTestFiles::ReadText(read_only), "kept");
	const std::string fifo = dir / "fifo.xml";
	ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
	EXPECT_FALSE(Replace(fifo, "new"));
	EXPECT_STREQ(xReplaceFile::LastFailure(), "not a regular file");
	const std::string folder = dir / "folder.xml";
	ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
	EXPECT_FALSE(Replace(folder, "new"));
	EXPECT_FALSE(Replace("/dev/null", "new"));
	struct stat st;
	ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
	EXPECT_TRUE(S_ISFIFO(st.st_mode));
	EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{ "fifo.xml", "folder.xml", "read_only.xml" }));
}

TEST(ReplaceFile, RefusesATargetItCannotRead)
{
	if(geteuid() == 0)
		GTEST_SKIP() << "every file is readable to the superuser";
	xTestFiles::eTempDir dir;
	const std::string path = dir / "vantor.xml";
	ASSERT_TRUE(xTestFiles::WriteFile(path, "hidden"));
	ASSERT_EQ(chmod(path.c_str(), 0200), 0);
	EXPECT_FALSE(Replace(path, "defaults"));
	EXPECT_STREQ(xReplaceFile::LastFailure(), "the file cannot be read");
	chmod(path.c_str(), 0600);
	EXPECT_EQ(xTestFiles::ReadText(path), "hidden");
}

TEST(ReplaceFile, TwoWritersAtOnceLeaveOneWholeFile)
{
	xTestFiles::eTempDir dir;
	const std::string path = dir / "vantor.xml";
	// Different lengths, so a mix of the two or a cut shows.
	const std::string a = "<a>" + std::string(3000, 'a') + "</a>";
	const std::string b = "<b>" + std::string(700, 'b') + "</b>";
	ASSERT_TRUE(Replace(path, a));
	std::atomic<bool> stop(false);
	std::atomic<int> bad(0), failed(0);
	auto writer = [&](const std::string& text) {
		for(int i = 0; i < 60; ++i)
			failed += Replace(path, text) ? 0 : 1;
	};
	std::thread reader([&] {
		while(!stop)
		{
			const std::string seen = xTestFiles::ReadText(path);
			bad += seen == a || seen == b ? 0 : 1;
		}
	});
	std::thread first(writer, a), second(writer, b);
	first.join();
	second.join();
	stop = true;
	reader.join();
	EXPECT_EQ(failed, 0);
	EXPECT_EQ(bad, 0);
	EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{ "vantor.xml" });
}

}//namespace
