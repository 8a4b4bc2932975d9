// Moves one host frame of sound from the handler's sources to the ring.
//
// Only the selected source is heard, and nothing while a dialog is open or
// the machine runs at full speed; every source is drained all the same, so a
// source that is not heard never falls behind. Afterwards the throttle asks
// the handler to pause while the output is behind. The caller holds the
// audio lock, since the output's callback reads the same ring.
#pragma once

#include "host/audio_ring.h"
#include "host/throttle.h"

namespace xOptions { class eOptionB; }
namespace xPlatform { class eHandler; }

namespace xHost
{

// The source index the "sound" option selects; the AY when there is no
// such option.
int SelectedSource(const xOptions::eOptionB* sound);

// Returns the bytes the sources had ready, heard or not: 0 when the machine
// ran no frame since the last call (or runs at full speed, with no sources).
uint32_t PumpAudio(xPlatform::eHandler& handler, int selected, eAudioRing& ring, eAudioThrottle& throttle);

}//namespace xHost
