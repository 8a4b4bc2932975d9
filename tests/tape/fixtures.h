// Builders for tape image files (TAP blocks, TZX blocks and CSW files) and
// the pulse stream a reader made of one.
#pragma once

#include <algorithm>

#include "core/device.h"
#include "tape/tape_image.h"

#include <zlib.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace xTapeFixture
{

using Bytes = std::vector<byte>;

// A heap copy of exactly the data's size, so that the address sanitizer
// reports a read one byte past the end.
inline std::unique_ptr<byte[]> Exact(const Bytes& b)
{
	std::unique_ptr<byte[]> p(new byte[b.size()]);
	if(!b.empty())
		memcpy(p.get(), b.data(), b.size());
	return p;
}

// Byte by byte: GCC 12 misreads range inserts into freshly built small vectors.
// The room grows by doubling: a reserve of the exact size on every call made
// building an image of many small blocks quadratic.
inline void Put(Bytes& to, const Bytes& what)
{
	if(to.capacity() < to.size() + what.size())
		to.reserve(std::max(to.size() + what.size(), 2 * to.capacity()));
	for(byte v : what)
		to.push_back(v);
}

inline void Put16(Bytes& to, dword v)
{
	to.push_back(byte(v));
	to.push_back(byte(v >> 8));
}

inline void Put24(Bytes& to, dword v)
{
	Put16(to, v);
	to.push_back(byte(v >> 16));
}

inline void Put32(Bytes& to, dword v)
{
	Put16(to, v);
	Put16(to, v >> 16);
}

inline void PutText(Bytes& to, const std::string& s)
{
	for(char c : s)
		to.push_back(byte(c));
}

// A ROM block: flag, payload, XOR checksum.
inline Bytes RomBlock(byte flag, const Bytes& payload)
{
	Bytes b{ flag };
	Put(b, payload);
	byte x = 0;
	for(byte v : b)
		x ^= v;
	b.push_back(x);
	return b;
}

// The 17 header bytes: type, 10-character name, length, start, third word.
inline Bytes HeaderPayload(byte type, const char* name, word length, word start, word param2)
{
	Bytes h{ type };
	char padded[10];
	memset(padded, ' ', sizeof(padded));
	memcpy(padded, name, strlen(name) < 10 ? strlen(name) : 10);
	for(char c : padded)
		h.push_back(byte(c));
	Put16(h, length);
	Put16(h, start);
	Put16(h, param2);
	return h;
}

inline Bytes TapBlock(const Bytes& block)
{
	Bytes t;
	Put16(t, dword(block.size()));
	Put(t, block);
	return t;
}

inline Bytes TzxFile(std::initializer_list<Bytes> blocks)
{
	Bytes f{ 'Z', 'X', 'T', 'a', 'p', 'e', '!', 0x1A, 1, 20 };
	for(const Bytes& b : blocks)
		Put(f, b);
	return f;
}

inline Bytes TzxStandard(word pause, const Bytes& block)
{
	Bytes b{ 0x10 };
	Put16(b, pause);
	Put16(b, dword(block.size()));
	Put(b, block);
	return b;
}

inline Bytes TzxTurbo(word pilot, word sync1, word sync2, word zero, word one, word pilots, byte last_bits,
	word pause, const Bytes& data)
{
	Bytes b{ 0x11 };
	for(word v : { pilot, sync1, sync2, zero, one, pilots })
		Put16(b, v);
	b.push_back(last_bits);
	Put16(b, pause);
	Put24(b, dword(data.size()));
	Put(b, data);
	return b;
}

inline Bytes TzxTone(word length, word count)
{
	Bytes b{ 0x12 };
	Put16(b, length);
	Put16(b, count);
	return b;
}

inline Bytes TzxPulses(std::initializer_list<word> lengths)
{
	Bytes b{ 0x13, byte(lengths.size()) };
	for(word v : lengths)
		Put16(b, v);
	return b;
}

inline Bytes TzxPureData(word zero, word one, byte last_bits, word pause, const Bytes& data)
{
	Bytes b{ 0x14 };
	Put16(b, zero);
	Put16(b, one);
	b.push_back(last_bits);
	Put16(b, pause);
	Put24(b, dword(data.size()));
	Put(b, data);
	return b;
}

inline Bytes TzxDirect(word tacts, word pause, byte last_bits, const Bytes& samples)
{
	Bytes b{ 0x15 };
	Put16(b, tacts);
	Put16(b, pause);
	b.push_back(last_bits);
	Put24(b, dword(samples.size()));
	Put(b, samples);
	return b;
}

// One symbol of a generalized data block's alphabet: the flags byte (bits
// 0-1: polarity of the first pulse) and up to the table's width of pulses.
struct eTzxSymbol
{
	byte flags;
	std::vector<word> pulses;
};

// A generalized data block (0x19). The alphabet sizes are the tables' sizes
// (256 written as 0); a table is written only when its stream is not empty.
struct eTzxGeneralized
{
	word pause;
	byte npp;
	std::vector<eTzxSymbol> pilot;
	std::vector<std::pair<byte, word>> prle;     // symbol, repetitions
	byte npd;
	std::vector<eTzxSymbol> data;
	dword totd;                                  // data symbols
	Bytes stream;                                // the packed data symbols
};

inline void PutSymbols(Bytes& b, const std::vector<eTzxSymbol>& table, byte width)
{
	for(const eTzxSymbol& s : table)
	{
		b.push_back(s.flags);
		for(size_t i = 0; i < width; ++i)
			Put16(b, i < s.pulses.size() ? s.pulses[i] : 0);
	}
}

inline Bytes TzxGeneralized(const eTzxGeneralized& g)
{
	Bytes body;
	Put16(body, g.pause);
	Put32(body, dword(g.prle.size()));
	body.push_back(g.npp);
	body.push_back(byte(g.pilot.size()));
	Put32(body, g.totd);
	body.push_back(g.npd);
	body.push_back(byte(g.data.size()));
	if(!g.prle.empty())
	{
		PutSymbols(body, g.pilot, g.npp);
		for(const auto& e : g.prle)
		{
			body.push_back(e.first);
			Put16(body, e.second);
		}
	}
	if(g.totd)
	{
		PutSymbols(body, g.data, g.npd);
		Put(body, g.stream);
	}
	Bytes b{ 0x19 };
	Put32(b, dword(body.size()));
	Put(b, body);
	return b;
}

inline Bytes TzxPause(word ms)
{
	Bytes b{ 0x20 };
	Put16(b, ms);
	return b;
}

// Group start (0x21) and text description (0x30): a length byte and the text.
inline Bytes TzxNamed(byte id, const std::string& text)
{
	Bytes b{ id, byte(text.size()) };
	PutText(b, text);
	return b;
}

inline Bytes TzxWord(byte id, word v)
{
	Bytes b{ id };
	Put16(b, v);
	return b;
}

inline Bytes TzxMessage(const std::string& text)
{
	Bytes b{ 0x31, 5, byte(text.size()) };
	PutText(b, text);
	return b;
}

struct eArchiveString
{
	byte type;
	std::string text;
};

inline Bytes TzxArchive(std::initializer_list<eArchiveString> strings)
{
	Bytes body{ byte(strings.size()) };
	for(const eArchiveString& s : strings)
	{
		body.push_back(s.type);
		body.push_back(byte(s.text.size()));
		PutText(body, s.text);
	}
	Bytes b{ 0x32 };
	Put16(b, dword(body.size()));
	Put(b, body);
	return b;
}

inline Bytes TzxCustom(const char* id16, const Bytes& data)
{
	Bytes b{ 0x35 };
	for(int i = 0; i < 16; ++i)
		b.push_back(byte(id16[i]));
	Put32(b, dword(data.size()));
	Put(b, data);
	return b;
}

// CSW version 1: the 0x20-byte header and the run bytes.
inline Bytes Csw(word rate, byte flags, const Bytes& runs, byte compression = 1)
{
	Bytes f;
	PutText(f, "Compressed Square Wave");
	f.push_back(0x1A);
	f.push_back(1);
	f.push_back(1);
	Put16(f, rate);
	f.push_back(compression);
	f.push_back(flags);
	f.resize(0x20, 0);
	Put(f, runs);
	return f;
}

// CSW version 2: the 0x34-byte header, its extension and the runs, deflated
// for compression 2 (Z-RLE) as the format's own tools write them.
inline Bytes Csw2(dword rate, byte flags, const Bytes& runs, byte compression = 1, const Bytes& extension = {})
{
	Bytes f;
	PutText(f, "Compressed Square Wave");
	f.push_back(0x1A);
	f.push_back(2);
	f.push_back(0);
	Put32(f, rate);
	Put32(f, dword(runs.size()));
	f.push_back(compression);
	f.push_back(flags);
	f.push_back(byte(extension.size()));
	PutText(f, "vantor tests");
	f.resize(0x34, 0);
	Put(f, extension);
	if(compression != 2)
	{
		Put(f, runs);
		return f;
	}
	uLongf packed_size = compressBound(uLong(runs.size()));
	Bytes packed(packed_size);
	compress2(packed.data(), &packed_size, runs.data(), uLong(runs.size()), Z_BEST_COMPRESSION);
	packed.resize(packed_size);
	Put(f, packed);
	return f;
}

// The lengths of pulses from up to (not including) to, within the stream.
inline std::vector<dword> Pulses(const eTapeImage& image, dword from = 0, dword to = 0xFFFFFFFF)
{
	std::vector<dword> p;
	for(dword i = from; i < image.Size() && i < to; ++i)
		p.push_back(image.Pulse(i));
	return p;
}

}//namespace xTapeFixture
