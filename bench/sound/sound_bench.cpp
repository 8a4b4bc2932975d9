// Cost of one 71680 T-state frame of sound per device, idle and under heavy port traffic.
#include "sound/ay.h"
#include "sound/beeper.h"

#include <benchmark/benchmark.h>

namespace
{
const dword FRAME = 71680;
const int WRITE_EVERY = 64;
const word AY_SELECT = 0xFFFD;
const word AY_DATA = 0xBFFD;

void Run(eDeviceSound& s)
{
	s.FrameEnd(FRAME);
	benchmark::DoNotOptimize(s.SampleBuffer()[0]);
	s.ConsumeSamples();
	s.FrameStart();
}

void BeeperIdleFrame(benchmark::State& state)
{
	eBeeper b;
	b.FrameStart();
	for(auto _ : state)
		Run(b);
}
BENCHMARK(BeeperIdleFrame);

// A speaker toggle every 64 T-states: a 27 kHz square wave, far busier than any game.
void BeeperBusyFrame(benchmark::State& state)
{
	eBeeper b;
	b.FrameStart();
	for(auto _ : state)
	{
		byte v = 0;
		for(int t = 0; t < int(FRAME); t += WRITE_EVERY)
		{
			v ^= eBeeper::SPEAKER_BIT;
			b.IoWrite(0xFE, v, t);
		}
		Run(b);
	}
}
BENCHMARK(BeeperBusyFrame);

// The two-voice engine of the speaker filter test: the speaker shows voice 1
// then voice 2 every 224 T-states, so nearly every sample goes through the
// speaker filter. Arg 1 with the filter, 0 without: the difference is its cost.
void BeeperTwoVoiceFrame(benchmark::State& state)
{
	eBeeper b;
	b.SpeakerFilter(state.range(0) != 0);
	b.FrameStart();
	int count1 = 36, count2 = 29;
	byte voice1 = 0, voice2 = 0;
	for(auto _ : state)
	{
		for(int t = 0; t + 224 <= int(FRAME); t += 224)
		{
			if(!--count1)
			{
				count1 = 36;
				voice1 ^= eBeeper::SPEAKER_BIT;
			}
			if(!--count2)
			{
				count2 = 29;
				voice2 ^= eBeeper::SPEAKER_BIT;
			}
			b.IoWrite(0xFE, voice1, t);
			b.IoWrite(0xFE, voice2, t + 112);
		}
		Run(b);
	}
}
BENCHMARK(BeeperTwoVoiceFrame)->Arg(0)->Arg(1);

void SetPlaying(eAY& ay)
{
	const byte regs[][2] = { { 0, 0xFE }, { 2, 0x7F }, { 4, 0x3B }, { 6, 0x08 }, { 7, 0x30 },
		{ 8, 0x0F }, { 9, 0x0C }, { 10, 0x10 }, { 11, 0x40 }, { 13, 0x0E } };
	for(const auto& r : regs)
	{
		ay.IoWrite(AY_SELECT, r[0], 0);
		ay.IoWrite(AY_DATA, r[1], 0);
	}
}

// Registers after reset: the generator runs but the mix never changes.
void AYIdleFrame(benchmark::State& state)
{
	eAY ay;
	ay.FrameStart();
	for(auto _ : state)
		Run(ay);
}
BENCHMARK(AYIdleFrame);

// Three tones, noise and a triangle envelope sounding, no register writes.
void AYPlayingFrame(benchmark::State& state)
{
	eAY ay;
	ay.FrameStart();
	SetPlaying(ay);
	for(auto _ : state)
		Run(ay);
}
BENCHMARK(AYPlayingFrame);

// The playing set-up plus a volume write every 64 T-states (1120 per frame).
void AYBusyFrame(benchmark::State& state)
{
	eAY ay;
	ay.FrameStart();
	SetPlaying(ay);
	ay.IoWrite(AY_SELECT, 8, 0);
	for(auto _ : state)
	{
		byte v = 0;
		for(int t = 1; t < int(FRAME); t += WRITE_EVERY)
			ay.IoWrite(AY_DATA, byte(++v & 0x0F), t);
		Run(ay);
	}
}
BENCHMARK(AYBusyFrame);
}//namespace
