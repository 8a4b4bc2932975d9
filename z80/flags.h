// Flag tables of the Z80 ALU, indexed by the operands of each operation.
//
// Built once by static initialisation before the first instruction runs and
// read-only afterwards. An 8-bit flag result is always one table read; the
// 16-bit arithmetic computes its flags directly.
#pragma once

#include "core/device.h"

namespace xZ80
{

enum
{
	CARRY_PLANE = 0x10000, // offset of the carry-in = 1 half of adc_flags / sbc_flags
	DAA_ENTRIES = 2048,
};

// Rotates and shifts of the CB group, by the old value.
extern byte rlc_flags[256];
extern byte rrc_flags[256];
extern byte rl0_flags[256];   // RL with carry 0 in, SLA
extern byte rl1_flags[256];   // RL with carry 1 in, SLL
extern byte rr0_flags[256];   // RR with carry 0 in, SRL
extern byte rr1_flags[256];   // RR with carry 1 in
extern byte sra_flags[256];
extern byte inc_flags[256];   // by the value before the increment
extern byte dec_flags[256];   // by the value before the decrement
// F in the low byte, A in the high byte; A + 256 * (C + 2 * N + 4 * H).
extern word daa_table[DAA_ENTRIES];

// cy * 0x10000 + a * 256 + b
extern byte adc_flags[2 * 256 * 256];
extern byte sbc_flags[2 * 256 * 256];
// a * 256 + b
extern byte cp_flags[256 * 256];
extern byte cpi_flags[256 * 256];
extern byte log_flags[256];   // S, Z, 5, 3, parity; H = N = C = 0
extern byte rlca_flags[256];  // bits 5, 3 and carry of RLCA / RLA
extern byte rrca_flags[256];  // bits 5, 3 and carry of RRCA / RRA
extern byte rol_table[256];
extern byte ror_table[256];

} // namespace xZ80
