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
#include "tape/fast_tape_loops.h"
#include "tape/tape.h"

#include "z80/z80.h"

#include <utility>

using namespace xFastTape;

namespace
{

constexpr ePattern kPatterns[] = {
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
static_assert(sizeof(kPatterns) / sizeof(kPatterns[0]) == PATTERN_COUNT, "the table's size");

// The most patterns of the table that start with one opcode: the index
// keeps room for CANDIDATES_MAX of them and a null after.
constexpr int MostSharingAFirstByte()
{
	int most = 0;
	for(const ePattern& p : kPatterns)
	{
		int n = 0;
		for(const ePattern& q : kPatterns)
			n += q.bytes[0] == p.bytes[0];
		most = n > most ? n : most;
	}
	return most;
}
static_assert(MostSharingAFirstByte() <= CANDIDATES_MAX, "the index's room per opcode");

template<int K> void Skip(eZ80& cpu, eTape& tape);
template<int... K> void SetSkips(eCompiled* compiled, std::integer_sequence<int, K...>)
{
	((compiled[K].skip = &Skip<K>), ...);
}

inline dword Word32(const byte* b)
{
	return dword(b[0]) | (dword(b[1]) << 8) | (dword(b[2]) << 16) | (dword(b[3]) << 24);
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

namespace xFastTape
{

eIndex::eIndex() : pair(nullptr)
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
	SetSkips(compiled, std::make_integer_sequence<int, int(PATTERN_COUNT)>());
}

const eIndex kIndex;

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
		// From the first byte on: a bit loop's pair is matched here with
		// no index look-up before it.
		for(int i = 0; i < p.length; ++i)
			if(p.bytes[i] != ANY && p.bytes[i] != cpu.Read(word(pc + i)))
				return false;
	}
	if(p.action == BIT_LOOP)
		return Matches(*kIndex.pair, cpu, cpu.Read16(word(pc + 1)));
	return (!p.jp_to_self || cpu.Read16(word(pc + 2)) == pc) && (!p.call_next || cpu.Read16(word(pc + 1)) == word(pc + 4));
}

}//namespace xFastTape

void eTape::FastTapeHook(eZ80* cpu, void* context)
{
	// Runs before every instruction: one read and one table look-up turn
	// away nearly all of them, the matching stays out of line.
	const eCompiled* const* candidate = kIndex.by_opcode[cpu->Read(cpu->pc)];
	if(*candidate)
		TrySkip(*cpu, *static_cast<eTape*>(context), candidate);
}
