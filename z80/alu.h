// The Z80 ALU: 8-bit arithmetic and logic, increments, rotates and shifts,
// bit tests and 16-bit arithmetic, shared by every instruction table.
#pragma once

#include "z80/flags.h"
#include "z80/z80.h"

namespace xZ80
{

enum { F53 = eZ80::F5 | eZ80::F3 };

inline int Carry(const eZ80& c) { return c.f & eZ80::CF; }

// alu codes (bits 5-3 of the opcode): ADD, ADC, SUB, SBC, AND, XOR, OR, CP.
enum eAluOp { A_ADD = 0, A_ADC, A_SUB, A_SBC, A_AND, A_XOR, A_OR, A_CP };

template<int op> inline void Alu(eZ80& c, byte v)
{
	const int a = c.a;
	if constexpr(op == A_ADD)
	{
		c.f = adc_flags[a * 256 + v];
		c.a = byte(a + v);
	}
	else if constexpr(op == A_ADC)
	{
		const int cy = Carry(c);
		c.f = adc_flags[cy * CARRY_PLANE + a * 256 + v];
		c.a = byte(a + v + cy);
	}
	else if constexpr(op == A_SUB)
	{
		c.f = sbc_flags[a * 256 + v];
		c.a = byte(a - v);
	}
	else if constexpr(op == A_SBC)
	{
		const int cy = Carry(c);
		c.f = sbc_flags[cy * CARRY_PLANE + a * 256 + v];
		c.a = byte(a - v - cy);
	}
	else if constexpr(op == A_AND)
	{
		c.a = byte(a & v);
		c.f = byte(log_flags[c.a] | eZ80::HF);
	}
	else if constexpr(op == A_XOR)
	{
		c.a = byte(a ^ v);
		c.f = log_flags[c.a];
	}
	else if constexpr(op == A_OR)
	{
		c.a = byte(a | v);
		c.f = log_flags[c.a];
	}
	else
		c.f = cp_flags[a * 256 + v]; // bits 5 and 3 from the operand
}

inline byte Inc(eZ80& c, byte v)
{
	c.f = byte(inc_flags[v] | Carry(c));
	return byte(v + 1);
}

inline byte Dec(eZ80& c, byte v)
{
	c.f = byte(dec_flags[v] | Carry(c));
	return byte(v - 1);
}

// CB-group rotate and shift codes (bits 5-3): RLC, RRC, RL, RR, SLA, SRA, SLL, SRL.
enum eShiftOp { S_RLC = 0, S_RRC, S_RL, S_RR, S_SLA, S_SRA, S_SLL, S_SRL };

template<int op> inline byte Shift(eZ80& c, byte v)
{
	if constexpr(op == S_RLC)
	{
		c.f = rlc_flags[v];
		return rol_table[v];
	}
	else if constexpr(op == S_RRC)
	{
		c.f = rrc_flags[v];
		return ror_table[v];
	}
	else if constexpr(op == S_RL)
	{
		const int cy = Carry(c);
		c.f = cy ? rl1_flags[v] : rl0_flags[v];
		return byte((v << 1) | cy);
	}
	else if constexpr(op == S_RR)
	{
		const int cy = Carry(c);
		c.f = cy ? rr1_flags[v] : rr0_flags[v];
		return byte((v >> 1) | (cy << 7));
	}
	else if constexpr(op == S_SLA)
	{
		c.f = rl0_flags[v];
		return byte(v << 1);
	}
	else if constexpr(op == S_SRA)
	{
		c.f = sra_flags[v];
		return byte((v >> 1) | (v & 0x80));
	}
	else if constexpr(op == S_SLL)
	{
		c.f = rl1_flags[v];
		return byte((v << 1) | 1);
	}
	else
	{
		c.f = rr0_flags[v];
		return byte(v >> 1);
	}
}

// BIT n: Z and P/V from the tested bit, S only for bit 7, H set, carry kept;
// bits 5 and 3 from xy (the register, MEMPTR's high byte or the address's).
template<int n> inline void Bit(eZ80& c, byte v, byte xy)
{
	c.f = byte((log_flags[v & (1 << n)] & ~F53) | eZ80::HF | Carry(c) | (xy & F53));
}

// ADD HL/IX/IY,rr: S, Z and P/V kept, H from bit 11, bits 5 and 3 from the high byte.
inline void Add16(eZ80& c, word& x, word y)
{
	const dword sum = dword(x) + y;
	c.memptr = word(x + 1);
	c.f = byte((c.f & (eZ80::SF | eZ80::ZF | eZ80::PF)) | ((((x & 0x0FFF) + (y & 0x0FFF)) >> 8) & eZ80::HF) |
			   ((sum >> 8) & F53) | (sum >> 16));
	x = word(sum);
}

inline void Adc16(eZ80& c, word y)
{
	const dword x = c.hl;
	const dword cy = dword(Carry(c));
	const dword sum = x + y + cy;
	const word result = word(sum);
	c.memptr = word(x + 1);
	c.f = byte(((result >> 8) & (eZ80::SF | F53)) | (result ? 0 : eZ80::ZF) |
			   ((((x & 0x0FFF) + (y & 0x0FFF) + cy) >> 8) & eZ80::HF) |
			   (((~(x ^ y) & (x ^ result)) & 0x8000) ? eZ80::PF : 0) | (sum >> 16));
	c.hl = result;
}

inline void Sbc16(eZ80& c, word y)
{
	const int x = c.hl;
	const int cy = Carry(c);
	const int diff = x - y - cy;
	const word result = word(diff);
	c.memptr = word(x + 1);
	c.f = byte(((result >> 8) & (eZ80::SF | F53)) | (result ? 0 : eZ80::ZF) |
			   ((x & 0x0FFF) - (y & 0x0FFF) - cy < 0 ? eZ80::HF : 0) |
			   ((((x ^ y) & (x ^ result)) & 0x8000) ? eZ80::PF : 0) | eZ80::NF | (diff < 0 ? eZ80::CF : 0));
	c.hl = result;
}

} // namespace xZ80
