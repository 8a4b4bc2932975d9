// A 128K machine kept busy on everything at once, for the state tests: a
// program in the TR-DOS ROM page that reads and writes disk sectors by
// polling DRQ, plays the AY (tones, noise and envelope) and the beeper,
// reads the keyboard port while a tape plays, scrambles the screen, and
// takes IM 2 interrupts whose handler changes AY registers too.
#pragma once

#include <cstring>
#include <memory>
#include <vector>

#include "machine/dazuzo.h"
#include "core/memory.h"
#include "core/rom.h"
#include "disk/wd1793.h"
#include "sound/ay.h"
#include "sound/beeper.h"
#include "tape/tape.h"
#include "tests/disk/beta_ports.h"
#include "tests/disk/z80_asm.h"
#include "z80/z80.h"

namespace xBusy
{
typedef std::vector<byte> Bytes;

enum
{
	PROGRAM = 0x0100,
	HANDLER = 0x0300,
	HANDLER_END = 0x0340,
	COUNTER = 0x7000,      // interrupts taken
	PASSES = 0x7002,       // main loop passes
	BUFFER = 0x9000,
	VECTOR_TABLE = 0x80FF, // I = 0x80, the bus reads 0xFF
	WRITTEN_SECTOR = 16,
};

// A TRD image of one logical track and a bit, every byte a function of its place.
inline Bytes DiskImage()
{
	Bytes b(18 * 256);
	for(size_t i = 0; i < b.size(); ++i)
		b[i] = byte(i * 7 + (i >> 8) * 3);
	return b;
}

// A header and a 200-byte data block at standard timing.
inline Bytes TapeImage()
{
	Bytes t;
	auto block = [&t](byte flag, const Bytes& body) {
		const size_t n = body.size() + 2;
		t.push_back(byte(n));
		t.push_back(byte(n >> 8));
		byte sum = flag;
		t.push_back(flag);
		for(byte v : body)
		{
			t.push_back(v);
			sum ^= v;
		}
		t.push_back(sum);
	};
	Bytes header(17, ' ');
	header[0] = 3;
	header[11] = 200;
	block(0x00, header);
	Bytes data(200);
	for(int i = 0; i < 200; ++i)
		data[i] = byte(i * 11);
	block(0xFF, data);
	return t;
}

// write: the main loop also writes a sector every fourth pass.
inline Bytes Program(bool write)
{
	using namespace beta;
	rig::Asm a(PROGRAM);
	a.Di();
	a.Db({0x31, 0x00, 0x60});                       // LD SP,6000h
	a.Db({0x3E, 0x80, 0xED, 0x47});                 // LD A,80h; LD I,A
	a.Db({0x21, HANDLER & 0xFF, HANDLER >> 8});     // LD HL,HANDLER
	a.Db({0x22, VECTOR_TABLE & 0xFF, VECTOR_TABLE >> 8});
	a.Db({0xED, 0x5E});                             // IM 2
	// AY: all tones, noise on A, envelope on C (a slow triangle).
	const byte ay_setup[][2] = { { 7, 0x36 }, { 6, 9 }, { 8, 15 }, { 9, 12 }, { 10, 0x10 }, { 11, 0x40 }, { 12, 0 },
		{ 13, 0x0E }, { 1, 1 }, { 3, 2 }, { 5, 3 } };
	for(const auto& r : ay_setup)
	{
		a.Db({0x01, 0xFD, 0xFF, 0x3E, r[0], 0xED, 0x79});   // LD BC,FFFDh; LD A,r; OUT (C),A
		a.Db({0x06, 0xBF, 0x3E, r[1], 0xED, 0x79});         // LD B,BFh; LD A,v; OUT (C),A
	}
	a.Out(SYSTEM, SIDE_0);
	// Restore: the motor starts and the head finds cylinder 0.
	a.Out(STATUS, 0x00);
	a.Label("restore");
	a.InA(SYSTEM);
	a.AndN(0x80);
	a.JrZ("restore");
	a.Db({0xFB});                                   // EI
	a.Label("main");
	// Sector (passes & 7) + 1 of track 0 into the buffer.
	a.LdAAtNN(PASSES);
	a.AndN(7);
	a.IncA();
	a.OutA(SECTOR);
	a.Out(STATUS, 0x80);
	a.LdHL(BUFFER);
	a.Label("read");
	a.InA(SYSTEM);
	a.AndN(0xC0);
	a.JrZ("read");
	a.JpM("read_done");
	a.InA(DATA);
	a.LdAtHLA();
	a.IncHL();
	a.Jp("read");
	a.Label("read_done");
	if(write)
	{
		a.LdAAtNN(PASSES);
		a.AndN(3);
		a.JrNZ("no_write");
		a.Out(SECTOR, WRITTEN_SECTOR);
		a.Out(STATUS, 0xA0);
		a.LdHL(BUFFER);
		a.Label("write");
		a.InA(SYSTEM);
		a.AndN(0xC0);
		a.JrZ("write");
		a.JpM("no_write");
		a.LdC(DATA);
		a.Outi();
		a.Jp("write");
		a.Label("no_write");
	}
	// Beeper and border from the pass count; the keyboard port moves the tape on.
	a.LdAAtNN(PASSES);
	a.AndN(0x1F);
	a.OutA(0xFE);
	a.InA(0xFE);
	// Tone A follows the passes.
	a.Db({0x01, 0xFD, 0xFF, 0x3E, 0x00, 0xED, 0x79});
	a.Db({0x06, 0xBF});
	a.LdAAtNN(PASSES);
	a.Db({0xED, 0x79});
	// Scramble 256 bytes of the screen from R.
	a.LdAAtNN(PASSES);
	a.Db({0x67, 0x2E, 0x00});                       // LD H,A; LD L,0
	a.Db({0x7C, 0xE6, 0x1B, 0xF6, 0x40, 0x67});     // LD A,H; AND 1Bh; OR 40h; LD H,A: pixels and attributes
	a.LdB(0);
	a.Label("scramble");
	a.Db({0xED, 0x5F, 0xAE, 0x77});                 // LD A,R; XOR (HL); LD (HL),A
	a.IncHL();
	a.Djnz("scramble");
	a.Db({0x2A, PASSES & 0xFF, PASSES >> 8, 0x23, 0x22, PASSES & 0xFF, PASSES >> 8});  // passes += 1
	a.Jp("main");
	std::string bad;
	if(!a.Resolve(&bad))
		return Bytes();
	Bytes code(HANDLER - PROGRAM, 0);
	const Bytes& main = a.Code();
	if(main.size() > code.size())
		return Bytes();
	memcpy(code.data(), main.data(), main.size());
	// The interrupt: count, and move tone B and the noise period.
	const Bytes handler = {
		0xF5, 0xE5, 0xC5,                           // PUSH AF; PUSH HL; PUSH BC
		0x2A, COUNTER & 0xFF, COUNTER >> 8, 0x23, 0x22, COUNTER & 0xFF, COUNTER >> 8,
		0x01, 0xFD, 0xFF, 0x3E, 0x02, 0xED, 0x79,   // select tone B fine
		0x06, 0xBF, 0x7D, 0xED, 0x79,               // LD B,BFh; LD A,L; OUT (C),A
		0x01, 0xFD, 0xFF, 0x3E, 0x06, 0xED, 0x79,   // select noise period
		0x06, 0xBF, 0x7D, 0xE6, 0x1F, 0xED, 0x79,   // L AND 1Fh
		// Every eighth one lasts past the frame end: about 2900 x 26 T-states.
		0x7D, 0xE6, 0x07, 0x20, 0x08,               // LD A,L; AND 7; JR NZ,done
		0x01, 0x54, 0x0B,                           // LD BC,0B54h
		0x0B, 0x78, 0xB1, 0x20, 0xFB,               // DEC BC; LD A,B; OR C; JR NZ,$-3
		0xC1, 0xE1, 0xF1, 0xFB, 0xED, 0x4D,         // done: POP BC; POP HL; POP AF; EI; RETI
	};
	code.insert(code.end(), handler.begin(), handler.end());
	return code;
}

// The ROM patch, the disk and the tape: what a state does not hold and a
// machine that loads one must already have.
inline void Prepare(eDazuzo& m, const Bytes& program)
{
	memcpy(m.Memory()->Get(eMemory::P_ROM_DOS) + PROGRAM, program.data(), program.size());
	m.Get<eRom>()->SetPage(eMemory::P_ROM_DOS);
	const Bytes disk = DiskImage();
	m.Get<eWD1793>()->Open(0, "trd", disk.data(), disk.size());
	const Bytes tape = TapeImage();
	m.Get<eTape>()->OpenImage("tap", tape.data(), tape.size());
}

// A machine running the program from its start, with the disk in drive 0
// and the tape playing (fast tape on).
inline std::unique_ptr<eDazuzo> Machine(const Bytes& program)
{
	std::unique_ptr<eDazuzo> m(new eDazuzo);
	Prepare(*m, program);
	eZ80& cpu = *m->CPU();
	cpu.pc = PROGRAM;
	m->Get<eTape>()->StartTape();
	cpu.StepHook(eTape::FastTapeHook, m->Get<eTape>());
	return m;
}
}
