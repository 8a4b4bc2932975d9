/*
 * Copies sound in at write and out at read, compacting after reads.
 */
#include "host/audio_ring.h"

#include <cstring>

namespace xHost
{

uint32_t eAudioRing::Append(const void* src, uint32_t n)
{
	const uint32_t room = SIZE - write;
	if(n > room)
		n = room - room % FRAME_BYTES;
	memcpy(data + write, src, n);
	write += n;
	return n;
}

bool eAudioRing::Play(void* dst, uint32_t len)
{
	if(Waiting() < len)
		return false;
	memcpy(dst, data + read, len);
	read += len;
	if(read > COMPACT_AFTER)
	{
		// With read past half of SIZE, at most 32767 bytes remain to move.
		const uint32_t left = write - read;
		memmove(data, data + read, left);
		read = 0;
		write = left;
	}
	return true;
}

}//namespace xHost
