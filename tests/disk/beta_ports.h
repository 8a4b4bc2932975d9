// A machine with the TR-DOS ROM paged in, driving the Beta disk ports at
// chosen T-states, and the geometry of a standard formatted track.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "core/memory.h"
#include "core/rom.h"
#include "disk/wd1793.h"
#include "machine/dazuzo.h"

namespace beta
{
typedef std::vector<byte> Bytes;

enum
{
	STATUS = 0x1F,
	TRACK = 0x3F,
	SECTOR = 0x5F,
	DATA = 0x7F,
	SYSTEM = 0xFF,
	SIDE_0 = 0x3C,   // drive 0, side 0, head load, not reset
	SIDE_1 = 0x2C,
	INTRQ = 0x80,
	DRQ = 0x40,
	REVOLUTION = 700000,
	BYTE = 112,
};

// The standard track as the drive formats it: gap 1, sync and the index
// mark, then per sector gap 3, sync, the ID address mark, C H R N and the
// ID CRC, gap 2, sync, the data address mark, the data and its CRC.
enum
{
	GAP1 = 80,
	SYNC_ZEROS = 12,
	SYNC_MARKS = 3,
	INDEX_FIELD = GAP1 + SYNC_ZEROS + SYNC_MARKS + 1,
	GAP3 = 40,
	ID_FIELD = 6,   // C H R N, CRC
	GAP2 = 22,
	SECTOR_BYTES = 256,
	DATA_CRC = 2,
	// From a sector's start to its C, and from C to its first data byte.
	TO_ID = GAP3 + SYNC_ZEROS + SYNC_MARKS + 1,
	ID_TO_DATA = ID_FIELD + GAP2 + SYNC_ZEROS + SYNC_MARKS + 1,
	SECTOR_SPAN = TO_ID + ID_TO_DATA + SECTOR_BYTES + DATA_CRC,
};

// Where sector k (in track order) has its ID's C byte and its data.
inline int IdPos(int k) { return INDEX_FIELD + SECTOR_SPAN * k + TO_ID; }
inline int DataPos(int k) { return IdPos(k) + ID_TO_DATA; }
// The standard interleave: track order k holds sector number Interleave(k).
inline int Interleave(int k) { return (k & 1) ? 9 + k / 2 : 1 + k / 2; }
inline int OrderOf(int number) { return number <= 8 ? 2 * (number - 1) : 2 * (number - 9) + 1; }

// When a search that starts at `t` reaches position `pos`: the head is
// over byte (t mod one turn) / 112; a position at or behind it is a full
// turn away.
inline qword NextPass(qword t, int pos)
{
	const int head = int((t % REVOLUTION) / BYTE);
	const int distance = pos > head ? pos - head : pos + 6250 - head;
	return t + qword(distance) * BYTE;
}
// When a search from `t` meets the first ID field of a standard track.
inline qword NextId(qword t)
{
	qword best = ~qword(0);
	for(int k = 0; k < 16; ++k)
		best = std::min(best, NextPass(t, IdPos(k)));
	return best;
}

struct Ports : ::testing::Test
{
	std::unique_ptr<eDazuzo> machine{new eDazuzo};
	eWD1793& fdc = *machine->Get<eWD1793>();
	eRom& rom = *machine->Get<eRom>();

	void SetUp() override { rom.SetPage(eMemory::P_ROM_DOS); }

	// Each case of a table gets a machine of its own: state a case leaves in
	// the controller or the drive must not reach the next. (`fdc` and `rom`
	// name the first machine only; Fdc() follows the current one.)
	void Fresh()
	{
		machine.reset(new eDazuzo);
		machine->Get<eRom>()->SetPage(eMemory::P_ROM_DOS);
	}
	eWD1793& Fdc() { return *machine->Get<eWD1793>(); }
	// A fresh machine with a formatted disk in drive 0, its motor started by
	// a Restore; returns the T-state the Restore was seen to end.
	qword FreshSpinning()
	{
		Fresh();
		Fdc().Drive(0).NewTrdosDisk();
		qword t = 0;
		Spin(t);
		return t;
	}

	void Out(byte port, byte value, qword t) { machine->Devices().Out(port, value, Tact(t)); }
	byte In(byte port, qword t) { return machine->Devices().In(port, Tact(t)); }
	static int Tact(qword t)
	{
		EXPECT_LT(t, qword(0x7FFFFFFF));
		return int(t);
	}

	// Polls the request port every `step` T-states from `t` on, the way a
	// disk routine does, moving one byte per DRQ; returns when INTRQ shows
	// (t is then the time it was seen). `write` supplies the bytes to write
	// (then padded with `pad`); otherwise the bytes read are collected.
	Bytes Transfer(qword& t, const Bytes* write = nullptr, byte pad = 0x4E, int step = 20, qword limit = 8000000)
	{
		Bytes got;
		size_t out = 0;
		const qword end = t + limit;
		for(; t < end; t += step)
		{
			const byte r = In(SYSTEM, t);
			if(r & INTRQ)
				return got;
			if(!(r & DRQ))
				continue;
			if(write)
			{
				Out(DATA, out < write->size() ? (*write)[out] : pad, t);
				++out;
			}
			else
				got.push_back(In(DATA, t));
		}
		ADD_FAILURE() << "no INTRQ";
		return got;
	}
	// Runs a command to its end and returns the final status.
	byte Command(qword& t, byte command, const Bytes* write = nullptr, Bytes* read = nullptr)
	{
		Out(STATUS, command, t);
		Bytes got = Transfer(t, write);
		if(read)
			*read = got;
		return In(STATUS, t);
	}
	// Starts the motor with a Restore; the head ends on cylinder 0.
	void Spin(qword& t, byte system = SIDE_0)
	{
		Out(SYSTEM, system, t);
		Command(t, 0x00);
	}
};
}
