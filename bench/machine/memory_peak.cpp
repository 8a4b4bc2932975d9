// Peak resident memory of the whole program in its heaviest ordinary state:
// the handler and desktop as vantor-headless runs them, a TRD disk in each of
// the four drives and the long TZX loading at full speed through the ROM.
// The command line of vantor-headless puts every disk into the one drive the
// "drive" option names, so this drives the handler itself, choosing the
// drive before each disk as a user does in the menu.
//
// usage: machine_memory [FRAMES]   (default 3000)
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/machine/bench_files.h"
#include "core/memory.h"
#include "disk/wd1793.h"
#include "machine/dazuzo.h"
#include "options/option.h"
#include "platform/dazuzo_handler.h"
#include "platform/platform_options.h"
#include "ui/desktop_link.h"

using namespace xPlatform;

namespace
{
enum { DRIVES = 4, SECTOR = 256 };

long ResidentKb()
{
	FILE* f = fopen("/proc/self/smaps_rollup", "r");
	char line[256];
	long kb = 0;
	while(f && fgets(line, sizeof(line), f))
		if(!strncmp(line, "Rss:", 4))
			kb = strtol(line + 4, nullptr, 10);
	if(f)
		fclose(f);
	return kb;
}

bool FirstSector(const std::string& path, byte* out)
{
	FILE* f = fopen(path.c_str(), "rb");
	const bool ok = f && fread(out, 1, SECTOR, f) == SECTOR;
	if(f)
		fclose(f);
	return ok;
}
}//namespace

int main(int argc, char** argv)
{
	const int frames = argc > 1 ? atoi(argv[1]) : 3000;
	eDazuzoHandler* h = DazuzoHandler();
	eDazuzoHandler::eSession session;
	session.settings_file = false;
	session.hand_over = false;
	session.desktop = &xUi::CreateDesktop;
	h->Session(session);
	RequestQuit(false);
	h->OnInit();
	const long rss_idle = ResidentKb();

	xOptions::eOptionB* drive = xOptions::FindOption("drive");
	const char* const letters[DRIVES] = { "A", "B", "C", "D" };
	bool ok = drive != nullptr;
	for(int d = 0; ok && d < DRIVES; ++d)
	{
		drive->SetValue(letters[d]);
		ok = h->OnOpenFile((std::string(VANTOR_BENCH_FILES "/disk_") + char('a' + d) + ".trd").c_str());
	}
	ok = ok && h->OnOpenFile(BENCH_FILE("tape_blocks.sna")) && h->OnOpenFile(BENCH_FILE("long_tape.tzx"));
	ok = ok && h->OnAction(A_TAPE_TOGGLE) != AR_TAPE_NOT_INSERTED;
	if(ok && !h->IsFullSpeed())
		h->OnAction(A_TAPE_FAST_TOGGLE);
	if(!ok)
	{
		fprintf(stderr, "machine_memory: the disks or the tape did not open\n");
		return 1;
	}
	const long rss_loaded = ResidentKb();
	for(int f = 0; f < frames; ++f)
	{
		h->OnLoop();
		for(int i = 0; i < h->AudioSourceCount(); ++i)
			h->AudioConsume(i, h->AudioReadyCount(i));
	}
	const long rss_run = ResidentKb();

	// Each drive holds its own disk: its first sector is that image's.
	eWD1793* fdc = h->Machine()->Get<eWD1793>();
	for(int d = 0; d < DRIVES; ++d)
	{
		byte expected[SECTOR], got[SECTOR];
		const std::string path = std::string(VANTOR_BENCH_FILES "/disk_") + char('a' + d) + ".trd";
		if(!FirstSector(path, expected) || !fdc->Drive(d).ReadSector(0, 0, 1, got) || memcmp(expected, got, SECTOR))
		{
			fprintf(stderr, "machine_memory: drive %s does not hold %s\n", letters[d], path.c_str());
			ok = false;
		}
	}
	const int loaded = h->Machine()->Memory()->Read(xMachineBench::TAPE_BLOCKS_OK);
	h->OnDone();

	struct rusage usage;
	getrusage(RUSAGE_SELF, &usage);
	printf("resident: %ld KB started, %ld KB with four disks and the tape, %ld KB after %d frames; "
	       "peak %ld KB; tape blocks loaded: %d\n",
	       rss_idle, rss_loaded, rss_run, frames, long(usage.ru_maxrss), loaded);
	return ok ? 0 : 1;
}
