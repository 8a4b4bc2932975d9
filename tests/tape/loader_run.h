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

struct eLoaderRun
{
	eDazuzo m;
	eTape* tape;
	Bytes payload;
	int frames;

	eLoaderRun(const Bytes& program, const Bytes& data, bool fast, bool bad_checksum = false)
		: tape(m.Get<eTape>()), payload(data), frames(0)
	{
		eMemory* memory = m.Memory();
		for(size_t i = 0; i < program.size(); ++i)
			memory->Write(word(LOADER_ORIGIN + i), program[i]);
		memory->Write(LOADER_LENGTH, byte(data.size()));
		memory->Write(LOADER_LENGTH + 1, byte(data.size() >> 8));
		memory->Write(LOADER_RESULT, 0xEE);
		m.CPU()->pc = LOADER_ORIGIN;
		m.CPU()->sp = 0x8F00;
		Bytes block = RomBlock(0xFF, data);
		if(bad_checksum)
			block.back() ^= 0x40;
		const Bytes tap = TapBlock(block);
		tape->OpenImage("tap", tap.data(), tap.size());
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
