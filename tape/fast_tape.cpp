// Fast loading: a CPU step hook that recognises the delay and edge-wait
// loops of tape loaders and runs whole passes of them in one go.
//
// A skipped pass leaves the machine exactly as the CPU would have: the
// T-states, the loop counter, A, F, R and MEMPTR as after that pass, and its
// port read happens through the devices at the T-state the IN would read
// them. Passes are skipped only while they end before the frame does, so the
// frame end, the interrupt and everything the frame's owner does there find
// the loop where the real CPU would be. The pass that leaves the loop (edge
// found, key pressed, counter run out) is left to the CPU. Nothing a loop of
// the table does writes memory or ports, so nothing outside the processor
// and the devices' read side can tell skipped passes from executed ones.
//
// Edge routines in the shape of the ROM's (the delay, an edge wait, an exit
// that flips the level in C and may show it on the border) run whole from
// their entry, and so do two in a row behind CALL next; RET NC, and the
// loops that call such a pair for every bit and shift the bits into L.
// Their writes, the border's OUT and the calls' return addresses, are made
// through the devices and the memory at the T-states the processor makes
// them, and each stage runs only when it ends before the frame does.
#include "tape/tape.h"

#include "z80/alu.h"
#include "z80/handlers.h"
#include "z80/z80.h"

#include <cstring>
#include <utility>

