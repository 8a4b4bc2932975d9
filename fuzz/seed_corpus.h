// Writing one seed file of a fuzzer's corpus: the corpus directory is made
// when it is missing, and a short write counts as a failure.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace xSeedCorpus
{

inline bool WriteSeed(const std::string& dir, const std::string& name, const std::vector<uint8_t>& data)
{
	mkdir(dir.c_str(), 0755);
	FILE* f = fopen((dir + "/" + name).c_str(), "wb");
	if(!f)
		return false;
	const bool ok = fwrite(data.data(), 1, data.size(), f) == data.size();
	return fclose(f) == 0 && ok;
}

}//namespace xSeedCorpus
