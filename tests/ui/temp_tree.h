// A scratch directory tree for browser tests, removed afterwards.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace xUiTest
{

class eTempTree
{
public:
	eTempTree()
	{
		char name[] = "/tmp/vantor-ui-XXXXXX";
		if(mkdtemp(name))
			root = std::string(name) + "/";
	}
	~eTempTree()
	{
		if(!root.empty())
		{
			EXPECT_EQ(system(("rm -rf '" + root + "'").c_str()), 0);
		}
	}
	bool Ok() const { return !root.empty(); }
	// Paths relative to the root; directories end with "/".
	std::string Path(const std::string& rel) const { return root + rel; }
	void Dir(const std::string& rel) const { ASSERT_EQ(mkdir(Path(rel).c_str(), 0755), 0) << rel; }
	void File(const std::string& rel, const std::string& content = "x") const
	{
		FILE* f = fopen(Path(rel).c_str(), "wb");
		ASSERT_NE(f, nullptr) << rel;
		fwrite(content.data(), 1, content.size(), f);
		fclose(f);
	}

	std::string root; // ends with "/"
};

}//namespace xUiTest
