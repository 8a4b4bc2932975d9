// Handler costs per host frame: one emulated frame with the desktop update,
// key events, the picture as RGB for a screenshot, and opening a zipped tape.
#include "platform/dazuzo_handler.h"
#include "platform/screenshot.h"
#include "ui/desktop_link.h"

#include <benchmark/benchmark.h>
#include <zip.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

using namespace xPlatform;

// Brings the shared handler up in its constructor and shuts it down in its destructor, so each
// benchmark declares one before it uses Handler() and keeps it to the end of its scope.
class eSession
{
public:
	eSession()
	{
		// The qualified name is needed: inside this class a bare eSession means the class itself.
		// Session() takes the settings before OnInit() runs.
		eDazuzoHandler::eSession s;
		s.settings_file = false;
		s.hand_over = false;
		s.desktop = &xUi::CreateDesktop;
		DazuzoHandler()->Session(s);
		DazuzoHandler()->OnInit();
	}
	~eSession() { DazuzoHandler()->OnDone(); }
};

void BM_HandlerFrame(benchmark::State& state)
{
	eSession session;
	eHandler* h = Handler();
	for(auto _ : state)
	{
		h->OnLoop();
		for(int i = 0; i < AS_COUNT; ++i)
			h->AudioConsume(i, 0);
		benchmark::DoNotOptimize(h->VideoData());
	}
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HandlerFrame)->Unit(benchmark::kMicrosecond);

void BM_KeyEvents(benchmark::State& state)
{
	eSession session;
	eHandler* h = Handler();
	const char keys[] = { 'u', 'd', 'l', 'r', 'f', 'A', '1', ' ' };
	const int modes[] = { KF_KEMPSTON, KF_CURSOR, KF_QAOP, KF_SINCLAIR2 };
	for(auto _ : state)
	{
		for(int mode : modes)
		{
			// Each key is released in the mode it was pressed in before the next goes down, so no
			// press is left without its release between passes.
			for(char k : keys)
			{
				h->OnKey(k, mode | KF_PRESSED);
				h->OnKey(k, mode);
			}
		}
	}
	// 2 events (press, release) x 4 modes x 8 keys = 64 per pass. The 4 is written by hand and
	// must follow the length of modes.
	state.SetItemsProcessed(state.iterations() * 2 * 4 * sizeof(keys));
}
BENCHMARK(BM_KeyEvents);

void BM_PictureToRgb(benchmark::State& state)
{
	std::vector<uint8_t> picture(SCREEN_WIDTH * SCREEN_HEIGHT);
	std::vector<uint32_t> overlay(SCREEN_WIDTH * SCREEN_HEIGHT, 0x01202020);
	// Gives 0, 7, 14, 5 and so on: 7 is odd, so any 16 neighbouring pixels take all the values 0
	// to 15.
	for(size_t i = 0; i < picture.size(); ++i)
		picture[i] = uint8_t(i * 7 & 15);
	std::vector<uint8_t> rgb(SCREENSHOT_BYTES);
	const bool blend = state.range(0) != 0;
	for(auto _ : state)
	{
		PictureToRgb(picture.data(), blend ? overlay.data() : nullptr, rgb.data());
		benchmark::DoNotOptimize(rgb.data());
	}
	state.SetBytesProcessed(state.iterations() * SCREENSHOT_BYTES);
}
BENCHMARK(BM_PictureToRgb)->Arg(0)->Arg(1);

// A zip holding a text entry and a 48 KB tape of one data block.
std::string MakeZippedTape()
{
	// mkdtemp writes the final name over the X's, so this must be a writable array.
	char dir[] = "/tmp/vantor-bench-XXXXXX";
	if(!mkdtemp(dir))
		return std::string();
	const std::string path = std::string(dir) + "/game.zip";
	std::vector<unsigned char> tap;
	// The flag and checksum bytes count towards the block length: 49154 is 0xC002, stored low byte
	// first as 02 C0.
	const size_t len = 49152 + 2;
	tap.push_back(uint8_t(len));
	tap.push_back(uint8_t(len >> 8));
	tap.push_back(0xFF);
	// The checksum covers the flag byte too, so it starts from 0xFF.
	unsigned char sum = 0xFF;
	for(size_t i = 0; i < 49152; ++i)
	{
		const unsigned char b = uint8_t(i * 31);
		tap.push_back(b);
		sum ^= b;
	}
	tap.push_back(sum);
	zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
	zip_fileinfo info = {};
	const char text[] = "readme";
	zipOpenNewFileInZip(zip, "readme.txt", &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION);
	zipWriteInFileInZip(zip, text, sizeof(text));
	zipCloseFileInZip(zip);
	zipOpenNewFileInZip(zip, "game.tap", &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION);
	zipWriteInFileInZip(zip, tap.data(), unsigned(tap.size()));
	zipCloseFileInZip(zip);
	zipClose(zip, nullptr);
	return path;
}

void BM_OpenZippedTape(benchmark::State& state)
{
	eSession session;
	const std::string path = MakeZippedTape();
	bool ok = true;
	// The call stands left of && so that a failed pass doesn't stop later ones from opening the
	// file, while ok stays false.
	for(auto _ : state)
		ok = Handler()->OnOpenFile(path.c_str()) && ok;
	if(!ok)
		state.SkipWithError("the archive did not open");
	// rmdir takes only an empty directory, so the archive goes first.
	remove(path.c_str());
	rmdir(path.substr(0, path.rfind('/')).c_str());
}
BENCHMARK(BM_OpenZippedTape)->Unit(benchmark::kMicrosecond);

}//namespace
