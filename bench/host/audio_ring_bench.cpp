// Cost of moving one second of sound through the ring: 50 frame blocks in, 2048-byte callback blocks out.
#include "host/audio_ring.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace xHost;

namespace
{

void BM_AudioRingSecond(benchmark::State& state)
{
	enum { FRAME_BYTES = 3528, CALLBACK_BYTES = 2048, FRAMES = 50 };
	std::unique_ptr<eAudioRing> ring(new eAudioRing);
	const std::vector<uint8_t> frame(FRAME_BYTES, 0x5A);
	std::vector<uint8_t> out(CALLBACK_BYTES);
	for(auto _ : state)
	{
		for(int f = 0; f < FRAMES; ++f)
		{
			ring->Append(frame.data(), FRAME_BYTES);
			while(ring->Waiting() >= CALLBACK_BYTES)
				ring->Play(out.data(), CALLBACK_BYTES);
		}
		benchmark::DoNotOptimize(out.data());
	}
	state.SetBytesProcessed(state.iterations() * FRAMES * FRAME_BYTES);
}
BENCHMARK(BM_AudioRingSecond);

}//namespace
