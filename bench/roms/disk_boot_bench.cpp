// Frames from a reset into the disk system until a 40 KB CODE file loaded
// by the "boot" program has run, and the host time that takes.
#include "tests/roms/disk_builder.h"
#include "tests/roms/machine_rig.h"

#include <benchmark/benchmark.h>

using namespace xRomTest;

namespace
{

// 24576 + 40960 = 65536, so the file fills memory exactly to the top; a longer one would not fit.
const int kCodeAddress = 24576;
const int kCodeLength = 40960;
const int kFrameLimit = 3000;
// Paper is bits 3 to 5 of an attribute: 0x10 >> 3 = 2, which is kMarkerColour.
const byte kMarkerAttr = 0x10;   // red paper
const int kMarkerColour = 2;

std::vector<eDiskFile> BigBootDisk()
{
	eBytes code = MarkerCode(kMarkerAttr);
	code.resize(kCodeLength);
	for(size_t i = MarkerCode(kMarkerAttr).size(); i < code.size(); ++i)
		code[i] = byte(i * 29 + 3);
	eBytes boot = Line(10, Tok(T_CLEAR) + Number(kCodeAddress - 1))
		+ Line(20, DosCommand(Tok(T_LOAD) + Quoted("big") + Tok(T_CODE)))
		+ Line(30, Tok(T_RANDOMIZE) + Tok(T_USR) + Number(kCodeAddress));
	return { BasicFile("boot", boot, 10), CodeFile("big", word(kCodeAddress), code) };
}

void BM_ResetToMarker40K(benchmark::State& state)
{
	std::vector<eDiskFile> files = BigBootDisk();
	int frames = 0;
	for(auto _ : state)
	{
		// Building and deleting the machine are kept off the clock; the reset, the key press and
		// the load are on it.
		state.PauseTiming();
		eDazuzo* m = new eDazuzo;
		MakeDisk(*m, files);
		state.ResumeTiming();
		m->Reset();
		qword start = m->T();
		RunFrames(*m, 5);
		Press(*m, '3');
		bool shown = FramesUntilPicture(*m, kMarkerColour, kFrameLimit) > 0;
		// Counted from the reset, so the 5 frames before the key are included; a part frame is
		// dropped.
		frames = int((m->T() - start) / eDazuzo::FRAME_TACTS);
		state.PauseTiming();
		if(!shown)
			state.SkipWithError("the marker never appeared");
		delete m;
		state.ResumeTiming();
	}
	state.counters["frames"] = frames;
	state.counters["seconds_emulated"] = frames * double(eDazuzo::FRAME_TACTS) / 3500000.0;
}
BENCHMARK(BM_ResetToMarker40K)->Unit(benchmark::kMillisecond);

}//namespace
