// Whole edge routines, edge pairs and bit loops of tape loaders, run by the
// fast-tape hook from their entry (see fast_tape.cpp for the rules every
// skip keeps).
#include "tape/fast_tape_loops.h"

#include "z80/alu.h"
#include "z80/handlers.h"
#include "z80/z80.h"

#include <cstring>

using namespace xFastTape;

namespace
{

// An edge routine in the shape of the ROM's: LD A,n and a delay loop, an
// edge wait of the table that leaves by falling through, then a few
// instructions up to RET that flip the level kept in C, may show it on the
// border and set the carry. The constants are the loader's own.
struct eEdgeRoutine
{
	const eCompiled* wait;
	word exit;                                    // where the wait's edge pass leaves to
	int ops;                                      // instructions from there, RET included
	int tacts;                                    // their T-states
	word end;                                     // the address after RET
	int shape;                                    // a common exit (eExitShape), run straight
	byte code[EXIT_MAX];
	byte operand[EXIT_MAX];
};

// Exits most loaders use, run without going through their instructions one by one.
enum eExitShape
{
	EXIT_ANY,
	EXIT_FLIP,           // LD A,C; XOR n; LD C,A; SCF; RET
	EXIT_STRIPES,        // LD A,C; CPL; LD C,A; AND n; OR n; OUT (FE),A; SCF; RET: the ROM's
};

const byte kFlipExit[] = { 0x79, 0xEE, 0x4F, 0x37, 0xC9 };
const byte kStripesExit[] = { 0x79, 0x2F, 0x4F, 0xE6, 0xF6, 0xD3, 0x37, 0xC9 };

// The T-states of the instructions an edge routine's exit may use; 0 for the others.
int ExitTacts(byte op)
{
	switch(op)
	{
	case 0x79:                                    // LD A,C
	case 0x4F:                                    // LD C,A
	case 0x2F:                                    // CPL
	case 0x37:                                    // SCF
		return 4;
	case 0xE6:                                    // AND n
	case 0xEE:                                    // XOR n
	case 0xF6:                                    // OR n
		return 7;
	case 0xD3:                                    // OUT (n),A
		return 11;
	case 0xC9:                                    // RET
		return 10;
	default:
		return 0;
	}
}

// The routine at entry, whose first bytes matched: its edge wait and exit.
bool ReadEdgeRoutine(const eZ80& cpu, word entry, eEdgeRoutine& r)
{
	const word wait_at = word(entry + 6);
	r.wait = nullptr;
	for(const eCompiled* const* c = kIndex.by_opcode[cpu.Read(wait_at)]; *c; ++c)
	{
		const ePattern& p = *(*c)->pattern;
		if(p.action == EDGE_UP && p.high_at >= 0 && p.exit_to >= 0 && Matches(**c, cpu, wait_at))
		{
			r.wait = *c;
			r.exit = word(wait_at + p.exit_to);
			break;
		}
	}
	if(!r.wait)
		return false;
	word pc = r.exit;
	r.tacts = 0;
	for(r.ops = 0; r.ops < EXIT_MAX; )
	{
		const byte op = cpu.Read(pc);
		const int tacts = ExitTacts(op);
		const bool operand = tacts == 7 || tacts == 11;
		const byte n = operand ? cpu.Read(word(pc + 1)) : 0;
		// OUT to the ULA's port only: the others may page the memory this code is in.
		if(!tacts || (op == 0xD3 && n != 0xFE))
			return false;
		r.code[r.ops] = op;
		r.operand[r.ops] = n;
		++r.ops;
		r.tacts += tacts;
		pc = word(pc + (operand ? 2 : 1));
		r.end = pc;
		r.shape = r.ops == sizeof(kFlipExit) && !memcmp(r.code, kFlipExit, sizeof(kFlipExit)) ? EXIT_FLIP
			: r.ops == sizeof(kStripesExit) && !memcmp(r.code, kStripesExit, sizeof(kStripesExit)) ? EXIT_STRIPES
			: EXIT_ANY;
		if(op == 0xC9)
			// A fetch from a page that traps could switch the ROM: the processor's to make.
			return cpu.code[entry >> 8] && cpu.code[word(pc - 1) >> 8] && word(pc - entry) < 0x100;
	}
	return false;
}

// The routine the hook read last, with its bytes: a loader runs the same
// one for every edge, and comparing its bytes is cheaper than reading its
// instructions again. Per thread, as machines may run on several; the
// bytes tell whether what was read applies to this machine's memory now.
struct eRoutineCache
{
	word entry;
	int length;                                   // 0: empty
	byte bytes[ROUTINE_MAX];
	eEdgeRoutine routine;
};
thread_local eRoutineCache routine_cache = {};

// The routine at entry, read or as the cache holds it; null when the code there is not one.
const eEdgeRoutine* EdgeRoutine(const eZ80& cpu, word entry)
{
	eRoutineCache& c = routine_cache;
	const int offset = entry & (eMemory::PAGE_SIZE - 1);
	const bool in_page = offset <= eMemory::PAGE_SIZE - ROUTINE_MAX;
	const byte* code = in_page ? cpu.memory.read[entry >> 14] + offset : nullptr;
	if(in_page && c.length && c.entry == entry && !memcmp(code, c.bytes, c.length))
	{
		// Whether a fetch there traps is the machine's, not the bytes'.
		if(!cpu.code[entry >> 8] || !cpu.code[word(entry + c.length - 1) >> 8])
			return nullptr;
		return &c.routine;
	}
	eEdgeRoutine r;
	if(!ReadEdgeRoutine(cpu, entry, r))
		return nullptr;
	c.length = 0;
	const int length = word(r.end - entry);
	if(in_page && length <= ROUTINE_MAX)
	{
		c.entry = entry;
		c.length = length;
		memcpy(c.bytes, code, length);
		c.routine = r;
	}
	else
	{
		// Too long or across pages to keep: read afresh each time.
		static thread_local eEdgeRoutine uncached;
		uncached = r;
		return &uncached;
	}
	return &c.routine;
}

// The exit from the edge wait's leaving to RET, as the processor runs it.
void RunEdgeExit(eZ80& cpu, const eEdgeRoutine& r)
{
	if(r.shape == EXIT_FLIP)
	{
		cpu.a = cpu.c;
		xZ80::Alu<xZ80::A_XOR>(cpu, r.operand[1]);
		cpu.c = cpu.a;
		xZ80::Scf(cpu);
		cpu.t += 4 + 7 + 4 + 4 + 10;
		cpu.pc = cpu.memptr = cpu.Pop();
		cpu.r_low = byte(cpu.r_low + r.ops);
		return;
	}
	if(r.shape == EXIT_STRIPES)
	{
		cpu.a = cpu.c;
		xZ80::Cpl(cpu);
		cpu.c = cpu.a;
		xZ80::Alu<xZ80::A_AND>(cpu, r.operand[3]);
		xZ80::Alu<xZ80::A_OR>(cpu, r.operand[4]);
		// The border and the MIC change at the end of OUT.
		cpu.t += 4 + 4 + 4 + 7 + 7 + 11;
		cpu.Out(word((cpu.a << 8) | 0xFE), cpu.a);
		xZ80::Scf(cpu);
		cpu.t += 4 + 10;
		cpu.pc = cpu.memptr = cpu.Pop();
		cpu.r_low = byte(cpu.r_low + r.ops);
		return;
	}
	for(int i = 0; i < r.ops; ++i)
	{
		const byte n = r.operand[i];
		cpu.t += 4;
		switch(r.code[i])
		{
		case 0x79:
			cpu.a = cpu.c;
			break;
		case 0x4F:
			cpu.c = cpu.a;
			break;
		case 0x2F:
			xZ80::Cpl(cpu);
			break;
		case 0x37:
			xZ80::Scf(cpu);
			break;
		case 0xE6:
			xZ80::Alu<xZ80::A_AND>(cpu, n);
			cpu.t += 3;
			break;
		case 0xEE:
			xZ80::Alu<xZ80::A_XOR>(cpu, n);
			cpu.t += 3;
			break;
		case 0xF6:
			xZ80::Alu<xZ80::A_OR>(cpu, n);
			cpu.t += 3;
			break;
		case 0xD3:
			// The border and the MIC change at the T-state the processor makes the write.
			cpu.t += 7;
			cpu.Out(word((cpu.a << 8) | n), cpu.a);
			cpu.memptr = word((cpu.a << 8) | ((n + 1) & 0xFF));
			break;
		default:                                  // RET
			cpu.pc = cpu.memptr = cpu.Pop();
			cpu.t += 6;
			break;
		}
	}
	cpu.r_low = byte(cpu.r_low + r.ops);
}

// Runs the edge routine at PC in stages, each only when it ends before the
// frame does: LD A,n with the whole delay and AND A, the edge wait as its
// skip makes it, and the exit up to RET. True when RET was made; otherwise
// the machine stands at an instruction boundary for the processor to go on.
bool RunEdgeRoutine(eZ80& cpu, eTape& tape, const eEdgeRoutine& r)
{
	const int last = cpu.FrameTacts() - 1;
	const word entry = cpu.pc;
	const int passes = cpu.Read(word(entry + 1)) ? cpu.Read(word(entry + 1)) : 256;
	// LD A,n 7; passes of DEC A and JR NZ, 16 each but 11 the last; AND A 4.
	const int delay = 7 + 16 * passes - 5 + 4;
	if(cpu.t + delay > last)
		return false;
	cpu.t += delay;
	cpu.r_low = byte(cpu.r_low + 2 * passes + 2);
	if(passes > 1)
		cpu.memptr = word(entry + 2);             // the jumps back to DEC A
	cpu.a = 0;
	cpu.f = AND_ZERO_FLAGS;
	cpu.pc = word(entry + 6);
	// Each edge is a loop found: a run of many stays one loader to the
	// deck's count of useless reads.
	tape.HookFound();
	r.wait->skip(cpu, tape);
	if(cpu.pc != r.exit || cpu.t + r.tacts > last)
		return false;
	RunEdgeExit(cpu, r);
	return true;
}

// CALL target as the processor makes it: the return address pushed right
// after the fetch, 17 T-states in all. False, with nothing done, when it
// would not end in the frame or the return address would land on code the
// hook has read (from 8 bytes before the target on).
inline bool RunCall(eZ80& cpu, word call, word target)
{
	if(!cpu.code[call >> 8] || cpu.t + 17 > cpu.FrameTacts() - 1 || word(cpu.sp - 2 - (target - 8)) < 0x10E)
		return false;
	cpu.t += 4;
	cpu.r_low = byte(cpu.r_low + 1);
	cpu.Push(word(call + 3));
	cpu.t += 13;
	cpu.pc = cpu.memptr = target;
	return true;
}

// CALL next; RET NC; next: two edges, each found by the edge routine r at
// next, the pair entered at PC. True when the second routine's RET was made.
bool RunEdgePair(eZ80& cpu, eTape& tape, const eEdgeRoutine& r)
{
	const word call = cpu.pc;
	const word next = word(call + 4);
	if(!RunCall(cpu, call, next))
		return false;
	// The return lands on RET NC unless the stack does not keep what was pushed (ROM).
	if(!RunEdgeRoutine(cpu, tape, r) || cpu.pc != word(call + 3) || cpu.t + 11 > cpu.FrameTacts() - 1)
		return false;
	cpu.r_low = byte(cpu.r_low + 1);
	if(!(cpu.f & eZ80::CF))
	{
		cpu.pc = cpu.memptr = cpu.Pop();
		cpu.t += 11;
		return true;
	}
	cpu.t += 5;
	cpu.pc = next;
	return RunEdgeRoutine(cpu, tape, r);
}

// A loop that reads a bit a pass: CALL pair; RET NC; a few instructions
// that turn the edge count in B into the carry and shift it into L (the
// ROM's: LD A,n; CP B; RL L; LD B,n); a JR NC or JP NC back to the loop's
// start, which is the CALL or a few instructions before it (LD B,n). It
// leaves when RET NC returns (no edge) or the jump falls through (the
// marker bit came out of L).
struct eBitLoop
{
	word call;
	word back;                                    // the loop's start, where the jump goes
	word end;                                     // the address after the jump
	int after;                                    // instructions from RET NC to the jump, both included
	int before;                                   // instructions from the start to the CALL
	int tacts;                                    // of all but the CALL, at their longest
	int shape;                                    // a common loop (eBitShape), run straight
	byte code[BIT_OPS_MAX];                       // after the CALL, then from the start
	byte operand[BIT_OPS_MAX];
};

// Bit loops most loaders use, run without going through their instructions one by one.
enum eBitShape
{
	BITS_ANY,
	BITS_COMPARE_B,      // CALL pair; RET NC; LD A,n; CP B; RL L; LD B,n; JP NC: the ROM's
	BITS_COMPARE_N,      // LD B,n; CALL pair; RET NC; LD A,B; CP n; CCF; RL L; JR NC
};

const byte kCompareB[] = { 0xD0, 0x3E, 0xB8, 0xCB, 0x06, 0xD2 };
const byte kCompareN[] = { 0xD0, 0x78, 0xFE, 0x3F, 0xCB, 0x30, 0x06 };

// Bytes, T-states at their longest and opcode fetches of the instructions
// of a bit loop (the CB one is RL L only): 0 bytes for the others.
struct eBitOp
{
	int length, tacts, fetches;
};

eBitOp BitOp(byte op)
{
	switch(op)
	{
	case 0xD0: return { 1, 11, 1 };               // RET NC
	case 0x78:                                    // LD A,B
	case 0xB8:                                    // CP B
	case 0x3F:                                    // CCF
	case 0x37:                                    // SCF
		return { 1, 4, 1 };
	case 0x3E:                                    // LD A,n
	case 0x06:                                    // LD B,n
	case 0xFE:                                    // CP n
		return { 2, 7, 1 };
	case 0xCB: return { 2, 8, 2 };                // RL L
	case 0x30: return { 2, 12, 1 };               // JR NC
	case 0xD2: return { 3, 10, 1 };               // JP NC
	default: return { 0, 0, 0 };
	}
}

// The bit loop whose CALL is at call; false when the code there is not one.
bool ReadBitLoop(const eZ80& cpu, word call, eBitLoop& b)
{
	b.call = call;
	b.tacts = 0;
	int n = 0;
	word pc = word(call + 3);
	for(;;)
	{
		const byte op = cpu.Read(pc);
		const eBitOp o = BitOp(op);
		if(!o.length || n == BIT_OPS_MAX || (op == 0xCB && cpu.Read(word(pc + 1)) != 0x15))
			return false;
		b.code[n] = op;
		b.operand[n++] = cpu.Read(word(pc + 1));
		b.tacts += o.tacts;
		if(op == 0x30 || op == 0xD2)
		{
			b.back = op == 0x30 ? word(pc + 2 + int8_t(cpu.Read(word(pc + 1)))) : cpu.Read16(word(pc + 1));
			b.end = word(pc + o.length);
			break;
		}
		pc = word(pc + o.length);
	}
	b.after = n;
	// From the jump's target up to the CALL: loads and compares only.
	if(word(call - b.back) > 8)
		return false;
	for(pc = b.back; pc != call; )
	{
		const byte op = cpu.Read(pc);
		const eBitOp o = BitOp(op);
		if(!o.length || n == BIT_OPS_MAX || op == 0xD0 || op == 0xCB || op == 0x30 || op == 0xD2 ||
			word(call - pc) < o.length)
			return false;
		b.code[n] = op;
		b.operand[n++] = cpu.Read(word(pc + 1));
		b.tacts += o.tacts;
		pc = word(pc + o.length);
	}
	b.before = n - b.after;
	b.shape = b.after == 6 && !b.before && !memcmp(b.code, kCompareB, sizeof(kCompareB)) ? BITS_COMPARE_B
		: b.after == 6 && b.before == 1 && !memcmp(b.code, kCompareN, sizeof(kCompareN)) ? BITS_COMPARE_N
		: BITS_ANY;
	return cpu.code[b.back >> 8] && cpu.code[word(b.end - 1) >> 8] && word(b.end - b.back) < 0x40;
}

// The loop read last, with its bytes, as for the edge routines.
struct eBitLoopCache
{
	word back;
	int length;                                   // 0: empty
	byte bytes[0x40];
	eBitLoop loop;
};
thread_local eBitLoopCache bit_loop_cache = {};

const eBitLoop* BitLoop(const eZ80& cpu, word call)
{
	eBitLoopCache& c = bit_loop_cache;
	if(c.length && c.loop.call == call)
	{
		const word back = c.back;
		const int offset = back & (eMemory::PAGE_SIZE - 1);
		if(offset + c.length <= eMemory::PAGE_SIZE &&
			!memcmp(cpu.memory.read[back >> 14] + offset, c.bytes, c.length))
			return cpu.code[back >> 8] && cpu.code[word(back + c.length - 1) >> 8] ? &c.loop : nullptr;
	}
	c.length = 0;
	eBitLoop b;
	if(!ReadBitLoop(cpu, call, b))
		return nullptr;
	const int offset = b.back & (eMemory::PAGE_SIZE - 1);
	const int length = word(b.end - b.back);
	if(offset + length > eMemory::PAGE_SIZE)
		return nullptr;                           // across pages: left to the processor
	c.back = b.back;
	c.length = length;
	memcpy(c.bytes, cpu.memory.read[b.back >> 14] + offset, length);
	c.loop = b;
	return &c.loop;
}

// Instructions first..first+n of the loop, as the processor runs them.
// False when one leaves the loop: RET NC returning, the jump falling through.
bool RunBitOps(eZ80& cpu, const eBitLoop& b, int first, int n)
{
	for(int i = first; i < first + n; ++i)
	{
		const byte v = b.operand[i];
		cpu.t += 4;
		cpu.r_low = byte(cpu.r_low + 1);
		switch(b.code[i])
		{
		case 0xD0:
			if(!(cpu.f & eZ80::CF))
			{
				cpu.pc = cpu.memptr = cpu.Pop();
				cpu.t += 7;
				return false;
			}
			cpu.t += 1;
			cpu.pc = word(cpu.pc + 1);
			break;
		case 0x78:
			cpu.a = cpu.b;
			cpu.pc = word(cpu.pc + 1);
			break;
		case 0xB8:
			xZ80::Alu<xZ80::A_CP>(cpu, cpu.b);
			cpu.pc = word(cpu.pc + 1);
			break;
		case 0x3F:
			xZ80::Ccf(cpu);
			cpu.pc = word(cpu.pc + 1);
			break;
		case 0x37:
			xZ80::Scf(cpu);
			cpu.pc = word(cpu.pc + 1);
			break;
		case 0x3E:
			cpu.a = v;
			cpu.t += 3;
			cpu.pc = word(cpu.pc + 2);
			break;
		case 0x06:
			cpu.b = v;
			cpu.t += 3;
			cpu.pc = word(cpu.pc + 2);
			break;
		case 0xFE:
			xZ80::Alu<xZ80::A_CP>(cpu, v);
			cpu.t += 3;
			cpu.pc = word(cpu.pc + 2);
			break;
		case 0xCB:                                // RL L: a second opcode fetch
			cpu.l = xZ80::Shift<xZ80::S_RL>(cpu, cpu.l);
			cpu.t += 4;
			cpu.r_low = byte(cpu.r_low + 1);
			cpu.pc = word(cpu.pc + 2);
			break;
		case 0x30:
			if(cpu.f & eZ80::CF)
			{
				cpu.t += 3;
				cpu.pc = b.end;
				return false;
			}
			cpu.t += 8;
			cpu.pc = cpu.memptr = b.back;
			break;
		default:                                  // JP NC
			cpu.t += 6;
			cpu.memptr = b.back;
			if(cpu.f & eZ80::CF)
			{
				cpu.pc = b.end;
				return false;
			}
			cpu.pc = b.back;
			break;
		}
	}
	return true;
}

}//namespace

