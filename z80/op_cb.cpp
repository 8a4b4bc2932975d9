// The CB instruction set: rotates and shifts, BIT, RES and SET on the eight
// register codes, (HL) included.
//
// Second byte: x = 7-6 selects the group (0 shift/rotate by y: RLC RRC RL RR
// SLA SRA SLL SRL; 1 BIT y; 2 RES y; 3 SET y), z = 2-0 the register.
// The (HL) forms read, then write back right after the two fetches (start + 8)
// and spend their last 7 T-states afterwards.
#include "z80/handlers.h"
#include "z80/op_tables.h"

namespace xZ80
{

namespace
{

template<int op, int r> void ShiftR(eZ80& c)
{
	Reg<r>(c) = Shift<op>(c, Reg<r>(c));
}

template<int op> void ShiftMem(eZ80& c)
{
	const byte v = Shift<op>(c, c.Read(c.hl));
	c.Write(c.hl, v);
	c.t += 7;
}

template<int n, int r> void BitR(eZ80& c)
{
	Bit<n>(c, Reg<r>(c), Reg<r>(c));
}

// Bits 5 and 3 leak from MEMPTR, the address latch of the last access.
template<int n> void BitMem(eZ80& c)
{
	Bit<n>(c, c.Read(c.hl), byte(c.memptr >> 8));
	c.t += 4;
}

template<int n, int r> void ResR(eZ80& c)
{
	Reg<r>(c) &= byte(~(1 << n));
}

template<int n> void ResMem(eZ80& c)
{
	c.Write(c.hl, byte(c.Read(c.hl) & ~(1 << n)));
	c.t += 7;
}

template<int n, int r> void SetR(eZ80& c)
{
	Reg<r>(c) |= byte(1 << n);
}

template<int n> void SetMem(eZ80& c)
{
	c.Write(c.hl, byte(c.Read(c.hl) | (1 << n)));
	c.t += 7;
}

} // namespace

void PrefixCb(eZ80& c)
{
	const byte op = c.Fetch();
	c.cb_ops[op](c);
}

const eZ80::eOp cb_table[256] = {
	// 00
	ShiftR<S_RLC, R_B>,
	ShiftR<S_RLC, R_C>,
	ShiftR<S_RLC, R_D>,
	ShiftR<S_RLC, R_E>,
	ShiftR<S_RLC, R_H>,
	ShiftR<S_RLC, R_L>,
	ShiftMem<S_RLC>,
	ShiftR<S_RLC, R_A>,
	// 08
	ShiftR<S_RRC, R_B>,
	ShiftR<S_RRC, R_C>,
	ShiftR<S_RRC, R_D>,
	ShiftR<S_RRC, R_E>,
	ShiftR<S_RRC, R_H>,
	ShiftR<S_RRC, R_L>,
	ShiftMem<S_RRC>,
	ShiftR<S_RRC, R_A>,
	// 10
	ShiftR<S_RL, R_B>,
	ShiftR<S_RL, R_C>,
	ShiftR<S_RL, R_D>,
	ShiftR<S_RL, R_E>,
	ShiftR<S_RL, R_H>,
	ShiftR<S_RL, R_L>,
	ShiftMem<S_RL>,
	ShiftR<S_RL, R_A>,
	// 18
	ShiftR<S_RR, R_B>,
	ShiftR<S_RR, R_C>,
	ShiftR<S_RR, R_D>,
	ShiftR<S_RR, R_E>,
	ShiftR<S_RR, R_H>,
	ShiftR<S_RR, R_L>,
	ShiftMem<S_RR>,
	ShiftR<S_RR, R_A>,
	// 20
	ShiftR<S_SLA, R_B>,
	ShiftR<S_SLA, R_C>,
	ShiftR<S_SLA, R_D>,
	ShiftR<S_SLA, R_E>,
	ShiftR<S_SLA, R_H>,
	ShiftR<S_SLA, R_L>,
	ShiftMem<S_SLA>,
	ShiftR<S_SLA, R_A>,
	// 28
	ShiftR<S_SRA, R_B>,
	ShiftR<S_SRA, R_C>,
	ShiftR<S_SRA, R_D>,
	ShiftR<S_SRA, R_E>,
	ShiftR<S_SRA, R_H>,
	ShiftR<S_SRA, R_L>,
	ShiftMem<S_SRA>,
	ShiftR<S_SRA, R_A>,
	// 30
	ShiftR<S_SLL, R_B>,
	ShiftR<S_SLL, R_C>,
	ShiftR<S_SLL, R_D>,
	ShiftR<S_SLL, R_E>,
	ShiftR<S_SLL, R_H>,
	ShiftR<S_SLL, R_L>,
	ShiftMem<S_SLL>,
	ShiftR<S_SLL, R_A>,
	// 38
	ShiftR<S_SRL, R_B>,
	ShiftR<S_SRL, R_C>,
	ShiftR<S_SRL, R_D>,
	ShiftR<S_SRL, R_E>,
	ShiftR<S_SRL, R_H>,
	ShiftR<S_SRL, R_L>,
	ShiftMem<S_SRL>,
	ShiftR<S_SRL, R_A>,
	// 40
	BitR<0, R_B>,
	BitR<0, R_C>,
	BitR<0, R_D>,
	BitR<0, R_E>,
	BitR<0, R_H>,
	BitR<0, R_L>,
	BitMem<0>,
	BitR<0, R_A>,
	// 48
	BitR<1, R_B>,
	BitR<1, R_C>,
	BitR<1, R_D>,
	BitR<1, R_E>,
	BitR<1, R_H>,
	BitR<1, R_L>,
	BitMem<1>,
	BitR<1, R_A>,
	// 50
	BitR<2, R_B>,
	BitR<2, R_C>,
	BitR<2, R_D>,
	BitR<2, R_E>,
	BitR<2, R_H>,
	BitR<2, R_L>,
	BitMem<2>,
	BitR<2, R_A>,
	// 58
	BitR<3, R_B>,
	BitR<3, R_C>,
	BitR<3, R_D>,
	BitR<3, R_E>,
	BitR<3, R_H>,
	BitR<3, R_L>,
	BitMem<3>,
	BitR<3, R_A>,
	// 60
	BitR<4, R_B>,
	BitR<4, R_C>,
	BitR<4, R_D>,
	BitR<4, R_E>,
	BitR<4, R_H>,
	BitR<4, R_L>,
	BitMem<4>,
	BitR<4, R_A>,
	// 68
	BitR<5, R_B>,
	BitR<5, R_C>,
	BitR<5, R_D>,
	BitR<5, R_E>,
	BitR<5, R_H>,
	BitR<5, R_L>,
	BitMem<5>,
	BitR<5, R_A>,
	// 70
	BitR<6, R_B>,
	BitR<6, R_C>,
	BitR<6, R_D>,
	BitR<6, R_E>,
	BitR<6, R_H>,
	BitR<6, R_L>,
	BitMem<6>,
	BitR<6, R_A>,
	// 78
	BitR<7, R_B>,
	BitR<7, R_C>,
	BitR<7, R_D>,
	BitR<7, R_E>,
	BitR<7, R_H>,
	BitR<7, R_L>,
	BitMem<7>,
	BitR<7, R_A>,
	// 80
	ResR<0, R_B>,
	ResR<0, R_C>,
	ResR<0, R_D>,
	ResR<0, R_E>,
	ResR<0, R_H>,
	ResR<0, R_L>,
	ResMem<0>,
	ResR<0, R_A>,
	// 88
	ResR<1, R_B>,
	ResR<1, R_C>,
	ResR<1, R_D>,
	ResR<1, R_E>,
	ResR<1, R_H>,
	ResR<1, R_L>,
	ResMem<1>,
	ResR<1, R_A>,
	// 90
	ResR<2, R_B>,
	ResR<2, R_C>,
	ResR<2, R_D>,
	ResR<2, R_E>,
	ResR<2, R_H>,
	ResR<2, R_L>,
	ResMem<2>,
	ResR<2, R_A>,
	// 98
	ResR<3, R_B>,
	ResR<3, R_C>,
	ResR<3, R_D>,
	ResR<3, R_E>,
	ResR<3, R_H>,
	ResR<3, R_L>,
	ResMem<3>,
	ResR<3, R_A>,
	// A0
	ResR<4, R_B>,
	ResR<4, R_C>,
	ResR<4, R_D>,
	ResR<4, R_E>,
	ResR<4, R_H>,
	ResR<4, R_L>,
	ResMem<4>,
	ResR<4, R_A>,
	// A8
	ResR<5, R_B>,
	ResR<5, R_C>,
	ResR<5, R_D>,
	ResR<5, R_E>,
	ResR<5, R_H>,
	ResR<5, R_L>,
	ResMem<5>,
	ResR<5, R_A>,
	// B0
	ResR<6, R_B>,
	ResR<6, R_C>,
	ResR<6, R_D>,
	ResR<6, R_E>,
	ResR<6, R_H>,
	ResR<6, R_L>,
	ResMem<6>,
	ResR<6, R_A>,
	// B8
	ResR<7, R_B>,
	ResR<7, R_C>,
	ResR<7, R_D>,
	ResR<7, R_E>,
	ResR<7, R_H>,
	ResR<7, R_L>,
	ResMem<7>,
	ResR<7, R_A>,
	// C0
	SetR<0, R_B>,
	SetR<0, R_C>,
	SetR<0, R_D>,
	SetR<0, R_E>,
	SetR<0, R_H>,
	SetR<0, R_L>,
	SetMem<0>,
	SetR<0, R_A>,
	// C8
	SetR<1, R_B>,
	SetR<1, R_C>,
	SetR<1, R_D>,
	SetR<1, R_E>,
	SetR<1, R_H>,
	SetR<1, R_L>,
	SetMem<1>,
	SetR<1, R_A>,
	// D0
	SetR<2, R_B>,
	SetR<2, R_C>,
	SetR<2, R_D>,
	SetR<2, R_E>,
	SetR<2, R_H>,
	SetR<2, R_L>,
	SetMem<2>,
	SetR<2, R_A>,
	// D8
	SetR<3, R_B>,
	SetR<3, R_C>,
	SetR<3, R_D>,
	SetR<3, R_E>,
	SetR<3, R_H>,
	SetR<3, R_L>,
	SetMem<3>,
	SetR<3, R_A>,
	// E0
	SetR<4, R_B>,
	SetR<4, R_C>,
	SetR<4, R_D>,
	SetR<4, R_E>,
	SetR<4, R_H>,
	SetR<4, R_L>,
	SetMem<4>,
	SetR<4, R_A>,
	// E8
	SetR<5, R_B>,
	SetR<5, R_C>,
	SetR<5, R_D>,
	SetR<5, R_E>,
	SetR<5, R_H>,
	SetR<5, R_L>,
	SetMem<5>,
	SetR<5, R_A>,
	// F0
	SetR<6, R_B>,
	SetR<6, R_C>,
	SetR<6, R_D>,
	SetR<6, R_E>,
	SetR<6, R_H>,
	SetR<6, R_L>,
	SetMem<6>,
	SetR<6, R_A>,
	// F8
	SetR<7, R_B>,
	SetR<7, R_C>,
	SetR<7, R_D>,
	SetR<7, R_E>,
	SetR<7, R_H>,
	SetR<7, R_L>,
	SetMem<7>,
	SetR<7, R_A>,
};

} // namespace xZ80
