// Writes the zip fuzzer's generated seeds: zip_fuzz_seeds <corpus dir>.
// One entry of a megabyte listed 300 times by the central directory, and
// three large entries before a tape.
#include "fuzz/seed_corpus.h"
#include "tests/platform/zip_builder.h"

#include <cstdio>
#include <string>
#include <unistd.h>

// Builds two zip archives that are small on disk but large once unpacked, passing each through a
// scratch file and back into memory to be saved as a seed. The steps are chained with &&, so after
// a failure the remaining writes are skipped. The scratch file is removed either way.
int main(int argc, char** argv)
{
	if(argc != 2)
		return 2;
	const std::string dir = argv[1];
	const std::string scratch = dir + "/.scratch.zip";
	const std::vector<unsigned char> large(1024 * 1024, 0);
	// A whole TAP block: length 3, low byte first, then flag 0xFF, data byte 0x01 and checksum
	// 0xFF ^ 0x01 = 0xFE.
	const std::vector<unsigned char> tape = { 3, 0, 0xFF, 0x01, 0xFE };
	bool ok = xTestFiles::WriteZip(scratch, { { "big.tap", large } }, Z_BEST_COMPRESSION);
	std::vector<unsigned char> once;
	FILE* f = fopen(scratch.c_str(), "rb");
	if(f)
	{
		unsigned char buffer[4096];
		size_t n;
		while((n = fread(buffer, 1, sizeof(buffer), f)) > 0)
			once.insert(once.end(), buffer, buffer + n);
		fclose(f);
	}
	const std::vector<unsigned char> repeated = xTestFiles::RepeatFirstRecord(once, 300);
	ok = ok && !repeated.empty() && xSeedCorpus::WriteSeed(dir, "repeated_record.zip", repeated);
	ok = ok && xTestFiles::WriteZip(scratch, { { "1.tap", large }, { "2.sna", large }, { "3.trd", large },
	                                           { "game.tap", tape } }, Z_BEST_COMPRESSION);
	// The buffer still holds the first archive; without this the second would be appended to it.
	once.clear();
	f = fopen(scratch.c_str(), "rb");
	if(f)
	{
		unsigned char buffer[4096];
		size_t n;
		while((n = fread(buffer, 1, sizeof(buffer), f)) > 0)
			once.insert(once.end(), buffer, buffer + n);
		fclose(f);
	}
	ok = ok && xSeedCorpus::WriteSeed(dir, "large_entries.zip", once);
	unlink(scratch.c_str());
	return ok ? 0 : 1;
}
