// Feeds arbitrary bytes as the settings file to the options of the program.
#include "fuzz/scratch_dir.h"
#include "options/option.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

static std::string Profile()
{
	static std::string dir;
	if(dir.empty())
	{
		dir = xScratchDir::Folder("vantor-fuzz-settings");
		xOptions::ProfileDir(dir.c_str());
	}
	return dir;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	const std::string path = Profile() + "vantor.xml";
	FILE* f = fopen(path.c_str(), "wb");
	if(!f)
		return 0;
	fwrite(data, 1, size, f);
	fclose(f);
	xOptions::LoadOptions();
	// Whatever was read must write out again and read back.
	xOptions::SaveOptions();
	xOptions::LoadOptions();
	return 0;
}
