// Fast loading: a CPU step hook that recognises the delay and edge-wait
// loops of tape loaders and runs all but their last pass in one go.
//
// Each skipped pass costs exactly the T-states the real loop would take and
// samples the tape at the moment that pass would read the port, so the
// loader sees the same edges as at normal speed. The hook changes only the
// loop counter register, A for the delay loops, and the T-state counter; the
// loop's final pass and everything it does to memory and flags runs on the CPU.
#include "tape/tape.h"

#include "z80/z80.h"

namespace
{

enum
{
	ANY = -1,            // a byte that is not compared
	PATTERN_MAX = 15,
	EAR_MASK_RRA = 0x20, // after RRA the EAR bit sits in bit 5
	EAR_MASK = 0x40,
};

enum eAction
{
	DELAY_A_16,          // DEC A; JR NZ,$-1: 16 T-states a pass
	DELAY_B_13,          // DJNZ $: 13 T-states a pass
	DELAY_A_14,          // DEC A; JP NZ,$: 14 T-states a pass
	EDGE_UP,             // INC B counts up to 0 while the EAR bit stays
	EDGE_DOWN,           // DEC B counts down to 0 while the EAR bit stays
};

struct ePattern
{
	int bytes[PATTERN_MAX];
	int length;
	eAction action;
	byte mask;
	int tacts;
	bool jp_to_self;     // the last two bytes are a jump target equal to PC
};

const ePattern kPatterns[] = {
	{ { 0x3D, 0x20, 0xFD, 0xA7 }, 4, DELAY_A_16, 0, 16, false },
	{ { 0x10, 0xFE }, 2, DELAY_B_13, 0, 13, false },
	{ { 0x3D, 0xC2, ANY, ANY }, 4, DELAY_A_14, 0, 14, true },
	// The ROM's edge loop: INC B; RET Z; LD A,n; IN A,(FE); RRA; RET NC; XOR C; AND 20h; JR Z
	{ { 0x04, 0xC8, 0x3E, ANY, 0xDB, 0xFE, 0x1F, 0xD0, 0xA9, 0xE6, 0x20, 0x28, 0xF3 }, 13, EDGE_UP, EAR_MASK_RRA, 59, false },
	{ { 0x04, 0xC8, 0x3E, ANY, 0xDB, 0xFE, 0xCB, 0x1F, 0xA9, 0xE6, 0x20, 0x28, 0xF3 }, 13, EDGE_UP, EAR_MASK_RRA, 58, false },
	{ { 0x04, 0xC8, 0x3E, ANY, 0xDB, 0xFE, 0x1F, 0x00, 0xA9, 0xE6, 0x20, 0x28, 0xF3 }, 13, EDGE_UP, EAR_MASK_RRA, 58, false },
	{ { 0x04, 0xC8, 0x3E, ANY, 0xDB, 0xFE, 0xA9, 0xE6, 0x40, 0xD8, 0x00, 0x28, 0xF3 }, 13, EDGE_UP, EAR_MASK, 59, false },
	{ { 0x04, 0xC8, 0x3E, ANY, 0xDB, 0xFE, 0x1F, 0xA9, 0xE6, 0x20, 0x28, 0xF4 }, 12, EDGE_UP, EAR_MASK_RRA, 54, false },
	{ { 0x04, 0x20, 0x03, ANY, ANY, ANY, 0xDB, ANY, 0x1F, 0xC8, 0xA9, 0xE6, 0x20, 0x28, 0xF1 }, 15, EDGE_UP, EAR_MASK_RRA, 59, false },
	{ { 0x3E, ANY, 0xDB, 0xFE, 0xA9, 0xE6, 0x40, 0x20, ANY, 0x05, 0x20, 0xF4 }, 12, EDGE_DOWN, EAR_MASK, 52, false },
};

bool Matches(const ePattern& p, const byte* code, word pc)
{
	for(int i = 0; i < p.length; ++i)
		if(p.bytes[i] != ANY && p.bytes[i] != code[i])
			return false;
	return !p.jp_to_self || word(code[2] | (code[3] << 8)) == pc;
}

// The opcodes a loop of the table can begin with: the hook runs before every
// instruction, and nearly all of them are turned away by their first byte.
struct eFirstOpcodes
{
	bool start[256];
	eFirstOpcodes()
	{
		for(bool& b : start)
			b = false;
		for(const ePattern& p : kPatterns)
		{
			if(p.bytes[0] == ANY)
				for(bool& b : start)
					b = true;
			else
				start[p.bytes[0]] = true;
		}
	}
};
const eFirstOpcodes kFirstOpcodes;

}//namespace

void eTape::FastTapeHook(eZ80* cpu, void* context)
{
	if(!kFirstOpcodes.start[cpu->memory.Read(cpu->pc)])
		return;
	eTape* tape = static_cast<eTape*>(context);
	byte code[PATTERN_MAX];
	for(int i = 0; i < PATTERN_MAX; ++i)
		code[i] = cpu->memory.Read(word(cpu->pc + i));
	for(const ePattern& p : kPatterns)
	{
		if(!Matches(p, code, cpu->pc))
			continue;
		switch(p.action)
		{
		case DELAY_A_16:
		case DELAY_A_14:
			cpu->t += p.tacts * ((cpu->a - 1) & 0xFF);
			cpu->a = 1;
			break;
		case DELAY_B_13:
			cpu->t += p.tacts * ((cpu->b - 1) & 0xFF);
			cpu->b = 1;
			break;
		case EDGE_UP:
			// Each pass samples the EAR line at its own start; the loop's
			// exit pass, edge found or counter run out, is left to the CPU.
			while(cpu->b != 0xFF)
			{
				if((tape->TapeBit(cpu->t) ^ cpu->c) & p.mask)
					break;
				cpu->b = byte(cpu->b + 1);
				cpu->t += p.tacts;
			}
			break;
		case EDGE_DOWN:
			while(cpu->b != 1)
			{
				if((tape->TapeBit(cpu->t) ^ cpu->c) & p.mask)
					break;
				cpu->b = byte(cpu->b - 1);
				cpu->t += p.tacts;
			}
			break;
		}
		return;
	}
}
