// With the 48K BASIC booted, typing LOAD "" and starting the tape runs a program from tape.
#include "core/keyboard.h"
#include "core/memory.h"
#include "machine/dazuzo.h"
#include "tape/tape.h"
#include "tests/tape/fixtures.h"
#include "z80/z80.h"

#include <gtest/gtest.h>

namespace {

using namespace xTapeFixture;

const word kMarker = 0x8000;
const byte kMarkerValue = 0x5A;

// Number literal as BASIC stores it: the digits, then 0x0E and the 5-byte integer form.
void PutNumber(Bytes& line, int value)
{
	PutText(line, std::to_string(value));
	Put(line, { 0x0E, 0x00, 0x00, byte(value), byte(value >> 8), 0x00 });
}

void PutLine(Bytes& program, int number, const Bytes& body)
{
	program.push_back(byte(number >> 8));
	program.push_back(byte(number));
	Put16(program, dword(body.size() + 1));
	Put(program, body);
	program.push_back(0x0D);
}

// 10 REM <code>: 20 RANDOMIZE USR (PEEK 23635 + 256 * PEEK 23636 + 5)
// The code after REM, at PROG + 5, stores the marker and returns to BASIC.
Bytes MarkerProgram()
{
	enum { REM = 0xEA, RANDOMIZE = 0xF9, USR = 0xC0, PEEK = 0xBE };
	Bytes program;
	PutLine(program, 10, { REM, 0x3E, kMarkerValue, 0x32, byte(kMarker), byte(kMarker >> 8), 0xC9 });
	Bytes call{ RANDOMIZE, USR, '(', PEEK };
	PutNumber(call, 23635);
	call.push_back('+');
	PutNumber(call, 256);
	call.push_back('*');
	call.push_back(PEEK);
	PutNumber(call, 23636);
	call.push_back('+');
	PutNumber(call, 5);
	call.push_back(')');
	PutLine(program, 20, call);
	return program;
}

struct eBasicMachine
{
	eDazuzo m;
	eKeyboard* keyboard;
	eTape* tape;
	eBasicMachine() : keyboard(m.Get<eKeyboard>()), tape(m.Get<eTape>())
	{
		m.Mode48k(true);
		m.Reset();
		Frames(200);
	}
	void Frames(int n)
	{
		for(int i = 0; i < n; ++i)
			m.Update();
	}
	// Held long enough for the keyboard scan of a few interrupts, then released.
	void Key(char key, bool symbol = false)
	{
		keyboard->OnKey(key, true, false, symbol);
		Frames(6);
		keyboard->OnKey(key, false, false, false);
		Frames(6);
	}
	byte Marker() const { return m.Memory()->Read(kMarker); }
};

TEST(BasicTapeLoading, LoadQuoteQuoteRunsTheProgramFromTape)
{
	const Bytes program = MarkerProgram();
	Bytes tap = TapBlock(RomBlock(0, HeaderPayload(0, "marker", word(program.size()), 10, word(program.size()))));
	Put(tap, TapBlock(RomBlock(0xFF, program)));
	for(bool fast : { false, true })
	{
		eBasicMachine b;
		b.m.Memory()->Write(kMarker, 0);
		ASSERT_TRUE(b.tape->OpenImage("tap", tap.data(), tap.size()));
		// This BASIC takes keywords spelt out and turns them into tokens.
		for(char c : { 'L', 'O', 'A', 'D' })
			b.Key(c);
		b.Key('P', true);         // "
		b.Key('P', true);
		b.Key('e');
		b.tape->StartTape();
		if(fast)
			b.m.CPU()->StepHook(eTape::FastTapeHook, b.tape);
		int frames = 0;
		while(b.Marker() != kMarkerValue && frames < 1500)
		{
			b.Frames(10);
			frames += 10;
		}
		EXPECT_EQ(kMarkerValue, b.Marker()) << (fast ? "fast" : "normal") << " after " << frames << " frames";
		// Both blocks play in real time: the header's pilot alone lasts 245 frames.
		EXPECT_GT(frames, 300) << (fast ? "fast" : "normal");
	}
}

}//namespace
