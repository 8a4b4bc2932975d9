// Opens arbitrary bytes as a zip archive through the handler, so that every
// entry a type accepts reaches the snapshot, disk and tape readers.
#include "fuzz/scratch_dir.h"
#include "platform/dazuzo_handler.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

static std::string Archive()
{
	static std::string path;
	if(path.empty())
	{
		path = xScratchDir::Folder("vantor-fuzz-zip") + "in.zip";
		xPlatform::eDazuzoHandler* h = xPlatform::DazuzoHandler();
		xPlatform::eDazuzoHandler::eSession session;
		session.settings_file = false;
		session.hand_over = false;
		session.desktop = nullptr;
		h->Session(session);
		h->OnInit();
	}
	return path;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	const std::string path = Archive();
	FILE* f = fopen(path.c_str(), "wb");
	if(!f)
		return 0;
	fwrite(data, 1, size, f);
	fclose(f);
	xPlatform::eHandler* h = xPlatform::Handler();
	h->OnOpenFile(path.c_str());
	// Whatever was loaded must run.
	h->OnLoop();
	return 0;
}
