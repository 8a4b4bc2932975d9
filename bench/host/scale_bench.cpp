// Cost of the window's whole-number enlargement of one frame, by scale
// (a PC-only path: the console shows the picture at its own size).
#include "host/picture.h"
#include "host/scale.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace xHost;

namespace
{

void BM_ScalePicture(benchmark::State& state)
{
	const int scale = int(state.range(0));
	std::vector<uint16_t> frame(PICTURE_PIXELS);
	for(int i = 0; i < PICTURE_PIXELS; ++i)
		frame[i] = uint16_t(i * 2654435761u >> 16);
	const int pitch = PICTURE_WIDTH * scale * 2;
	std::vector<uint16_t> display(size_t(PICTURE_PIXELS) * scale * scale);
	for(auto _ : state)
	{
		ScalePixels16(frame.data(), PICTURE_WIDTH * 2, PICTURE_WIDTH, PICTURE_HEIGHT, display.data(), pitch, scale);
		benchmark::DoNotOptimize(display.data());
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * PICTURE_PIXELS * scale * scale);
}
BENCHMARK(BM_ScalePicture)->Arg(2)->Arg(3)->Arg(4);

}//namespace
