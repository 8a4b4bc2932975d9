#include "host/audio_pump.h"

#include "platform/handler.h"

namespace xHost
{

using namespace xPlatform;

uint32_t PumpAudio(eHandler& handler, eAudioRing& ring)
{
	const int16_t* frames = nullptr;
	// A mix never holds more than the sources' buffers, far below 4 GB.
	const uint32_t bytes = uint32_t(handler.AudioMix(&frames)) * eAudioRing::FRAME_BYTES;
	if(bytes)
		ring.Append(frames, bytes);
	return bytes;
}

}//namespace xHost
