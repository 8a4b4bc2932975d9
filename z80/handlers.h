// Handlers of the unprefixed instruction set, as templates over the register
// fields of the opcode. The pair template argument is HL for the plain table;
// the index tables instantiate the same shapes with IX or IY where the
// instruction's timing behind a prefix is simply 4 T-states later.
//
// A handler is entered after the opcode fetch (t = start + 4) and adds the
// rest of the instruction's T-states, making each write at its own moment.
#pragma once

#include "z80/alu.h"
#include "z80/registers.h"

namespace xZ80
{

inline void Nop(eZ80&) {}

// --- 8-bit loads -----------------------------------------------------------

template<int dst, int src> inline void LdRR(eZ80& c)
{
	if constexpr(dst != src)
		Reg<dst>(c) = Reg<src>(c);
}

template<int r> inline void LdRN(eZ80& c)
{
	Reg<r>(c) = c.Imm();
	c.t += 3;
}

template<int r> inline void LdRMem(eZ80& c)
{
	Reg<r>(c) = c.Read(c.hl);
	c.t += 3;
}

template<int r> inline void LdMemR(eZ80& c)
{
	c.t += 3;
	c.Write(c.hl, Reg<r>(c));
}

inline void LdMemN(eZ80& c)
{
	const byte n = c.Imm();
	c.t += 6;
	c.Write(c.hl, n);
}

// LD (BC),A / LD (DE),A: MEMPTR's high byte takes A.
template<int p> inline void LdPairA(eZ80& c)
{
	c.t += 3;
	c.Write(Pair<p>(c), c.a);
	c.memptr = word((c.a << 8) | (c.memptr & 0xFF));
}

template<int p> inline void LdAPair(eZ80& c)
{
	const word a = Pair<p>(c);
	c.a = c.Read(a);
	c.memptr = word(a + 1);
	c.t += 3;
}

inline void LdNnA(eZ80& c)
{
	const word nn = c.Imm16();
	c.t += 9;
	c.Write(nn, c.a);
	c.memptr = word((c.a << 8) | ((nn + 1) & 0xFF));
}

inline void LdANn(eZ80& c)
{
	const word nn = c.Imm16();
	c.a = c.Read(nn);
	c.memptr = word(nn + 1);
	c.t += 9;
}

// --- 16-bit loads, stack, exchanges ----------------------------------------

template<int p> inline void LdPairNn(eZ80& c)
{
	Pair<p>(c) = c.Imm16();
	c.t += 6;
}

inline void LdNnHl(eZ80& c)
{
	const word nn = c.Imm16();
	c.t += 9;
	c.Write(nn, c.l);
	c.t += 3;
	c.Write(word(nn + 1), c.h);
	c.memptr = word(nn + 1);
}

// The 20 T-state forms behind a prefix (ED 43, DD 22): both bytes are
// written right after the two fetches.
template<int p> inline void StoreNnPair(eZ80& c)
{
	const word nn = c.Imm16();
	c.Write16(nn, Pair<p>(c));
	c.memptr = word(nn + 1);
	c.t += 12;
}

template<int p> inline void LdPairMemNn(eZ80& c)
{
	const word nn = c.Imm16();
	Pair<p>(c) = c.Read16(nn);
	c.memptr = word(nn + 1);
	c.t += 12;
}

template<int p> inline void LdSpPair(eZ80& c)
{
	c.sp = Pair<p>(c);
	c.t += 2;
}

template<int p> inline void PushPair(eZ80& c)
{
	c.t += 7;
	c.Push(Pair<p>(c));
}

template<int p> inline void PopPair(eZ80& c)
{
	Pair<p>(c) = c.Pop();
	c.t += 6;
}

// EX (SP),HL: both stack writes right after the fetch, L first.
template<int p> inline void ExSpPair(eZ80& c)
{
	const word v = c.Read16(c.sp);
	c.Write16(c.sp, Pair<p>(c));
	Pair<p>(c) = v;
	c.memptr = v;
	c.t += 15;
}

inline void ExAfAf(eZ80& c)
{
	const word v = c.af;
	c.af = c.alt_af;
	c.alt_af = v;
}

inline void ExDeHl(eZ80& c)
{
	const word v = c.de;
	c.de = c.hl;
	c.hl = v;
}

inline void Exx(eZ80& c)
{
	word v = c.bc;
	c.bc = c.alt_bc;
	c.alt_bc = v;
	v = c.de;
	c.de = c.alt_de;
	c.alt_de = v;
	v = c.hl;
	c.hl = c.alt_hl;
	c.alt_hl = v;
}

// --- 8-bit arithmetic ------------------------------------------------------

template<int op, int r> inline void AluR(eZ80& c)
{
	Alu<op>(c, Reg<r>(c));
}

template<int op> inline void AluMem(eZ80& c)
{
	Alu<op>(c, c.Read(c.hl));
	c.t += 3;
}

template<int op> inline void AluN(eZ80& c)
{
	Alu<op>(c, c.Imm());
	c.t += 3;
}

template<int r> inline void IncR(eZ80& c)
{
	Reg<r>(c) = Inc(c, Reg<r>(c));
}

template<int r> inline void DecR(eZ80& c)
{
	Reg<r>(c) = Dec(c, Reg<r>(c));
}

inline void IncMem(eZ80& c)
{
	const byte v = Inc(c, c.Read(c.hl));
	c.t += 7;
	c.Write(c.hl, v);
}

inline void DecMem(eZ80& c)
{
	const byte v = Dec(c, c.Read(c.hl));
	c.t += 7;
	c.Write(c.hl, v);
}

// --- accumulator and flag operations ---------------------------------------

enum { KEEP_SZP = eZ80::SF | eZ80::ZF | eZ80::PF };

inline void Rlca(eZ80& c)
{
	c.f = byte((c.f & KEEP_SZP) | rlca_flags[c.a]);
	c.a = rol_table[c.a];
}

inline void Rrca(eZ80& c)
{
	c.f = byte((c.f & KEEP_SZP) | rrca_flags[c.a]);
	c.a = ror_table[c.a];
}

inline void Rla(eZ80& c)
{
	const int cy = Carry(c);
	c.f = byte((c.f & KEEP_SZP) | rlca_flags[c.a]);
	c.a = byte((c.a << 1) | cy);
}

inline void Rra(eZ80& c)
{
	const int cy = Carry(c);
	c.f = byte((c.f & KEEP_SZP) | rrca_flags[c.a]);
	c.a = byte((c.a >> 1) | (cy << 7));
}

inline void Daa(eZ80& c)
{
	const int f = c.f;
	const int select = (f & eZ80::CF) | (f & eZ80::NF) | ((f & eZ80::HF) ? 4 : 0);
	const word v = daa_table[c.a + 256 * select];
	c.af = v;
}

inline void Cpl(eZ80& c)
{
	c.a = byte(~c.a);
	c.f = byte((c.f & (KEEP_SZP | eZ80::CF)) | (c.a & F53) | eZ80::HF | eZ80::NF);
}

// SCF and CCF: bits 5 and 3 become old F OR A.
inline void Scf(eZ80& c)
{
	c.f = byte((c.f & ~(eZ80::HF | eZ80::NF)) | (c.a & F53) | eZ80::CF);
}

inline void Ccf(eZ80& c)
{
	const int f = c.f;
	c.f = byte(((f & ~(eZ80::HF | eZ80::NF)) | ((f & eZ80::CF) << 4) | (c.a & F53)) ^ eZ80::CF);
}

// --- 16-bit arithmetic -----------------------------------------------------

template<int dst, int src> inline void AddPair(eZ80& c)
{
	Add16(c, Pair<dst>(c), Pair<src>(c));
	c.t += 7;
}

template<int p> inline void IncPair(eZ80& c)
{
	++Pair<p>(c);
	c.t += 2;
}

template<int p> inline void DecPair(eZ80& c)
{
	--Pair<p>(c);
	c.t += 2;
}

// --- jumps, calls, returns -------------------------------------------------

inline void JumpRelative(eZ80& c)
{
	const int8_t e = int8_t(c.Imm());
	c.pc = word(c.pc + e);
	c.memptr = c.pc;
}

inline void Jr(eZ80& c)
{
	JumpRelative(c);
	c.t += 8;
}

// Not taken: the displacement is skipped unread.
template<int cc> inline void JrCc(eZ80& c)
{
	if(Condition<cc>(c))
	{
		JumpRelative(c);
		c.t += 8;
	}
	else
	{
		++c.pc;
		c.t += 3;
	}
}

inline void Djnz(eZ80& c)
{
	c.t += 4;
	if(--c.b)
	{
		JumpRelative(c);
		c.t += 5;
	}
	else
		++c.pc;
}

inline void Jp(eZ80& c)
{
	c.pc = c.memptr = c.Imm16();
	c.t += 6;
}

// The operand is read and latched whether or not the jump is taken.
template<int cc> inline void JpCc(eZ80& c)
{
	c.memptr = c.Imm16();
	if(Condition<cc>(c))
		c.pc = c.memptr;
	c.t += 6;
}

template<int p> inline void JpPair(eZ80& c)
{
	c.pc = Pair<p>(c);
}

// CALL and RST push right after the opcode fetch.
inline void CallTo(eZ80& c, word target)
{
	c.Push(c.pc);
	c.pc = target;
	c.t += 13;
}

inline void Call(eZ80& c)
{
	c.memptr = c.Imm16();
	CallTo(c, c.memptr);
}

template<int cc> inline void CallCc(eZ80& c)
{
	c.memptr = c.Imm16();
	if(Condition<cc>(c))
		CallTo(c, c.memptr);
	else
		c.t += 6;
}

template<int p> inline void Rst(eZ80& c)
{
	c.Push(c.pc);
	c.pc = c.memptr = word(p);
	c.t += 7;
}

inline void Ret(eZ80& c)
{
	c.pc = c.memptr = c.Pop();
	c.t += 6;
}

template<int cc> inline void RetCc(eZ80& c)
{
	if(Condition<cc>(c))
	{
		c.pc = c.memptr = c.Pop();
		c.t += 7;
	}
	else
		c.t += 1;
}

// --- ports and interrupt control -------------------------------------------

inline void OutNA(eZ80& c)
{
	const byte n = c.Imm();
	c.t += 7;
	c.Out(word((c.a << 8) | n), c.a);
	c.memptr = word((c.a << 8) | ((n + 1) & 0xFF));
}

inline void InAN(eZ80& c)
{
	const word port = word((c.a << 8) | c.Imm());
	c.t += 7;
	c.a = c.In(port);
	c.memptr = word(port + 1);
}

inline void Di(eZ80& c)
{
	c.iff1 = c.iff2 = 0;
}

inline void Ei(eZ80& c)
{
	c.iff1 = c.iff2 = 1;
	c.ei_tact = c.t;
}

inline void HaltOp(eZ80& c)
{
	c.Halt();
}

} // namespace xZ80
