// Generalized data: a pilot/sync stream of (symbol, repetitions) entries and
// a data stream of symbols packed most significant bit first, each symbol a
// row of pulse lengths ended by the first 0, whose flags (bits 0-1) set the
// first pulse's level: 0 an edge as usual, 1 no edge (it lengthens the last
// pulse), 2 low, 3 high. The later pulses of a symbol alternate.
//
// Levels against the stream: the tape starts low and every pulse begins with
// an edge, so after an odd number of pulses the line is high. A pulse that
// must start without an edge is added to the last one; at the very start, or
// after a stop marker, a pulse of 0 T-states (two edges at one moment) goes
// first instead.
#include "tape/tzx_generalized.h"

#include <cstdio>

namespace
{

enum
{
	FIXED_SIZE = 14,        // pause, TOTP, NPP, ASP, TOTD, NPD, ASD
	PRLE_SIZE = 3,
	POLARITY = 0x03,
	EDGE = 0,
	NO_EDGE = 1,
	FORCE_LOW = 2,
	FORCE_HIGH = 3,
	ALPHABET_MAX = 256,
};

dword W(const byte* p)
{
	return dword(p[0] | (p[1] << 8));
}

dword D(const byte* p)
{
	return W(p) | (W(p + 2) << 16);
}

bool LevelHigh(const eTapeImage& image)
{
	return image.Size() & 1;
}

bool Append(eTapeImage& image, dword length, bool edge)
{
	if(edge)
		return image.AppendPulse(length);
	const dword n = image.Size();
	if(n && image.Pulse(n - 1) != eTapeImage::STOP_MARKER)
		return image.ExtendLastPulse(length);
	return image.AppendPulse(0) && image.AppendPulse(length);
}

// Bits per data symbol: the fewest that number the whole alphabet.
dword SymbolBits(dword alphabet)
{
	dword bits = 0;
	while((1u << bits) < alphabet)
		++bits;
	return bits;
}

struct eAlphabet
{
	const byte* rows;
	dword size;       // symbols
	dword width;      // pulses a row holds
	dword RowSize() const { return 1 + 2 * width; }
	// The symbol's pulses in order, its flags on the first.
	bool Play(eTapeImage& image, dword symbol) const
	{
		const byte* row = rows + symbol * RowSize();
		// A symbol whose first length is 0 still sets its level, in no time.
		const dword first = width ? W(row + 1) : 0;
		bool edge = true;
		switch(row[0] & POLARITY)
		{
		case NO_EDGE: edge = false; break;
		case FORCE_LOW: edge = LevelHigh(image); break;
		case FORCE_HIGH: edge = !LevelHigh(image); break;
		}
		if(!Append(image, first, edge))
			return false;
		for(dword i = 1; i < width && W(row + 1 + 2 * i); ++i)
			if(!image.AppendPulse(W(row + 1 + 2 * i)))
				return false;
		return true;
	}
	// A symbol of one pulse that begins with an edge: repeats are plain runs.
	bool IsPlainTone(dword symbol) const
	{
		const byte* row = rows + symbol * RowSize();
		return width && (row[0] & POLARITY) == EDGE && W(row + 1) && (width == 1 || !W(row + 3));
	}
};

// Reads the data stream's symbols one after another.
struct eSymbolReader
{
	const byte* data;
	dword bits;
	qword pos;
	dword Next()
	{
		dword v = 0;
		for(dword b = 0; b < bits; ++b, ++pos)
			v = (v << 1) | ((data[pos >> 3] >> (7 - (pos & 7))) & 1);
		return v;
	}
};

}//namespace

bool AppendGeneralizedData(eTapeImage& image, const byte* body, dword n)
{
	if(n < dword(FIXED_SIZE))
		return false;
	const dword pause = W(body);
	const dword totp = D(body + 2);
	const dword totd = D(body + 8);
	// An alphabet of 0 symbols means 256, but only for a stream that is there.
	eAlphabet pilot{ nullptr, totp ? (body[7] ? body[7] : dword(ALPHABET_MAX)) : 0, body[6] };
	eAlphabet data{ nullptr, totd ? (body[13] ? body[13] : dword(ALPHABET_MAX)) : 0, body[12] };
	const dword bits = SymbolBits(data.size);
	// The parts must fill the block exactly. 64-bit sums: the counts are 32-bit.
	const qword pilot_table = qword(pilot.size) * pilot.RowSize();
	const qword prle = qword(totp) * PRLE_SIZE;
	const qword data_table = qword(data.size) * data.RowSize();
	const qword stream = (qword(bits) * totd + 7) / 8;
	if(qword(FIXED_SIZE) + pilot_table + prle + data_table + stream != n)
		return false;
	pilot.rows = body + FIXED_SIZE;
	const byte* entries = pilot.rows + pilot_table;
	data.rows = entries + prle;
	const byte* symbols = data.rows + data_table;
	// Check every symbol against its alphabet and count the pulses before
	// adding any, so a damaged block adds nothing.
	// The pause, and a pulse of 0 T-states before a first pulse without an edge.
	qword pulses = 2 + qword(totd) * (data.width ? data.width : 1);
	for(dword i = 0; i < totp; ++i)
	{
		const byte* e = entries + PRLE_SIZE * i;
		if(e[0] >= pilot.size)
			return false;
		pulses += qword(W(e + 1)) * (pilot.width ? pilot.width : 1);
	}
	// Only an alphabet that is not a power of two leaves codes unused.
	if(data.size != (1u << bits))
	{
		eSymbolReader r{ symbols, bits, 0 };
		for(dword i = 0; i < totd; ++i)
			if(r.Next() >= data.size)
				return false;
	}
	if(pulses > eTapeImage::STREAM_LIMIT || !image.Reserve(dword(pulses)))
		return false;

	char text[eTapeImage::TEXT_SIZE];
	// Two symbols of eight bits a byte carry bytes: described like a ROM block.
	if(bits == 1 && totd && !(totd & 7))
		DescribeDataBlock(symbols, totd / 8, text);
	else
		snprintf(text, sizeof(text), "generalized data, %u symbols", unsigned(totd));
	image.AddBlockEntry(text);
	for(dword i = 0; i < totp; ++i)
	{
		const byte* e = entries + PRLE_SIZE * i;
		const dword count = W(e + 1);
		if(pilot.IsPlainTone(e[0]))
		{
			if(!image.AppendPulses(W(pilot.rows + e[0] * pilot.RowSize() + 1), count))
				return false;
			continue;
		}
		for(dword k = 0; k < count; ++k)
			if(!pilot.Play(image, e[0]))
				return false;
	}
	eSymbolReader r{ symbols, bits, 0 };
	for(dword i = 0; i < totd; ++i)
		if(!data.Play(image, r.Next()))
			return false;
	if(pause)
		return image.AppendPulse(pause * eTapeImage::TACTS_PER_MS);
	return true;
}

bool SetSignalLevel(eTapeImage& image, byte level)
{
	// A pulse of 0 T-states turns the level without taking time.
	if(LevelHigh(image) == (level != 0))
		return true;
	return image.AppendPulse(0);
}
