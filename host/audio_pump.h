// Moves one host frame of sound from the handler to the ring.
//
// The handler mixes what is heard (the sources the "sound" option names, at
// the volume set) and drains every source; at full speed it gives nothing.
// The caller holds the audio lock, since the output's callback reads the
// same ring.
#pragma once

#include "host/audio_ring.h"

namespace xPlatform { class eHandler; }

namespace xHost
{

// Returns the bytes the handler had mixed: 0 when the machine ran no frame
// since the last call or runs at full speed.
uint32_t PumpAudio(xPlatform::eHandler& handler, eAudioRing& ring);

}//namespace xHost
