// The unprefixed instruction set: one handler per opcode, register
// variants included.
//
// Opcode bits: x = 7-6, y = 5-3, z = 2-0, p = 5-4, q = 3.
//   x = 0  loads, 16-bit arithmetic, INC/DEC, rotates of A, relative jumps
//   x = 1  LD r,r' (76 is HALT)
//   x = 2  ALU A,r: ADD ADC SUB SBC AND XOR OR CP by y
//   x = 3  RET/JP/CALL cc, POP/PUSH, ALU A,n, RST, prefixes CB DD ED FD
#pragma once

#include "z80/handlers.h"
#include "z80/op_tables.h"

#include <array>

namespace xZ80
{

// A row is an opcode's bits 7-3, a column its bits 2-0 (z). The index tables
// start from this one.
inline constexpr std::array<eZ80::eOp, 256> unprefixed_ops = {{
	//       +0                +1                   +2                 +3                +4                +5                +6             +7
	/* 00 */ Nop,              LdPairNn<P_BC>,      LdPairA<P_BC>,     IncPair<P_BC>,    IncR<R_B>,        DecR<R_B>,        LdRN<R_B>,     Rlca,
	/* 08 */ ExAfAf,           AddPair<P_HL, P_BC>, LdAPair<P_BC>,     DecPair<P_BC>,    IncR<R_C>,        DecR<R_C>,        LdRN<R_C>,     Rrca,
	/* 10 */ Djnz,             LdPairNn<P_DE>,      LdPairA<P_DE>,     IncPair<P_DE>,    IncR<R_D>,        DecR<R_D>,        LdRN<R_D>,     Rla,
	/* 18 */ Jr,               AddPair<P_HL, P_DE>, LdAPair<P_DE>,     DecPair<P_DE>,    IncR<R_E>,        DecR<R_E>,        LdRN<R_E>,     Rra,
	/* 20 */ JrCc<0>,          LdPairNn<P_HL>,      LdNnHl,            IncPair<P_HL>,    IncR<R_H>,        DecR<R_H>,        LdRN<R_H>,     Daa,
	/* 28 */ JrCc<1>,          AddPair<P_HL, P_HL>, LdPairMemNn<P_HL>, DecPair<P_HL>,    IncR<R_L>,        DecR<R_L>,        LdRN<R_L>,     Cpl,
	/* 30 */ JrCc<2>,          LdPairNn<P_SP>,      LdNnA,             IncPair<P_SP>,    IncMem,           DecMem,           LdMemN,        Scf,
	/* 38 */ JrCc<3>,          AddPair<P_HL, P_SP>, LdANn,             DecPair<P_SP>,    IncR<R_A>,        DecR<R_A>,        LdRN<R_A>,     Ccf,
	/* 40 */ LdRR<R_B, R_B>,   LdRR<R_B, R_C>,      LdRR<R_B, R_D>,    LdRR<R_B, R_E>,   LdRR<R_B, R_H>,   LdRR<R_B, R_L>,   LdRMem<R_B>,   LdRR<R_B, R_A>,
	/* 48 */ LdRR<R_C, R_B>,   LdRR<R_C, R_C>,      LdRR<R_C, R_D>,    LdRR<R_C, R_E>,   LdRR<R_C, R_H>,   LdRR<R_C, R_L>,   LdRMem<R_C>,   LdRR<R_C, R_A>,
	/* 50 */ LdRR<R_D, R_B>,   LdRR<R_D, R_C>,      LdRR<R_D, R_D>,    LdRR<R_D, R_E>,   LdRR<R_D, R_H>,   LdRR<R_D, R_L>,   LdRMem<R_D>,   LdRR<R_D, R_A>,
	/* 58 */ LdRR<R_E, R_B>,   LdRR<R_E, R_C>,      LdRR<R_E, R_D>,    LdRR<R_E, R_E>,   LdRR<R_E, R_H>,   LdRR<R_E, R_L>,   LdRMem<R_E>,   LdRR<R_E, R_A>,
	/* 60 */ LdRR<R_H, R_B>,   LdRR<R_H, R_C>,      LdRR<R_H, R_D>,    LdRR<R_H, R_E>,   LdRR<R_H, R_H>,   LdRR<R_H, R_L>,   LdRMem<R_H>,   LdRR<R_H, R_A>,
	/* 68 */ LdRR<R_L, R_B>,   LdRR<R_L, R_C>,      LdRR<R_L, R_D>,    LdRR<R_L, R_E>,   LdRR<R_L, R_H>,   LdRR<R_L, R_L>,   LdRMem<R_L>,   LdRR<R_L, R_A>,
	/* 70 */ LdMemR<R_B>,      LdMemR<R_C>,         LdMemR<R_D>,       LdMemR<R_E>,      LdMemR<R_H>,      LdMemR<R_L>,      HaltOp,        LdMemR<R_A>,
	/* 78 */ LdRR<R_A, R_B>,   LdRR<R_A, R_C>,      LdRR<R_A, R_D>,    LdRR<R_A, R_E>,   LdRR<R_A, R_H>,   LdRR<R_A, R_L>,   LdRMem<R_A>,   LdRR<R_A, R_A>,
	/* 80 */ AluR<A_ADD, R_B>, AluR<A_ADD, R_C>,    AluR<A_ADD, R_D>,  AluR<A_ADD, R_E>, AluR<A_ADD, R_H>, AluR<A_ADD, R_L>, AluMem<A_ADD>, AluR<A_ADD, R_A>,
	/* 88 */ AluR<A_ADC, R_B>, AluR<A_ADC, R_C>,    AluR<A_ADC, R_D>,  AluR<A_ADC, R_E>, AluR<A_ADC, R_H>, AluR<A_ADC, R_L>, AluMem<A_ADC>, AluR<A_ADC, R_A>,
	/* 90 */ AluR<A_SUB, R_B>, AluR<A_SUB, R_C>,    AluR<A_SUB, R_D>,  AluR<A_SUB, R_E>, AluR<A_SUB, R_H>, AluR<A_SUB, R_L>, AluMem<A_SUB>, AluR<A_SUB, R_A>,
	/* 98 */ AluR<A_SBC, R_B>, AluR<A_SBC, R_C>,    AluR<A_SBC, R_D>,  AluR<A_SBC, R_E>, AluR<A_SBC, R_H>, AluR<A_SBC, R_L>, AluMem<A_SBC>, AluR<A_SBC, R_A>,
	/* A0 */ AluR<A_AND, R_B>, AluR<A_AND, R_C>,    AluR<A_AND, R_D>,  AluR<A_AND, R_E>, AluR<A_AND, R_H>, AluR<A_AND, R_L>, AluMem<A_AND>, AluR<A_AND, R_A>,
	/* A8 */ AluR<A_XOR, R_B>, AluR<A_XOR, R_C>,    AluR<A_XOR, R_D>,  AluR<A_XOR, R_E>, AluR<A_XOR, R_H>, AluR<A_XOR, R_L>, AluMem<A_XOR>, AluR<A_XOR, R_A>,
	/* B0 */ AluR<A_OR, R_B>,  AluR<A_OR, R_C>,     AluR<A_OR, R_D>,   AluR<A_OR, R_E>,  AluR<A_OR, R_H>,  AluR<A_OR, R_L>,  AluMem<A_OR>,  AluR<A_OR, R_A>,
	/* B8 */ AluR<A_CP, R_B>,  AluR<A_CP, R_C>,     AluR<A_CP, R_D>,   AluR<A_CP, R_E>,  AluR<A_CP, R_H>,  AluR<A_CP, R_L>,  AluMem<A_CP>,  AluR<A_CP, R_A>,
	/* C0 */ RetCc<0>,         PopPair<P_BC>,       JpCc<0>,           Jp,               CallCc<0>,        PushPair<P_BC>,   AluN<A_ADD>,   Rst<0x00>,
	/* C8 */ RetCc<1>,         Ret,                 JpCc<1>,           PrefixCb,         CallCc<1>,        Call,             AluN<A_ADC>,   Rst<0x08>,
	/* D0 */ RetCc<2>,         PopPair<P_DE>,       JpCc<2>,           OutNA,            CallCc<2>,        PushPair<P_DE>,   AluN<A_SUB>,   Rst<0x10>,
	/* D8 */ RetCc<3>,         Exx,                 JpCc<3>,           InAN,             CallCc<3>,        PrefixDd,         AluN<A_SBC>,   Rst<0x18>,
	/* E0 */ RetCc<4>,         PopPair<P_HL>,       JpCc<4>,           ExSpPair<P_HL>,   CallCc<4>,        PushPair<P_HL>,   AluN<A_AND>,   Rst<0x20>,
	/* E8 */ RetCc<5>,         JpPair<P_HL>,        JpCc<5>,           ExDeHl,           CallCc<5>,        PrefixEd,         AluN<A_XOR>,   Rst<0x28>,
	/* F0 */ RetCc<6>,         PopPair<P_AF>,       JpCc<6>,           Di,               CallCc<6>,        PushPair<P_AF>,   AluN<A_OR>,    Rst<0x30>,
	/* F8 */ RetCc<7>,         LdSpPair<P_HL>,      JpCc<7>,           Ei,               CallCc<7>,        PrefixFd,         AluN<A_CP>,    Rst<0x38>,
}};

} // namespace xZ80