namespace
{

enum
{
	ANY = -1,            // a byte that is not compared
	PATTERN_MAX = 15,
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

const ePattern kPatterns[] = {
	// DEC A; JR NZ,$-1; AND A: 16 T-states a pass, 11 for the last.
	{ { 0x3D, 0x20, 0xFD, 0xA7 }, 4, DELAY_A, 16, 2, 11, 2, 3, 0, 0, 0, 0, 0, false, false, false, false },
	// DJNZ $: 13 T-states a pass, 8 for the last.
	{ { 0x10, 0xFE }, 2, DELAY_B, 13, 1, 8, 1, 2, 0, 0, 0, 0, 0, false, false, false, false },
	// DEC A; JP NZ,$: 14 T-states a pass.
	{ { 0x3D, 0xC2, ANY, ANY }, 4, DELAY_A, 14, 2, 14, 2, 4, 0, 0, 0, 0, 0, false, false, true, false },
	// The ROM's edge loop: INC B; RET Z; LD A,n; IN A,(FE); RRA; RET NC; XOR C; AND 20h; JR Z
	{ { 0x04, 0xC8, 0x3E, ANY, 0xDB, 0xFE, 0x1F, 0xD0, 0xA9, 0xE6, 0x20, 0x28, 0xF3 }, 13, EDGE_UP, 59, 9, 54, 9, 13, 0,
		27, 5, 3, 0x20, true, true, false, false },
	// ... with RR A in place of RRA; RET NC
	{ { 0x04, 0xC8, 0x3E, ANY, 0xDB, 0xFE, 0xCB, 0x1F, 0xA9, 0xE6, 0x20, 0x28, 0xF3 }, 13, EDGE_UP, 58, 9, 53, 9, 13, 0,
		27, 5, 3, 0x20, true, false, false, false },
	// ... with NOP in place of RET NC
	{ { 0x04, 0xC8, 0x3E, ANY, 0xDB, 0xFE, 0x1F, 0x00, 0xA9, 0xE6, 0x20, 0x28, 0xF3 }, 13, EDGE_UP, 58, 9, 53, 9, 13, 0,
		27, 5, 3, 0x20, true, false, false, false },
	// ... testing bit 6 unshifted: XOR C; AND 40h; RET C; NOP; JR Z
	{ { 0x04, 0xC8, 0x3E, ANY, 0xDB, 0xFE, 0xA9, 0xE6, 0x40, 0xD8, 0x00, 0x28, 0xF3 }, 13, EDGE_UP, 59, 9, 54, 9, 13, 0,
		27, 5, 3, 0x40, false, false, false, false },
	// ... without RET NC
	{ { 0x04, 0xC8, 0x3E, ANY, 0xDB, 0xFE, 0x1F, 0xA9, 0xE6, 0x20, 0x28, 0xF4 }, 12, EDGE_UP, 54, 8, 49, 8, 12, 0,
		27, 5, 3, 0x20, true, false, false, false },
	// INC B; JR NZ,+3; (3 bytes of exit); IN A,(n); RRA; RET Z; XOR C; AND 20h; JR Z
	// IN takes A as left by the pass before: 0 after the first.
	{ { 0x04, 0x20, 0x03, ANY, ANY, ANY, 0xDB, ANY, 0x1F, 0xC8, 0xA9, 0xE6, 0x20, 0x28, 0xF1 }, 15, EDGE_UP, 59, 8, 54, 8, 15, 0,
		27, 7, -1, 0x20, true, false, false, false },
	// LD A,n; IN A,(FE); XOR C; AND 40h; JR NZ,exit; DEC B; JR NZ: the exit jump leaves before DEC B.
	{ { 0x3E, ANY, 0xDB, 0xFE, 0xA9, 0xE6, 0x40, 0x20, ANY, 0x05, 0x20, 0xF4 }, 12, EDGE_DOWN, 52, 7, 41, 5, -1, 8,
		18, 3, 1, 0x40, false, false, false, false },
	// An edge routine from its entry: LD A,n; DEC A; JR NZ,$-1; AND A; then an edge wait.
	{ { 0x3E, ANY, 0x3D, 0x20, 0xFD, 0xA7, 0x04 }, 7, EDGE_ROUTINE, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, false, false, false, false },
	// CALL next; RET NC; next: an edge routine.
	{ { 0xCD, ANY, ANY, 0xD0, 0x3E, ANY, 0x3D, 0x20, 0xFD, 0xA7, 0x04 }, 11, EDGE_PAIR, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
		false, false, false, true },
	// CALL pair; RET NC, where the bytes at pair are the pattern above. After
	// it in the table, so that the pair's own CALL is taken as the pair.
	{ { 0xCD, ANY, ANY, 0xD0 }, 4, BIT_LOOP, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, false, false, false, false },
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

template<int K> void Skip(eZ80& cpu, eTape& tape);
template<int... K> void SetSkips(eCompiled* compiled, std::integer_sequence<int, K...>)
{
	((compiled[K].skip = &Skip<K>), ...);
}

// The patterns by first opcode: the hook runs before every instruction, and
// nearly all of them are turned away by one table read.
struct eIndex
{
	eCompiled compiled[sizeof(kPatterns) / sizeof(kPatterns[0])];
	const eCompiled* by_opcode[256][CANDIDATES_MAX + 1];
	const eCompiled* pair;                    // the edge pair's pattern
	eIndex() : pair(nullptr)
	{
		for(auto& list : by_opcode)
			list[0] = nullptr;
		int k = 0;
		for(const ePattern& p : kPatterns)
		{
			eCompiled& c = compiled[k++];
			if(p.action == EDGE_PAIR)
				pair = &c;
			c.pattern = &p;
			c.words = (p.length + 3) / 4;
			for(int w = 0; w < 4; ++w)
				c.want[w] = c.care[w] = 0;
			for(int i = 0; i < p.length; ++i)
				if(p.bytes[i] != ANY)
				{
					c.want[i / 4] |= dword(p.bytes[i]) << (8 * (i % 4));
					c.care[i / 4] |= dword(0xFF) << (8 * (i % 4));
				}
			const eCompiled** list = by_opcode[p.bytes[0]];
			int n = 0;
			while(list[n])
				++n;
			list[n] = &c;
			list[n + 1] = nullptr;
		}
		SetSkips(compiled, std::make_integer_sequence<int, int(sizeof(kPatterns) / sizeof(kPatterns[0]))>());
	}
};
const eIndex kIndex;

inline dword Word32(const byte* b)
{
	return dword(b[0]) | (dword(b[1]) << 8) | (dword(b[2]) << 16) | (dword(b[3]) << 24);
}

bool Matches(const eCompiled& c, const eZ80& cpu, word pc)
{
	const ePattern& p = *c.pattern;
	const int offset = pc & (eMemory::PAGE_SIZE - 1);
	if(offset <= eMemory::PAGE_SIZE - 16)
	{
		// Within one memory page: compare straight from it.
		const byte* code = cpu.memory.read[pc >> 14] + offset;
		for(int w = 0; w < c.words; ++w)
			if((Word32(code + 4 * w) & c.care[w]) != c.want[w])
				return false;
	}
	else
	{
		for(int i = 1; i < p.length; ++i)
			if(p.bytes[i] != ANY && p.bytes[i] != cpu.Read(word(pc + i)))
				return false;
	}
	if(p.action == BIT_LOOP)
		return Matches(*kIndex.pair, cpu, cpu.Read16(word(pc + 1)));
	return (!p.jp_to_self || cpu.Read16(word(pc + 2)) == pc) && (!p.call_next || cpu.Read16(word(pc + 1)) == word(pc + 4));
}

// F after DEC of v, carry kept: the Z80's documented and undocumented bits.
byte DecFlags(byte v, byte carry)
{
	const byte r = byte(v - 1);
	byte f = byte((r & (eZ80::SF | eZ80::F5 | eZ80::F3)) | eZ80::NF | carry);
	if(!r)
		f |= eZ80::ZF;
	if(!(v & 0x0F))
		f |= eZ80::HF;
	if(v == 0x80)
		f |= eZ80::PF;
	return f;
}

// Passes of a loop that may be skipped from t: each must end before the frame
// does, so that the CPU still runs an instruction of this frame after the hook.
int PassesInFrame(const eZ80& cpu, int tacts, int wanted)
{
	const int room = cpu.FrameTacts() - 1 - cpu.t;
	if(room < 0)
		return 0;
	if(wanted * tacts <= room)
		return wanted;
	return room / tacts;
}

inline __attribute__((always_inline)) void SkipDelay(eZ80& cpu, const ePattern& p, byte& counter)
{
	const int passes = (counter - 1) & 0xFF;
	// All of it, the last pass included, when that ends in the frame.
	if(passes * p.tacts + p.exit_tacts <= cpu.FrameTacts() - 1 - cpu.t)
	{
		counter = 0;
		if(p.action == DELAY_A)
			cpu.f = DecFlags(1, cpu.f & eZ80::CF);
		cpu.t += p.tacts * passes + p.exit_tacts;
		cpu.r_low = byte(cpu.r_low + p.fetches * passes + p.exit_fetches);
		// The jumps back set MEMPTR to the loop's start; the last, not taken, leaves it.
		if(passes || p.jp_to_self)
			cpu.memptr = cpu.pc;
		cpu.pc = word(cpu.pc + p.exit_to);
		return;
	}
	const int skipped = PassesInFrame(cpu, p.tacts, passes);
	if(!skipped)
		return;
	const byte last = byte(counter - skipped + 1);  // the counter before the last skipped decrement
	counter = byte(counter - skipped);
	if(p.action == DELAY_A)
		cpu.f = DecFlags(last, cpu.f & eZ80::CF);
	cpu.t += p.tacts * skipped;
	cpu.r_low = byte(cpu.r_low + p.fetches * skipped);
	cpu.memptr = cpu.pc;                          // the jump back to the loop's start
}

// True when a pass that read v stays in the loop.
inline __attribute__((always_inline)) bool PassStays(const eZ80& cpu, const ePattern& p, byte v)
{
	if(p.ret_nc && !(v & 1))
		return false;
	if(p.rra)
		v = byte(v >> 1);
	return !((v ^ cpu.c) & p.mask);
}

// The port at when: what the hook's last read found when nothing it reads
// can have changed since, else a read through the devices.
inline byte ReadPort(eZ80& cpu, eTape& tape, word port, int when)
{
	byte v;
	if(tape.HookReadStill(port, when, &v))
		return v;
	v = cpu.devices.In(port, when);
	// Port FEh: only the keyboard and the tape answer it.
	if((port & 0xFF) == 0xFE)
		tape.HookRead(port, v);
	return v;
}

inline __attribute__((always_inline)) void SkipEdgeWait(eZ80& cpu, eTape& tape, const ePattern& p)
{
	const word pc = cpu.pc;
	const byte low = cpu.Read(word(pc + p.port_at));
	// Only the keyboard, the joystick and the tape answer even ports, and
	// reading them changes nothing: the CPU may read again what a pass that
	// was not skipped read.
	if(low & 1)
		return;
	const byte fixed_high = p.high_at >= 0 ? cpu.Read(word(pc + p.high_at)) : 0;
	const bool up = p.action == EDGE_UP;
	// Passes before the counter's run-out pass, and before the frame end.
	const int run_out = up ? 0xFF - cpu.b : (cpu.b - 1) & 0xFF;
	int left = run_out;
	const int end = cpu.FrameTacts() - 1;
	if(end - cpu.t < left * p.tacts)
		left = end < cpu.t ? 0 : (end - cpu.t) / p.tacts;
	byte a = cpu.a;
	int t = cpu.t;
	int passes = 0;
	// The port gives the same value until the tape's next edge (keys and
	// joystick change between frames only): after one read, every pass that
	// reads the port before that edge finds what the first found.
	bool have_read = false;                       // v holds what the pass at t reads
	byte v = 0;
	while(passes < left)
	{
		const word port = word(((p.high_at >= 0 ? fixed_high : a) << 8) | low);
		const int when = t + p.sample;
		v = ReadPort(cpu, tape, port, when);
		if(!PassStays(cpu, p, v))
		{
			have_read = true;
			break;
		}
		int same = left - passes;
		const int edge = tape.NextEdgeTact();
		// A port read from another A (the first pass of a loop that keeps A)
		// is not extended to the passes reading with A = 0.
		if(p.high_at < 0 && a)
			same = 1;
		else if(edge - when < same * p.tacts)
			same = (edge - when) / p.tacts + 1;
		passes += same;
		t += same * p.tacts;
		a = 0;                                    // AND with a zero result
	}
	const byte b = up ? byte(cpu.b + passes) : byte(cpu.b - passes);
	const byte before = up ? byte(b - 1) : byte(b + 1);
	if(passes)
	{
		cpu.a = 0;
		cpu.b = b;
		// Up: AND ends the pass. Down: DEC B does, after AND cleared the carry.
		cpu.f = up ? byte(AND_ZERO_FLAGS) : DecFlags(before, 0);
		cpu.t = t;
		cpu.r_low = byte(cpu.r_low + p.fetches * passes);
		cpu.memptr = pc;                          // the jump back to the loop's start
	}
	if(passes == run_out || t + p.exit_tacts > end)
		return;
	// Unless the frame end came first, the next pass sees the edge or leaves
	// on BREAK. An edge pass ending in the frame runs here too: it leaves A =
	// the compared bit, F as AND left it (one bit: odd parity) and MEMPTR as
	// IN set it.
	const word port = word(((p.high_at >= 0 ? fixed_high : a) << 8) | low);
	if(!have_read)
		v = ReadPort(cpu, tape, port, t + p.sample);
	if(PassStays(cpu, p, v) || (p.ret_nc && !(v & 1)))
		return;
	cpu.a = p.mask;
	cpu.f = byte(eZ80::HF | (p.mask & (eZ80::SF | eZ80::F5 | eZ80::F3)));
	if(up)
		cpu.b = byte(cpu.b + 1);
	cpu.t = t + p.exit_tacts;
	cpu.r_low = byte(cpu.r_low + p.exit_fetches);
	cpu.memptr = word(port + 1);
	if(p.exit_to >= 0)
		cpu.pc = word(pc + p.exit_to);
	else
	{
		const word target = word(pc + p.exit_jr + 1 + int8_t(cpu.Read(word(pc + p.exit_jr))));
		cpu.memptr = target;
		cpu.pc = target;
	}
}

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
			return cpu.code[entry >> 8] && cpu.code[pc >> 8] && word(pc - entry) < 0x100;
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
	r.wait->skip(cpu, tape);
	if(cpu.pc != r.exit || cpu.t + r.tacts > last)
		return false;
	RunEdgeExit(cpu, r);
	return true;
}

inline __attribute__((always_inline)) void SkipEdgeRoutine(eZ80& cpu, eTape& tape)
{
	if(const eEdgeRoutine* r = EdgeRoutine(cpu, cpu.pc))
		RunEdgeRoutine(cpu, tape, *r);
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

inline __attribute__((always_inline)) void SkipEdgePair(eZ80& cpu, eTape& tape)
{
	if(const eEdgeRoutine* r = EdgeRoutine(cpu, word(cpu.pc + 4)))
		RunEdgePair(cpu, tape, *r);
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
	byte code[BIT_OPS_MAX];                       // after the CALL, then from the start
	byte operand[BIT_OPS_MAX];
};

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

// The bit loop at its CALL: bit after bit while each ends in the frame.
inline __attribute__((always_inline)) void SkipBitLoop(eZ80& cpu, eTape& tape)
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
		if(!RunBitOps(cpu, *b, 0, b->after))
			return;
		RunBitOps(cpu, *b, b->after, b->before);
	}
}

// One loop's skip, made for each pattern of the table so that the
// pattern's fields are constants in it.
template<int K> void Skip(eZ80& cpu, eTape& tape)
{
	const ePattern& p = kPatterns[K];
	switch(p.action)
	{
	case DELAY_A:
		SkipDelay(cpu, p, cpu.a);
		break;
	case DELAY_B:
		SkipDelay(cpu, p, cpu.b);
		break;
	case EDGE_UP:
	case EDGE_DOWN:
		tape.LoaderPass(cpu.t);
		SkipEdgeWait(cpu, tape, p);
		break;
	case EDGE_ROUTINE:
		SkipEdgeRoutine(cpu, tape);
		break;
	case EDGE_PAIR:
		SkipEdgePair(cpu, tape);
		break;
	case BIT_LOOP:
		SkipBitLoop(cpu, tape);
		break;
	}
}

// The rest of the hook, for an opcode some loop of the table starts with.
// Kept out of line so that the hook's common path saves no registers.
__attribute__((noinline)) void TrySkip(eZ80& cpu, eTape& tape, const eCompiled* const* candidate)
{
	const word pc = cpu.pc;
	// The first four bytes turn away most candidates in one comparison each.
	const int offset = pc & (eMemory::PAGE_SIZE - 1);
	const bool in_page = offset <= eMemory::PAGE_SIZE - 16;
	const dword first = in_page ? Word32(cpu.memory.read[pc >> 14] + offset) : 0;
	for(; *candidate; ++candidate)
	{
		const eCompiled& c = **candidate;
		if(in_page && (first & c.care[0]) != c.want[0])
			continue;
		if(!Matches(c, cpu, pc))
			continue;
		tape.HookFound();
		c.skip(cpu, tape);
		return;
	}
}

}//namespace

void eTape::FastTapeHook(eZ80* cpu, void* context)
{
	// Runs before every instruction: one read and one table look-up turn
	// away nearly all of them, the matching stays out of line.
	const eCompiled* const* candidate = kIndex.by_opcode[cpu->Read(cpu->pc)];
	if(*candidate)
		TrySkip(*cpu, *static_cast<eTape*>(context), candidate);
}