namespace xFastTape
{

void SkipEdgeRoutine(eZ80& cpu, eTape& tape)
{
	if(const eEdgeRoutine* r = EdgeRoutine(cpu, cpu.pc))
		RunEdgeRoutine(cpu, tape, *r);
}

void SkipEdgePair(eZ80& cpu, eTape& tape)
{
	if(const eEdgeRoutine* r = EdgeRoutine(cpu, word(cpu.pc + 4)))
		RunEdgePair(cpu, tape, *r);
}

// A pass of a loop of a common shape after its CALL has returned, as
// RunBitOps would make it; false when the pass leaves the loop.
bool RunBitsStraight(eZ80& cpu, const eBitLoop& b)
{
	cpu.r_low = byte(cpu.r_low + 1);              // RET NC
	if(!(cpu.f & eZ80::CF))
	{
		cpu.pc = cpu.memptr = cpu.Pop();
		cpu.t += 11;
		return false;
	}
	if(b.shape == BITS_COMPARE_B)
	{
		cpu.a = b.operand[1];
		xZ80::Alu<xZ80::A_CP>(cpu, cpu.b);
		cpu.l = xZ80::Shift<xZ80::S_RL>(cpu, cpu.l);
		cpu.b = b.operand[4];
		cpu.r_low = byte(cpu.r_low + 6);          // RL L fetches twice
		cpu.t += 5 + 7 + 4 + 8 + 7 + 10;
		cpu.memptr = b.back;                      // JP NC latches its target, taken or not
		cpu.pc = cpu.f & eZ80::CF ? b.end : b.back;
		return !(cpu.f & eZ80::CF);
	}
	cpu.a = cpu.b;
	xZ80::Alu<xZ80::A_CP>(cpu, b.operand[2]);
	xZ80::Ccf(cpu);
	cpu.l = xZ80::Shift<xZ80::S_RL>(cpu, cpu.l);
	cpu.r_low = byte(cpu.r_low + 6);
	cpu.t += 5 + 4 + 7 + 4 + 8;
	if(cpu.f & eZ80::CF)
	{
		cpu.t += 7;                               // JR NC falls through
		cpu.pc = b.end;
		return false;
	}
	cpu.t += 12 + 7;                              // JR NC back, LD B,n
	cpu.memptr = b.back;
	cpu.b = b.operand[6];
	cpu.r_low = byte(cpu.r_low + 1);
	cpu.pc = b.call;
	return true;
}

// The bit loop at its CALL: bit after bit while each ends in the frame.
void SkipBitLoop(eZ80& cpu, eTape& tape)
{
	const word call = cpu.pc;
	const word pair = cpu.Read16(word(call + 1));
	// Read once for all the bits: the loop writes nothing but the return
	// addresses, and those never land on the code (see RunCall).
	const eEdgeRoutine* r = EdgeRoutine(cpu, word(pair + 4));
	if(!r)
		return;
	const eBitLoop* b = BitLoop(cpu, call);
	// Not a loop the hook knows, or one its return addresses would land on:
	// the call of the pair only.
	if(!b || word(cpu.sp - 4 - (b->back - 4)) < word(b->end - b->back + 4))
	{
		if(RunCall(cpu, call, pair))
			RunEdgePair(cpu, tape, *r);
		return;
	}
	const int last = cpu.FrameTacts() - 1;
	for(;;)
	{
		if(!RunCall(cpu, call, pair) || !RunEdgePair(cpu, tape, *r) || cpu.pc != word(call + 3) ||
			cpu.t + b->tacts > last)
			return;
		if(b->shape != BITS_ANY)
		{
			if(!RunBitsStraight(cpu, *b))
				return;
			continue;
		}
		if(!RunBitOps(cpu, *b, 0, b->after))
			return;
		RunBitOps(cpu, *b, b->after, b->before);
	}
}

}//namespace xFastTape
