// Holds the emulation back while the audio output is behind.
//
// The machine produces sound faster than real time when nothing stops it;
// once more than MAX_WAITING bytes wait in the ring the host asks the handler
// for one pause, and it withdraws that one request when the output has
// played the ring down to MAX_WAITING or less. The requests always balance.
#pragma once

#include <cstdint>

namespace xHost
{

class eAudioThrottle
{
public:
	enum { MAX_WAITING = 16384 };
	eAudioThrottle() : paused(false) {}

	// True when the pause request must change; *pause is then the new one.
	bool Update(uint32_t waiting, bool* pause)
	{
		const bool over = waiting > MAX_WAITING;
		if(over == paused)
			return false;
		paused = over;
		*pause = over;
		return true;
	}
	bool Paused() const { return paused; }

private:
	bool paused;
};

}//namespace xHost
