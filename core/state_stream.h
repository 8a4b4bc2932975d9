// Little-endian reading and writing of machine state, field by field.
//
// Every device writes its own fields through an eStateWriter and reads them
// back through an eStateReader, so the bytes never depend on the host's
// structure layout, word size or byte order. The writer fills a buffer the
// caller owns (or only counts, without one); the reader never reads past its
// end: a read beyond it yields zeros and marks the reader failed, so a loader
// reads everything first and checks Ok() once before it changes anything.
#pragma once

#include "core/device.h"

class eStateWriter
{
public:
	// A null buffer only counts the bytes: Size() is then what a state needs.
	eStateWriter(byte* buffer, size_t capacity) : data(buffer), room(capacity), size(0), overflow(false) {}

	void U8(byte v) { Put(&v, 1); }
	void Bool(bool v) { U8(v ? 1 : 0); }
	void U16(word v);
	void U32(dword v);
	void U64(qword v);
	void S32(int32_t v) { U32(dword(v)); }
	void Bytes(const void* p, size_t n) { Put(p, n); }

	size_t Size() const { return size; }
	// False once a write did not fit the buffer.
	bool Ok() const { return !overflow; }
	// Where the next byte goes; for patching a length written ahead.
	byte* At(size_t offset) { return data && offset < room ? data + offset : nullptr; }

private:
	void Put(const void* p, size_t n);

	byte* data;
	size_t room;
	size_t size;
	bool overflow;
};

class eStateReader
{
public:
	eStateReader(const byte* buffer, size_t length) : data(buffer), end(length), pos(0), failed(false) {}

	byte U8();
	bool Bool() { return U8() != 0; }
	word U16();
	dword U32();
	qword U64();
	int32_t S32() { return int32_t(U32()); }
	void Bytes(void* p, size_t n);
	// A sub-reader over the next n bytes, which this reader skips.
	eStateReader Part(size_t n);
	// Marks the data as unusable (a value out of its range).
	void Fail() { failed = true; }
	// Checks a condition on a value read; false marks the reader failed.
	bool Check(bool condition)
	{
		if(!condition)
			failed = true;
		return condition;
	}

	bool Ok() const { return !failed; }
	size_t Left() const { return end - pos; }
	bool AtEnd() const { return pos == end; }

private:
	const byte* data;
	size_t end;
	size_t pos;
	bool failed;
};
