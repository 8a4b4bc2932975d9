#include "host/audio_pump.h"

#include "options/option.h"
#include "platform/handler.h"

namespace xHost
{

using namespace xPlatform;

int SelectedSource(const xOptions::eOptionB* sound)
{
	const xOptions::eOption<int>* choice = dynamic_cast<const xOptions::eOption<int>*>(sound);
	return choice ? choice->Get() : AS_AY;
}

uint32_t PumpAudio(eHandler& handler, int selected, eAudioRing& ring, eAudioThrottle& throttle)
{
	const bool heard = !handler.OverlayData() && !handler.IsFullSpeed();
	uint32_t total = 0;
	for(int i = handler.AudioSourceCount() - 1; i >= 0; --i)
	{
		const size_t ready = handler.AudioReadyCount(i);
		if(ready && i == selected && heard)
		{
			// A source never holds more than a frame or two, far below 4 GB.
			ring.Append(handler.AudioBuffer(i), uint32_t(ready));
		}
		handler.AudioConsume(i, ready);
		total += uint32_t(ready);
	}
	bool pause;
	if(throttle.Update(ring.Waiting(), &pause))
		handler.PauseVideo(pause);
	return total;
}

}//namespace xHost
