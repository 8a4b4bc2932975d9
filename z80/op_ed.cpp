// The ED instruction set: port I/O through C, 16-bit arithmetic with carry,
// 16-bit loads through memory, interrupt control, I and R, RRD/RLD and the
// block instructions. Every other second byte is an 8 T-state no-operation.
//
// Second byte 40-7F: z = 2-0 selects IN r,(C) / OUT (C),r / SBC, ADC HL,rr /
// LD (nn),rr, LD rr,(nn) / NEG / RETN / IM / the I, R and RRD, RLD group.
// Second byte A0-BB with z < 4: LDI CPI INI OUTI (y = 4), the D forms (5),
// the repeating I forms (6) and the repeating D forms (7).
#include "z80/handlers.h"
#include "z80/op_tables.h"

namespace xZ80
{

namespace
{

enum { REPEAT_TACTS = 5 };

template<int r> void InRC(eZ80& c)
{
	c.t += 4;
	const word port = c.bc;
	const byte v = c.In(port);
	Reg<r>(c) = v;
	c.f = byte(log_flags[v] | Carry(c));
	c.memptr = word(port + 1);
}

// IN (C), ED 70: only the flags see the value.
void InC(eZ80& c)
{
	c.t += 4;
	const byte v = c.In(c.bc);
	c.f = byte(log_flags[v] | Carry(c));
	c.memptr = word(c.bc + 1);
}

template<int r> void OutCR(eZ80& c)
{
	c.t += 4;
	c.Out(c.bc, Reg<r>(c));
	c.memptr = word(c.bc + 1);
}

void OutC0(eZ80& c)
{
	c.t += 4;
	c.Out(c.bc, 0);
	c.memptr = word(c.bc + 1);
}

template<int p> void SbcHl(eZ80& c)
{
	Sbc16(c, Pair<p>(c));
	c.t += 7;
}

template<int p> void AdcHl(eZ80& c)
{
	Adc16(c, Pair<p>(c));
	c.t += 7;
}

void Neg(eZ80& c)
{
	c.f = sbc_flags[c.a]; // the flags of 0 - A
	c.a = byte(-c.a);
}

// RETN, RETI and their mirrors: no acknowledge reaches any device.
void Retn(eZ80& c)
{
	c.iff1 = c.iff2;
	c.pc = c.memptr = c.Pop();
	c.t += 6;
}

template<int mode> void Im(eZ80& c)
{
	c.im = mode;
}

void LdIA(eZ80& c)
{
	c.i = c.a;
	c.t += 1;
}

void LdRA(eZ80& c)
{
	c.r_low = c.a;
	c.r_hi = byte(c.a & 0x80);
	c.t += 1;
}

// The frame's interrupt arrives within the last 10 T-states: P/V then reads
// as if IFF2 were already clear.
bool InterruptImminent(const eZ80& c)
{
	return c.t + 10 >= c.frame_tacts;
}

void LdAI(eZ80& c)
{
	c.a = c.i;
	c.f = byte((log_flags[c.a] | Carry(c)) & ~eZ80::PF);
	if(c.iff2 && !InterruptImminent(c))
		c.f |= eZ80::PF;
	c.t += 1;
}

void LdAR(eZ80& c)
{
	c.a = c.R();
	c.f = byte((log_flags[c.a] | Carry(c)) & ~eZ80::PF);
	if(c.iff2 && (!InterruptImminent(c) || c.t == c.ei_tact + 8))
		c.f |= eZ80::PF;
	c.t += 1;
}

void Rrd(eZ80& c)
{
	const byte v = c.Read(c.hl);
	c.Write(c.hl, byte((c.a << 4) | (v >> 4)));
	c.a = byte((c.a & 0xF0) | (v & 0x0F));
	c.f = byte(log_flags[c.a] | Carry(c));
	c.memptr = word(c.hl + 1);
	c.t += 10;
}

void Rld(eZ80& c)
{
	const byte v = c.Read(c.hl);
	c.Write(c.hl, byte((v << 4) | (c.a & 0x0F)));
	c.a = byte((c.a & 0xF0) | (v >> 4));
	c.f = byte(log_flags[c.a] | Carry(c));
	c.memptr = word(c.hl + 1);
	c.t += 10;
}

// A repeating block instruction that goes on runs again as a whole new
// instruction: PC back on its ED byte.
inline void Repeat(eZ80& c)
{
	c.t += REPEAT_TACTS;
	c.pc -= 2;
}

// LDI, LDD, LDIR, LDDR: bits 5 and 3 from the byte moved plus A.
template<int step, bool repeat> void BlockLd(eZ80& c)
{
	const byte v = c.Read(c.hl);
	c.hl = word(c.hl + step);
	c.t += 8;
	c.Write(c.de, v);
	c.de = word(c.de + step);
	--c.bc;
	const int k = v + c.a;
	c.f = byte((c.f & (eZ80::SF | eZ80::ZF | eZ80::CF)) | (k & eZ80::F3) | ((k << 4) & eZ80::F5) |
			   (c.bc ? eZ80::PF : 0));
	if(repeat && c.bc)
	{
		Repeat(c);
		if(step > 0)
			c.memptr = word(c.pc + 1);
	}
}

template<int step, bool repeat> void BlockCp(eZ80& c)
{
	c.memptr = word(c.memptr + step);
	const byte v = c.Read(c.hl);
	c.hl = word(c.hl + step);
	c.t += 8;
	c.f = byte(cpi_flags[c.a * 256 + v] | Carry(c));
	if(--c.bc)
	{
		c.f |= eZ80::PF;
		if(repeat && !(c.f & eZ80::ZF))
		{
			Repeat(c);
			c.memptr = word(c.pc + 1);
		}
	}
}

// INI family: the port is formed with B before its decrement.
template<int step, bool repeat> void BlockIn(eZ80& c)
{
	c.memptr = word(c.bc + step);
	c.t += 8;
	const byte v = c.In(c.bc);
	c.Write(c.hl, v);
	c.hl = word(c.hl + step);
	c.f = byte(dec_flags[c.b] | Carry(c));
	--c.b;
	if(repeat)
	{
		if(c.b)
		{
			c.f |= eZ80::PF;
			Repeat(c);
		}
		else
			c.f &= byte(~eZ80::PF);
	}
}

// OUTI family: the port is formed with B after its decrement; the carry tells
// that L has just crossed a 256-byte boundary.
template<int step, bool repeat> void BlockOut(eZ80& c)
{
	c.f = byte(dec_flags[c.b] | Carry(c));
	--c.b;
	c.t += 8;
	const byte v = c.Read(c.hl);
	c.hl = word(c.hl + step);
	c.Out(c.bc, v);
	if(repeat)
	{
		if(c.b)
		{
			c.f |= eZ80::PF;
			Repeat(c);
		}
		else
			c.f &= byte(~eZ80::PF);
	}
	const byte boundary = step > 0 ? 0x00 : 0xFF;
	c.f = byte((c.f & ~eZ80::CF) | (c.l == boundary ? eZ80::CF : 0));
	c.memptr = word(c.bc + step);
}

// The undefined second bytes: nothing but the two fetches.
void UndefinedEd(eZ80&) {}

} // namespace

void PrefixEd(eZ80& c)
{
	const byte op = c.Fetch();
	c.ed_ops[op](c);
}

// A row is the second byte's bits 7-3, a column its bits 2-0 (z).
const eZ80::eOp ed_table[256] = {
	//       +0                  +1                  +2                  +3                   +4           +5           +6           +7
	/* 00 */ UndefinedEd,        UndefinedEd,        UndefinedEd,        UndefinedEd,         UndefinedEd, UndefinedEd, UndefinedEd, UndefinedEd,
	/* 08 */ UndefinedEd,        UndefinedEd,        UndefinedEd,        UndefinedEd,         UndefinedEd, UndefinedEd, UndefinedEd, UndefinedEd,
	/* 10 */ UndefinedEd,        UndefinedEd,        UndefinedEd,        UndefinedEd,         UndefinedEd, UndefinedEd, UndefinedEd, UndefinedEd,
	/* 18 */ UndefinedEd,        UndefinedEd,        UndefinedEd,        UndefinedEd,         UndefinedEd, UndefinedEd, UndefinedEd, UndefinedEd,
	/* 20 */ UndefinedEd,        UndefinedEd,        UndefinedEd,        UndefinedEd,         UndefinedEd, UndefinedEd, UndefinedEd, UndefinedEd,
	/* 28 */ UndefinedEd,        UndefinedEd,        UndefinedEd,        UndefinedEd,         UndefinedEd, UndefinedEd, UndefinedEd, UndefinedEd,
	/* 30 */ UndefinedEd,        UndefinedEd,        UndefinedEd,        UndefinedEd,         UndefinedEd, UndefinedEd, UndefinedEd, UndefinedEd,
	/* 38 */ UndefinedEd,        UndefinedEd,        UndefinedEd,        UndefinedEd,         UndefinedEd, UndefinedEd, UndefinedEd, UndefinedEd,
	/* 40 */ InRC<R_B>,          OutCR<R_B>,         SbcHl<P_BC>,        StoreNnPair<P_BC>,   Neg,         Retn,        Im<0>,       LdIA,
	/* 48 */ InRC<R_C>,          OutCR<R_C>,         AdcHl<P_BC>,        LdPairMemNn<P_BC>,   Neg,         Retn,        Im<1>,       LdRA,
	/* 50 */ InRC<R_D>,          OutCR<R_D>,         SbcHl<P_DE>,        StoreNnPair<P_DE>,   Neg,         Retn,        Im<1>,       LdAI,
	/* 58 */ InRC<R_E>,          OutCR<R_E>,         AdcHl<P_DE>,        LdPairMemNn<P_DE>,   Neg,         Retn,        Im<2>,       LdAR,
	/* 60 */ InRC<R_H>,          OutCR<R_H>,         SbcHl<P_HL>,        LdNnHl,              Neg,         Retn,        Im<0>,       Rrd,
	/* 68 */ InRC<R_L>,          OutCR<R_L>,         AdcHl<P_HL>,        LdPairMemNn<P_HL>,   Neg,         Retn,        Im<1>,       Rld,
	/* 70 */ InC,                OutC0,              SbcHl<P_SP>,        StoreNnPair<P_SP>,   Neg,         Retn,        Im<1>,       UndefinedEd,
	/* 78 */ InRC<R_A>,          OutCR<R_A>,         AdcHl<P_SP>,        LdPairMemNn<P_SP>,   Neg,         Retn,        Im<2>,       UndefinedEd,
	/* 80 */ UndefinedEd,        UndefinedEd,        UndefinedEd,        UndefinedEd,         UndefinedEd, UndefinedEd, UndefinedEd, UndefinedEd,
	/* 88 */ UndefinedEd,        UndefinedEd,        UndefinedEd,        UndefinedEd,         UndefinedEd, UndefinedEd, UndefinedEd, UndefinedEd,
	/* 90 */ UndefinedEd,        UndefinedEd,        UndefinedEd,        UndefinedEd,         UndefinedEd, UndefinedEd, UndefinedEd, UndefinedEd,
	/* 98 */ UndefinedEd,        UndefinedEd,        UndefinedEd,        UndefinedEd,         UndefinedEd, UndefinedEd, UndefinedEd, UndefinedEd,
	/* A0 */ BlockLd<1, false>,  BlockCp<1, false>,  BlockIn<1, false>,  BlockOut<1, false>,  UndefinedEd, UndefinedEd, UndefinedEd, UndefinedEd,
	/* A8 */ BlockLd<-1, false>, BlockCp<-1, false>, BlockIn<-1, false>, BlockOut<-1, false>, UndefinedEd, UndefinedEd, UndefinedEd, UndefinedEd,
	/* B0 */ BlockLd<1, true>,   BlockCp<1, true>,   BlockIn<1, true>,   BlockOut<1, true>,   UndefinedEd, UndefinedEd, UndefinedEd, UndefinedEd,
	/* B8 */ BlockLd<-1, true>,  BlockCp<-1, true>,  BlockIn<-1, true>,  BlockOut<-1, true>,  UndefinedEd, UndefinedEd, UndefinedEd, UndefinedEd,
	/* C0 */ UndefinedEd,        UndefinedEd,        UndefinedEd,        UndefinedEd,         UndefinedEd, UndefinedEd, UndefinedEd, UndefinedEd,
	/* C8 */ UndefinedEd,        UndefinedEd,        UndefinedEd,        UndefinedEd,         UndefinedEd, UndefinedEd, UndefinedEd, UndefinedEd,
	/* D0 */ UndefinedEd,        UndefinedEd,        UndefinedEd,        UndefinedEd,         UndefinedEd, UndefinedEd, UndefinedEd, UndefinedEd,
	/* D8 */ UndefinedEd,        UndefinedEd,        UndefinedEd,        UndefinedEd,         UndefinedEd, UndefinedEd, UndefinedEd, UndefinedEd,
	/* E0 */ UndefinedEd,        UndefinedEd,        UndefinedEd,        UndefinedEd,         UndefinedEd, UndefinedEd, UndefinedEd, UndefinedEd,
	/* E8 */ UndefinedEd,        UndefinedEd,        UndefinedEd,        UndefinedEd,         UndefinedEd, UndefinedEd, UndefinedEd, UndefinedEd,
	/* F0 */ UndefinedEd,        UndefinedEd,        UndefinedEd,        UndefinedEd,         UndefinedEd, UndefinedEd, UndefinedEd, UndefinedEd,
	/* F8 */ UndefinedEd,        UndefinedEd,        UndefinedEd,        UndefinedEd,         UndefinedEd, UndefinedEd, UndefinedEd, UndefinedEd,
};

} // namespace xZ80
