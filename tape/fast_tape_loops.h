// The fast-tape hook's table of loader loops, shared by the file that
// skips single loops (fast_tape.cpp) and the one that runs whole edge
// routines and bit loops (fast_tape_routines.cpp).
#pragma once

#include "tape/tape.h"

#include "z80/z80.h"

namespace xFastTape
{

enum
{
	ANY = -1,            // a byte that is not compared
	PATTERN_MAX = 15,
	PATTERN_COUNT = 13,  // patterns in the table
	CANDIDATES_MAX = 8,  // patterns sharing a first opcode
	EXIT_MAX = 12,       // instructions of an edge routine's exit
	BIT_OPS_MAX = 12,    // instructions of a bit loop besides its CALL
	ROUTINE_MAX = 64,    // bytes of an edge routine the hook remembers
	// F after AND n with a zero result: Z, P/V (even parity) and H.
	AND_ZERO_FLAGS = eZ80::ZF | eZ80::PF | eZ80::HF,
};

enum eAction
{
	DELAY_A,             // DEC A and a jump back while not zero
	DELAY_B,             // DJNZ onto itself
	EDGE_UP,             // INC B counts up to 0 while the EAR bit stays
	EDGE_DOWN,           // DEC B counts down to 0 while the EAR bit stays
	EDGE_ROUTINE,        // LD A,n; the delay; an edge wait; its exit up to RET (see ReadEdgeRoutine)
	EDGE_PAIR,           // CALL next; RET NC; next: an edge routine, which finds two edges
	BIT_LOOP,            // a loop reading a bit a pass by calling an edge pair (see ReadBitLoop)
};

struct ePattern
{
	int bytes[PATTERN_MAX];
	int length;
	eAction action;
	int tacts;           // T-states of a full pass
	int fetches;         // opcode fetches of a full pass: R advances by as many
	// The pass that leaves the loop: on the counter's end for a delay, on an edge for an edge wait.
	int exit_tacts;
	int exit_fetches;
	int exit_to;         // where it leaves to, as an offset; -1: the target of the JR whose displacement is at exit_jr
	int exit_jr;
	int sample;          // T-states from the pass start to the end of its IN, when the port is read
	int port_at;         // offset of the IN's port byte
	int high_at;         // offset of the LD A,n byte that becomes the port's high half; -1: A as the pass finds it
	byte mask;           // the bit compared with C
	bool rra;            // the value is shifted right once before the compare (bit 6 into bit 5)
	bool ret_nc;         // RRA and RET NC: a low bit 0 (BREAK held) leaves the loop
	bool jp_to_self;     // the bytes at 2-3 are a jump target that must equal PC
	bool call_next;      // the bytes at 1-2 are a call target that must equal PC + 4
};

// A pattern as 32-bit words of wanted bits and compared bits, so that the
// check reads four bytes a step.
struct eCompiled
{
	const ePattern* pattern;
	int words;
	dword want[4];
	dword care[4];
	void (*skip)(eZ80& cpu, eTape& tape);   // the pattern's own copy of the skip
};

// The patterns by first opcode: the hook runs before every instruction, and
// nearly all of them are turned away by one table read.
struct eIndex
{
	eCompiled compiled[PATTERN_COUNT];
	const eCompiled* by_opcode[256][CANDIDATES_MAX + 1];
	const eCompiled* pair;                    // the edge pair's pattern
	eIndex();
};
extern const eIndex kIndex;

// Whether the code at pc is the pattern's, every byte of it.
bool Matches(const eCompiled& c, const eZ80& cpu, word pc);

// The skips of the whole routines, from their pattern's first byte.
void SkipEdgeRoutine(eZ80& cpu, eTape& tape);
void SkipEdgePair(eZ80& cpu, eTape& tape);
void SkipBitLoop(eZ80& cpu, eTape& tape);

}//namespace xFastTape
