/*
 * Integers go through Put or Bytes lowest byte first, so the bounds checks sit there and in Part,
 * and a refused access moves no position.
 */
#include "core/state_stream.h"

#include <cstring>

void eStateWriter::Put(const void* p, size_t n)
{
	if(data)
	{
		// A refused write stores nothing: with 3 bytes left a U32 is dropped whole, though a later
		// U8 still fits.
		if(n > room - size || size > room)
		{
			overflow = true;
			return;
		}
		memcpy(data + size, p, n);
	}
	size += n;
}

void eStateWriter::U16(word v)
{
	const byte b[2] = { byte(v), byte(v >> 8) };
	Put(b, 2);
}

void eStateWriter::U32(dword v)
{
	const byte b[4] = { byte(v), byte(v >> 8), byte(v >> 16), byte(v >> 24) };
	Put(b, 4);
}

void eStateWriter::U64(qword v)
{
	U32(dword(v));
	U32(dword(v >> 32));
}

void eStateReader::Bytes(void* p, size_t n)
{
	// pos never passes end, so this subtraction cannot wrap as pos + n could.
	if(failed || n > end - pos)
	{
		failed = true;
		memset(p, 0, n);
		return;
	}
	memcpy(p, data + pos, n);
	pos += n;
}

byte eStateReader::U8()
{
	byte b = 0;
	Bytes(&b, 1);
	return b;
}

word eStateReader::U16()
{
	byte b[2];
	Bytes(b, 2);
	return word(b[0] | (b[1] << 8));
}

dword eStateReader::U32()
{
	byte b[4];
	Bytes(b, 4);
	return dword(b[0]) | (dword(b[1]) << 8) | (dword(b[2]) << 16) | (dword(b[3]) << 24);
}

qword eStateReader::U64()
{
	// Separate statements fix the read order, which operands of one expression would not.
	const qword lo = U32();
	const qword hi = U32();
	return lo | (hi << 32);
}

eStateReader eStateReader::Part(size_t n)
{
	if(failed || n > end - pos)
	{
		failed = true;
		eStateReader none(nullptr, 0);
		none.failed = true;
		return none;
	}
	// The part has its own failed flag: a failure inside it does not reach this reader.
	eStateReader part(data + pos, n);
	pos += n;
	return part;
}
