// Sound frames without a harness, for counting ARM instructions per frame
// under qemu-user (shared/tools/armcount/per-frame.sh takes --frames N):
//   sound_frames beeper-engine|beeper-engine-raw|beeper-silent|second-ay|covox --frames N
// beeper-engine drives the beeper with the two-voice engine of the speaker
// filter test (voice 1, then voice 2, every 224 T-states), so nearly every
// sample passes the speaker filter; -raw is the same with the filter off,
// and the difference is the filter's cost. second-ay and covox render the
// TurboSound chip and the Covox while nothing plays them.
#include "sound/ay.h"
#include "sound/beeper.h"
#include "sound/covox.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
const dword FRAME = 71680;

void EngineFrame(eBeeper& b, int& count1, int& count2, byte& voice1, byte& voice2)
{
	for(dword t = 0; t + 224 <= FRAME; t += 224)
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
		b.IoWrite(0xFE, voice1, int(t));
		b.IoWrite(0xFE, voice2, int(t + 112));
	}
}
}//namespace

int main(int argc, char** argv)
{
	const char* mode = argc > 1 ? argv[1] : "";
	int frames = 0;
	for(int i = 1; i + 1 < argc; ++i)
		if(!strcmp(argv[i], "--frames"))
			frames = atoi(argv[i + 1]);
	static eBeeper beeper;
	static eAY second_ay(1);
	static eCovox covox;
	const bool engine = !strncmp(mode, "beeper-engine", 13);
	eDeviceSound* device = nullptr;
	if(engine || !strcmp(mode, "beeper-silent"))
		device = &beeper;
	else if(!strcmp(mode, "second-ay"))
		device = &second_ay;
	else if(!strcmp(mode, "covox"))
		device = &covox;
	if(!device)
	{
		fprintf(stderr, "usage: sound_frames beeper-engine|beeper-engine-raw|beeper-silent|second-ay|covox --frames N\n");
		return 2;
	}
	beeper.SpeakerFilter(strcmp(mode, "beeper-engine-raw") != 0);
	int count1 = 36, count2 = 29;
	byte voice1 = 0, voice2 = 0;
	dword check = 0;
	for(int f = 0; f < frames; ++f)
	{
		device->FrameStart();
		if(engine)
			EngineFrame(beeper, count1, count2, voice1, voice2);
		device->FrameEnd(FRAME);
		check += device->SampleBuffer()[100];
		device->ConsumeSamples();
	}
	printf("%u\n", check);
	return 0;
}
