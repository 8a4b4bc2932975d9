// Builders for Z80 snapshot files and recognisable RAM contents.
#pragma once

#include "machine/snapshot.h"

#include <vector>

namespace xSnapshotFixture
{

using Bytes = std::vector<byte>;
const int kBank = xSnapshot::BANK_SIZE;

// A pattern that differs in every bank and every byte position.
inline byte Pattern(int bank, int i)
{
	return byte(bank * 41 + i * 7 + (i >> 8) * 3 + 1);
}

// Run-length codes a memory image as Z80 writers do: runs of five or more
// bytes, and any run of 0xED of two or more, become ED ED n b; the byte after
// a single 0xED is always written as itself.
inline Bytes Pack(const byte* src, size_t n)
{
	Bytes out;
	size_t i = 0;
	while(i < n)
	{
		size_t run = 1;
		while(i + run < n && src[i + run] == src[i] && run < 255)
			++run;
		if(run >= 5 || (src[i] == 0xED && run >= 2))
		{
			out.insert(out.end(), { 0xED, 0xED, byte(run), src[i] });
			i += run;
		}
		else if(src[i] == 0xED)
		{
			out.push_back(0xED);
			++i;
			if(i < n)
				out.push_back(src[i++]);
		}
		else
			out.push_back(src[i++]);
	}
	return out;
}

inline Bytes Z80Header(word pc, byte flags)
{
	Bytes h(30, 0);
	h[0] = 0x12;          // A
	h[1] = 0x34;          // F
	h[2] = 0x01; h[3] = 0x23;  // BC
	h[4] = 0x45; h[5] = 0x67;  // HL
	h[6] = byte(pc); h[7] = byte(pc >> 8);
	h[8] = 0xF0; h[9] = 0xFF;  // SP
	h[10] = 0x3E;         // I
	h[11] = 0x7A;         // R bits 0-6
	h[12] = flags;
	h[13] = 0x89; h[14] = 0xAB;  // DE
	h[15] = 0x11; h[16] = 0x22;  // BC'
	h[17] = 0x33; h[18] = 0x44;  // DE'
	h[19] = 0x55; h[20] = 0x66;  // HL'
	h[21] = 0x77;         // A'
	h[22] = 0x88;         // F'
	h[23] = 0x99; h[24] = 0xAA;  // IY
	h[25] = 0xBB; h[26] = 0xCC;  // IX
	h[27] = 1;
	h[28] = 0;
	h[29] = 0xFE;         // IM 2 in bits 0-1
	return h;
}

inline Bytes Extension(word length, word pc, byte hardware, byte paging)
{
	Bytes e(2 + (length < 4 ? 4 : length), 0);
	e[0] = byte(length);
	e[1] = byte(length >> 8);
	e[2] = byte(pc);
	e[3] = byte(pc >> 8);
	e[4] = hardware;
	e[5] = paging;
	e.resize(2 + length);
	return e;
}

inline void Append(Bytes& to, const Bytes& what)
{
	to.insert(to.end(), what.begin(), what.end());
}

inline void AppendBlock(Bytes& to, int page, const byte* bank, bool raw)
{
	const Bytes data = raw ? Bytes(bank, bank + kBank) : Pack(bank, kBank);
	const word length = raw ? word(0xFFFF) : word(data.size());
	Append(to, { byte(length), byte(length >> 8), byte(page) });
	Append(to, data);
}

inline Bytes BankImage(int bank)
{
	Bytes b(kBank);
	for(int i = 0; i < kBank; ++i)
		b[i] = (i & 0x100) ? Pattern(bank, i) : byte(bank);   // runs and noise
	b[10] = 0xED;
	b[11] = 0x05;
	b[20] = b[21] = 0xED;
	return b;
}

}//namespace xSnapshotFixture
