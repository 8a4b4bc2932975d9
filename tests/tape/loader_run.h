// A machine running the test loader against a TAP holding one data block.
#pragma once

#include "core/memory.h"
#include "machine/dazuzo.h"
#include "tape/tape.h"
#include "tests/platform/test_files.h"
#include "tests/tape/fixtures.h"
#include "z80/z80.h"

namespace xTapeFixture
{

enum
{
	LOADER_ORIGIN = 0x8000,
	LOADER_LENGTH = 0x8FF0,
	LOADER_RESULT = 0x8FF2,
	LOADER_DEST = 0x9000,
	LOADER_FRAME_LIMIT = 3000,
};

inline bool ReadLoader(Bytes& program)
{
#ifdef VANTOR_LOADER_BIN
	program = xTestFiles::ReadBytes(VANTOR_LOADER_BIN);
	return !program.empty();
#else
	(void)program;
	return false;
#endif
}

// The same loader for a turbo block of TurboTape().
inline bool ReadTurboLoader(Bytes& program)
{
#ifdef VANTOR_TURBO_LOADER_BIN
	program = xTestFiles::ReadBytes(VANTOR_TURBO_LOADER_BIN);
	return !program.empty();
#else
	(void)program;
	return false;
#endif
}

// The same loader for a turbo block of MidTurboTape().
inline bool ReadMidTurboLoader(Bytes& program)
{
#ifdef VANTOR_MID_TURBO_LOADER_BIN
	program = xTestFiles::ReadBytes(VANTOR_MID_TURBO_LOADER_BIN);
	return !program.empty();
#else
	(void)program;
	return false;
#endif
}

// A TZX turbo data block (0x11) with the timings loader_turbo_mid.asm expects.
inline Bytes MidTurboTape(const Bytes& data)
{
	return TzxFile({ TzxTurbo(2000, 600, 600, 600, 1200, 2000, 8, 1000, RomBlock(0xFF, data)) });
}

// A TZX turbo data block (0x11) with the timings loader_turbo.asm expects.
inline Bytes TurboTape(const Bytes& data)
{
	return TzxFile({ TzxTurbo(1600, 500, 500, 400, 800, 2000, 8, 1000, RomBlock(0xFF, data)) });
}

// The ROM's LD-BYTES (0556h) in a loop, loading every block of the tape in
// turn to 0C000h with flags 00h and FFh alternating, counting the calls.
const Bytes kRomLoop = {
	0xF3,                                // DI
	0x31, 0x00, 0x80,                    // LD SP,8000h
	0xDD, 0x21, 0x00, 0xC0,              // next: LD IX,0C000h
	0x11, 0x00, 0x30,                    // LD DE,3000h
	0x3A, 0x00, 0x81,                    // LD A,(8100h)
	0x37,                                // SCF
	0xCD, 0x56, 0x05,                    // CALL LD-BYTES
	0xF5, 0xF1,                          // PUSH AF; POP AF: the result on the stack
	0x21, 0x01, 0x81, 0x34,              // LD HL,8101h; INC (HL)
	0x3A, 0x00, 0x81, 0x2F, 0x32, 0x00, 0x81, // flip the flag
	0x18, 0xE1,                          // JR next
};

inline bool StartRomLoop(eDazuzo& m, const char* type, const Bytes& image, bool fast)
{
	m.Mode48k(true);
	m.Reset();
	for(size_t i = 0; i < kRomLoop.size(); ++i)
		m.Memory()->Write(word(0x8000 + i), kRomLoop[i]);
	eZ80* cpu = m.CPU();
	cpu->pc = 0x8000;
	cpu->iy = 0x5C3A;
	cpu->im = 1;
	eTape* tape = m.Get<eTape>();
	if(!tape->OpenImage(type, image.data(), image.size()))
		return false;
	tape->StartTape();
	if(fast)
		cpu->StepHook(eTape::FastTapeHook, tape);
	return true;
}

inline Bytes Payload(size_t n, int seed)
{
	Bytes b(n);
	for(size_t i = 0; i < n; ++i)
		b[i] = byte(i * (seed | 1) + (i >> 3) + seed);
	return b;
}

// A tape of two programs in the ROM's format: header, data, header, data.
inline Bytes TwoPartTap()
{
	Bytes tap;
	Put(tap, TapBlock(RomBlock(0x00, HeaderPayload(3, "part one", 300, 0xC000, 0x8000))));
	Put(tap, TapBlock(RomBlock(0xFF, Payload(300, 7))));
	Put(tap, TapBlock(RomBlock(0x00, HeaderPayload(3, "part two", 200, 0xC000, 0x8000))));
	Put(tap, TapBlock(RomBlock(0xFF, Payload(200, 11))));
	return tap;
}

struct eLoaderRun
{
	eDazuzo m;
	eTape* tape;
	Bytes payload;
	int frames;

	eLoaderRun(const Bytes& program, const Bytes& data, bool fast, bool bad_checksum = false)
		: tape(m.Get<eTape>()), payload(data), frames(0)
	{
		Bytes block = RomBlock(0xFF, data);
		if(bad_checksum)
			block.back() ^= 0x40;
		Start(program, "tap", TapBlock(block), fast);
	}
	// The loader against a tape image of the given type.
	eLoaderRun(const Bytes& program, const Bytes& data, const char* type, const Bytes& image, bool fast)
		: tape(m.Get<eTape>()), payload(data), frames(0)
	{
		Start(program, type, image, fast);
	}
	void Start(const Bytes& program, const char* type, const Bytes& image, bool fast)
	{
		eMemory* memory = m.Memory();
		for(size_t i = 0; i < program.size(); ++i)
			memory->Write(word(LOADER_ORIGIN + i), program[i]);
		memory->Write(LOADER_LENGTH, byte(payload.size()));
		memory->Write(LOADER_LENGTH + 1, byte(payload.size() >> 8));
		memory->Write(LOADER_RESULT, 0xEE);
		m.CPU()->pc = LOADER_ORIGIN;
		m.CPU()->sp = 0x8F00;
		tape->OpenImage(type, image.data(), image.size());
		tape->StartTape();
		if(fast)
			m.CPU()->StepHook(eTape::FastTapeHook, tape);
	}
	// Runs frames until the loader stops the CPU.
	bool Run()
	{
		while(!m.CPU()->halted && frames < LOADER_FRAME_LIMIT)
		{
			m.Update();
			++frames;
		}
		return m.CPU()->halted;
	}
	int Result() const { return m.Memory()->Read(LOADER_RESULT); }
	Bytes Loaded() const
	{
		Bytes b;
		for(size_t i = 0; i < payload.size(); ++i)
			b.push_back(m.Memory()->Read(word(LOADER_DEST + i)));
		return b;
	}
};

}//namespace xTapeFixture
