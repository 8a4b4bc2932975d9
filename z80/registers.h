// Compile-time selection of the registers named by an opcode's bit fields,
// so that every register variant of an instruction is its own handler with
// no decoding at run time.
#pragma once

#include "z80/z80.h"

namespace xZ80
{

// 8-bit register codes: 0-7 as in the encoding (6 is the memory operand and
// names no register), then the index register halves.
enum eReg8
{
	R_B = 0, R_C, R_D, R_E, R_H, R_L, R_MEM, R_A,
	R_XH, R_XL, R_YH, R_YL
};

template<int r> inline byte& Reg(eZ80& c)
{
	static_assert(r != R_MEM, "code 6 is the memory operand");
	if constexpr(r == R_B) return c.b;
	else if constexpr(r == R_C) return c.c;
	else if constexpr(r == R_D) return c.d;
	else if constexpr(r == R_E) return c.e;
	else if constexpr(r == R_H) return c.h;
	else if constexpr(r == R_L) return c.l;
	else if constexpr(r == R_A) return c.a;
	else if constexpr(r == R_XH) return c.xh;
	else if constexpr(r == R_XL) return c.xl;
	else if constexpr(r == R_YH) return c.yh;
	else return c.yl;
}

// 16-bit pair codes: 0-3 as in the encoding (rr), then AF and the index registers.
enum eReg16
{
	P_BC = 0, P_DE, P_HL, P_SP,
	P_AF, P_IX, P_IY
};

template<int p> inline word& Pair(eZ80& c)
{
	if constexpr(p == P_BC) return c.bc;
	else if constexpr(p == P_DE) return c.de;
	else if constexpr(p == P_HL) return c.hl;
	else if constexpr(p == P_SP) return c.sp;
	else if constexpr(p == P_AF) return c.af;
	else if constexpr(p == P_IX) return c.ix;
	else return c.iy;
}

// The halves that stand for H and L behind a prefix.
template<int p> constexpr int HighOf() { return p == P_IX ? R_XH : p == P_IY ? R_YH : R_H; }
template<int p> constexpr int LowOf() { return p == P_IX ? R_XL : p == P_IY ? R_YL : R_L; }

// Condition codes (cc): NZ, Z, NC, C, PO, PE, P, M.
template<int cc> inline bool Condition(const eZ80& c)
{
	constexpr int mask = cc < 2 ? eZ80::ZF : cc < 4 ? eZ80::CF : cc < 6 ? eZ80::PF : eZ80::SF;
	constexpr bool set = cc & 1;
	return bool(c.f & mask) == set;
}

} // namespace xZ80
