// The framing of a machine state, as tests that take sections out of one
// or find a section's payload read it: 8 bytes of header (the section count
// in bytes 6 and 7), then per section a 4-byte tag, a 2-byte version, a
// 4-byte length and the payload.
#pragma once

#include "core/device.h"

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace xStateSections
{

typedef std::vector<byte> eBytes;

inline size_t PayloadLength(const eBytes& state, size_t at)
{
	return size_t(state[at + 6] | (state[at + 7] << 8) | (state[at + 8] << 16) | (state[at + 9] << 24));
}

// The state without the named sections, its count made to match: a state
// as a version before those sections wrote it.
inline eBytes Without(const eBytes& state, std::initializer_list<const char*> names)
{
	eBytes out(state.begin(), state.begin() + 8);
	int count = 0;
	for(size_t at = 8; at + 10 <= state.size();)
	{
		const size_t end = at + 10 + PayloadLength(state, at);
		bool dropped = false;
		for(const char* name : names)
			dropped = dropped || !memcmp(&state[at], name, 4);
		if(!dropped)
		{
			out.insert(out.end(), state.begin() + long(at), state.begin() + long(end));
			++count;
		}
		at = end;
	}
	out[6] = byte(count);
	out[7] = byte(count >> 8);
	return out;
}

// The offset of a section's payload in a state, or 0.
inline size_t Section(const eBytes& state, const char* name)
{
	for(size_t at = 8; at + 10 <= state.size(); at += 10 + PayloadLength(state, at))
		if(!memcmp(&state[at], name, 4))
			return at + 10;
	return 0;
}

}//namespace xStateSections
