// Cost of one host frame's picture conversion, plain and with the overlay.
#include "host/picture.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace xHost;

namespace
{

std::vector<uint8_t> Picture()
{
	std::vector<uint8_t> p(PICTURE_PIXELS);
	for(int i = 0; i < PICTURE_PIXELS; ++i)
		p[i] = uint8_t((i / 8 + i / (8 * PICTURE_WIDTH)) % COLOUR_COUNT);
	return p;
}

void BM_ConvertPicture(benchmark::State& state)
{
	const std::vector<uint8_t> picture = Picture();
	std::vector<uint16_t> display(PICTURE_PIXELS);
	for(auto _ : state)
	{
		ConvertPicture(picture.data(), display.data(), PICTURE_WIDTH * 2);
		benchmark::DoNotOptimize(display.data());
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * PICTURE_PIXELS);
}
BENCHMARK(BM_ConvertPicture);

// Arg 0: a dimming overlay over the whole picture; 1: the options menu, a
// dimmed panel over the top left 130 x 104 pixels, the rest transparent.
void BM_BlendPicture(benchmark::State& state)
{
	const std::vector<uint8_t> picture = Picture();
	std::vector<uint32_t> overlay(PICTURE_PIXELS);
	for(int i = 0; i < PICTURE_PIXELS; ++i)
	{
		const int x = i % PICTURE_WIDTH, y = i / PICTURE_WIDTH;
		const bool panel = state.range(0) == 0 || (x < 130 && y < 104);
		overlay[i] = !panel ? 0 : y % 8 ? 0x01000000u : 0x0800C000u;
	}
	std::vector<uint16_t> display(PICTURE_PIXELS);
	for(auto _ : state)
	{
		BlendPicture(picture.data(), overlay.data(), display.data(), PICTURE_WIDTH * 2);
		benchmark::DoNotOptimize(display.data());
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * PICTURE_PIXELS);
}
BENCHMARK(BM_BlendPicture)->Arg(0)->Arg(1);

}//namespace
