// The byte ring between the main loop and the audio output's callback.
//
// The main loop appends whole blocks of 16-bit stereo sample frames at the
// write position; the callback takes fixed-size blocks from the read position.
// Rather than wrapping, the unread bytes are moved back to the start once
// more than half of the buffer has been read, so both sides always copy one
// contiguous block. Both sides must hold the audio lock while they call in.
#pragma once

#include <cstdint>

namespace xHost
{

class eAudioRing
{
public:
	enum
	{
		SIZE = 65536,
		COMPACT_AFTER = SIZE / 2,
		FRAME_BYTES = 4, // one stereo frame of two 16-bit samples
	};
	eAudioRing() : read(0), write(0) {}

	uint32_t Waiting() const { return write - read; }
	uint32_t ReadPosition() const { return read; }

	// Copies as much of the n bytes as fits before the end, in whole sample
	// frames, and returns the number taken. With the throttle in force the
	// ring never gets that full; a clipped block loses its tail only.
	uint32_t Append(const void* src, uint32_t n);
	// Takes exactly len bytes into dst; false (dst untouched, nothing taken)
	// when fewer are waiting.
	bool Play(void* dst, uint32_t len);

private:
	uint8_t data[SIZE];
	uint32_t read;
	uint32_t write;
};

}//namespace xHost
