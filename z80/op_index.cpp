// The index prefixes DD (IX) and FD (IY): the prefix run, the index tables
// and the DDCB/FDCB form with its copy of the result into a register.
//
// Behind a prefix, an instruction that names HL, H, L or (HL) uses IX, IXH,
// IXL or (IX+d) instead (H and L stay real beside an (IX+d) operand); every
// other opcode is its unprefixed handler, 4 T-states later. The index
// handlers that write memory do so right after the prefix and opcode fetches.
#include "z80/handlers.h"
#include "z80/op_tables.h"

namespace xZ80
{

namespace
{

enum { PREFIX_IX = 0xDD, PREFIX_IY = 0xFD, PREFIX_CB = 0xCB, PREFIX_ED = 0xED };

template<int p> inline word Displaced(eZ80& c)
{
	const int8_t d = int8_t(c.Imm());
	return word(Pair<p>(c) + d);
}

template<int p> void IncIndexed(eZ80& c)
{
	const word a = Displaced<p>(c);
	c.Write(a, Inc(c, c.Read(a)));
	c.t += 15;
}

template<int p> void DecIndexed(eZ80& c)
{
	const word a = Displaced<p>(c);
	c.Write(a, Dec(c, c.Read(a)));
	c.t += 15;
}

// LD (IX+d),n: the displacement comes first, then n.
template<int p> void LdIndexedN(eZ80& c)
{
	const word a = Displaced<p>(c);
	c.Write(a, c.Imm());
	c.t += 11;
}

template<int p, int r> void LdRIndexed(eZ80& c)
{
	const word a = Displaced<p>(c);
	Reg<r>(c) = c.Read(a);
	c.t += 11;
}

template<int p, int r> void LdIndexedR(eZ80& c)
{
	const word a = Displaced<p>(c);
	c.Write(a, Reg<r>(c));
	c.t += 11;
}

template<int p, int op> void AluIndexed(eZ80& c)
{
	const word a = Displaced<p>(c);
	Alu<op>(c, c.Read(a));
	c.t += 11;
}

template<int p> void PushIndex(eZ80& c)
{
	c.Push(Pair<p>(c));
	c.t += 7;
}

template<int p> struct eIndexTable
{
	static const eZ80::eOp ops[256];
};

// --- DDCB / FDCB operations ------------------------------------------------

template<int op> byte XyShift(eZ80& c, byte v)
{
	return Shift<op>(c, v);
}

// MEMPTR holds the address IX+d here: bits 5 and 3 come from its high byte.
template<int n> byte XyBit(eZ80& c, byte v)
{
	Bit<n>(c, v, byte(c.memptr >> 8));
	return v;
}

template<int n> byte XyRes(eZ80&, byte v)
{
	return byte(v & ~(1 << n));
}

template<int n> byte XySet(eZ80&, byte v)
{
	return byte(v | (1 << n));
}

enum { XYCB_BIT_GROUP = 0x40, XYCB_GROUP_MASK = 0xC0, XYCB_REG_MASK = 0x07 };

// Prefix, CB, d, op: d and op are plain reads, no refresh cycles.
void IndexCb(eZ80& c, word base)
{
	const int8_t d = int8_t(c.Read(c.pc));
	const byte op = c.Read(word(c.pc + 1));
	c.pc += 2;
	const word a = word(base + d);
	c.memptr = a;
	c.t += 4;
	const byte result = c.xycb_ops[op](c, c.Read(a));
	if((op & XYCB_GROUP_MASK) == XYCB_BIT_GROUP)
	{
		c.t += 8;
		return;
	}
	if(byte* r = c.reg_slots[op & XYCB_REG_MASK])
		*r = result;
	c.Write(a, result);
	c.t += 11;
}

// A run of DD/FD prefixes is one instruction; the last prefix decides.
// A run as long as a whole frame is cut there, with the prefix in hand left
// for the next instruction: memory full of prefixes (a damaged snapshot) must
// not hold the machine inside one instruction for ever.
void PrefixIndex(eZ80& c, byte prefix)
{
	byte op = c.Fetch();
	if(op == PREFIX_IX || op == PREFIX_IY)
	{
		const int longest_run = c.FrameTacts() / eZ80::OPCODE_FETCH_TACTS;
		for(int run = 1; op == PREFIX_IX || op == PREFIX_IY; ++run)
		{
			if(run >= longest_run)
			{
				--c.pc;
				--c.r_low;
				c.t -= eZ80::OPCODE_FETCH_TACTS;
				return;
			}
			prefix = op;
			op = c.Fetch();
		}
	}
	const bool iy = prefix == PREFIX_IY;
	if(op == PREFIX_CB)
		IndexCb(c, iy ? c.iy : c.ix);
	else if(op == PREFIX_ED)
		PrefixEd(c);
	else
		(iy ? c.fd_ops : c.dd_ops)[op](c);
}

} // namespace

void PrefixDd(eZ80& c)
{
	PrefixIndex(c, PREFIX_IX);
}

void PrefixFd(eZ80& c)
{
	PrefixIndex(c, PREFIX_IY);
}

template<int p> const eZ80::eOp eIndexTable<p>::ops[256] = {
	// 00
	Nop,
	LdPairNn<P_BC>,
	LdPairA<P_BC>,
	IncPair<P_BC>,
	IncR<R_B>,
	DecR<R_B>,
	LdRN<R_B>,
	Rlca,
	// 08
	ExAfAf,
	AddPair<p, P_BC>,
	LdAPair<P_BC>,
	DecPair<P_BC>,
	IncR<R_C>,
	DecR<R_C>,
	LdRN<R_C>,
	Rrca,
	// 10
	Djnz,
	LdPairNn<P_DE>,
	LdPairA<P_DE>,
	IncPair<P_DE>,
	IncR<R_D>,
	DecR<R_D>,
	LdRN<R_D>,
	Rla,
	// 18
	Jr,
	AddPair<p, P_DE>,
	LdAPair<P_DE>,
	DecPair<P_DE>,
	IncR<R_E>,
	DecR<R_E>,
	LdRN<R_E>,
	Rra,
	// 20
	JrCc<0>,
	LdPairNn<p>,
	StoreNnPair<p>,
	IncPair<p>,
	IncR<HighOf<p>()>,
	DecR<HighOf<p>()>,
	LdRN<HighOf<p>()>,
	Daa,
	// 28
	JrCc<1>,
	AddPair<p, p>,
	LdPairMemNn<p>,
	DecPair<p>,
	IncR<LowOf<p>()>,
	DecR<LowOf<p>()>,
	LdRN<LowOf<p>()>,
	Cpl,
	// 30
	JrCc<2>,
	LdPairNn<P_SP>,
	LdNnA,
	IncPair<P_SP>,
	IncIndexed<p>,
	DecIndexed<p>,
	LdIndexedN<p>,
	Scf,
	// 38
	JrCc<3>,
	AddPair<p, P_SP>,
	LdANn,
	DecPair<P_SP>,
	IncR<R_A>,
	DecR<R_A>,
	LdRN<R_A>,
	Ccf,
	// 40
	LdRR<R_B, R_B>,
	LdRR<R_B, R_C>,
	LdRR<R_B, R_D>,
	LdRR<R_B, R_E>,
	LdRR<R_B, HighOf<p>()>,
	LdRR<R_B, LowOf<p>()>,
	LdRIndexed<p, R_B>,
	LdRR<R_B, R_A>,
	// 48
	LdRR<R_C, R_B>,
	LdRR<R_C, R_C>,
	LdRR<R_C, R_D>,
	LdRR<R_C, R_E>,
	LdRR<R_C, HighOf<p>()>,
	LdRR<R_C, LowOf<p>()>,
	LdRIndexed<p, R_C>,
	LdRR<R_C, R_A>,
	// 50
	LdRR<R_D, R_B>,
	LdRR<R_D, R_C>,
	LdRR<R_D, R_D>,
	LdRR<R_D, R_E>,
	LdRR<R_D, HighOf<p>()>,
	LdRR<R_D, LowOf<p>()>,
	LdRIndexed<p, R_D>,
	LdRR<R_D, R_A>,
	// 58
	LdRR<R_E, R_B>,
	LdRR<R_E, R_C>,
	LdRR<R_E, R_D>,
	LdRR<R_E, R_E>,
	LdRR<R_E, HighOf<p>()>,
	LdRR<R_E, LowOf<p>()>,
	LdRIndexed<p, R_E>,
	LdRR<R_E, R_A>,
	// 60
	LdRR<HighOf<p>(), R_B>,
	LdRR<HighOf<p>(), R_C>,
	LdRR<HighOf<p>(), R_D>,
	LdRR<HighOf<p>(), R_E>,
	LdRR<R_H, R_H>,
	LdRR<HighOf<p>(), LowOf<p>()>,
	LdRIndexed<p, R_H>,
	LdRR<HighOf<p>(), R_A>,
	// 68
	LdRR<LowOf<p>(), R_B>,
	LdRR<LowOf<p>(), R_C>,
	LdRR<LowOf<p>(), R_D>,
	LdRR<LowOf<p>(), R_E>,
	LdRR<LowOf<p>(), HighOf<p>()>,
	LdRR<R_L, R_L>,
	LdRIndexed<p, R_L>,
	LdRR<LowOf<p>(), R_A>,
	// 70
	LdIndexedR<p, R_B>,
	LdIndexedR<p, R_C>,
	LdIndexedR<p, R_D>,
	LdIndexedR<p, R_E>,
	LdIndexedR<p, R_H>,
	LdIndexedR<p, R_L>,
	HaltOp,
	LdIndexedR<p, R_A>,
	// 78
	LdRR<R_A, R_B>,
	LdRR<R_A, R_C>,
	LdRR<R_A, R_D>,
	LdRR<R_A, R_E>,
	LdRR<R_A, HighOf<p>()>,
	LdRR<R_A, LowOf<p>()>,
	LdRIndexed<p, R_A>,
	LdRR<R_A, R_A>,
	// 80
	AluR<A_ADD, R_B>,
	AluR<A_ADD, R_C>,
	AluR<A_ADD, R_D>,
	AluR<A_ADD, R_E>,
	AluR<A_ADD, HighOf<p>()>,
	AluR<A_ADD, LowOf<p>()>,
	AluIndexed<p, A_ADD>,
	AluR<A_ADD, R_A>,
	// 88
	AluR<A_ADC, R_B>,
	AluR<A_ADC, R_C>,
	AluR<A_ADC, R_D>,
	AluR<A_ADC, R_E>,
	AluR<A_ADC, HighOf<p>()>,
	AluR<A_ADC, LowOf<p>()>,
	AluIndexed<p, A_ADC>,
	AluR<A_ADC, R_A>,
	// 90
	AluR<A_SUB, R_B>,
	AluR<A_SUB, R_C>,
	AluR<A_SUB, R_D>,
	AluR<A_SUB, R_E>,
	AluR<A_SUB, HighOf<p>()>,
	AluR<A_SUB, LowOf<p>()>,
	AluIndexed<p, A_SUB>,
	AluR<A_SUB, R_A>,
	// 98
	AluR<A_SBC, R_B>,
	AluR<A_SBC, R_C>,
	AluR<A_SBC, R_D>,
	AluR<A_SBC, R_E>,
	AluR<A_SBC, HighOf<p>()>,
	AluR<A_SBC, LowOf<p>()>,
	AluIndexed<p, A_SBC>,
	AluR<A_SBC, R_A>,
	// A0
	AluR<A_AND, R_B>,
	AluR<A_AND, R_C>,
	AluR<A_AND, R_D>,
	AluR<A_AND, R_E>,
	AluR<A_AND, HighOf<p>()>,
	AluR<A_AND, LowOf<p>()>,
	AluIndexed<p, A_AND>,
	AluR<A_AND, R_A>,
	// A8
	AluR<A_XOR, R_B>,
	AluR<A_XOR, R_C>,
	AluR<A_XOR, R_D>,
	AluR<A_XOR, R_E>,
	AluR<A_XOR, HighOf<p>()>,
	AluR<A_XOR, LowOf<p>()>,
	AluIndexed<p, A_XOR>,
	AluR<A_XOR, R_A>,
	// B0
	AluR<A_OR, R_B>,
	AluR<A_OR, R_C>,
	AluR<A_OR, R_D>,
	AluR<A_OR, R_E>,
	AluR<A_OR, HighOf<p>()>,
	AluR<A_OR, LowOf<p>()>,
	AluIndexed<p, A_OR>,
	AluR<A_OR, R_A>,
	// B8
	AluR<A_CP, R_B>,
	AluR<A_CP, R_C>,
	AluR<A_CP, R_D>,
	AluR<A_CP, R_E>,
	AluR<A_CP, HighOf<p>()>,
	AluR<A_CP, LowOf<p>()>,
	AluIndexed<p, A_CP>,
	AluR<A_CP, R_A>,
	// C0
	RetCc<0>,
	PopPair<P_BC>,
	JpCc<0>,
	Jp,
	CallCc<0>,
	PushPair<P_BC>,
	AluN<A_ADD>,
	Rst<0x00>,
	// C8
	RetCc<1>,
	Ret,
	JpCc<1>,
	PrefixCb,
	CallCc<1>,
	Call,
	AluN<A_ADC>,
	Rst<0x08>,
	// D0
	RetCc<2>,
	PopPair<P_DE>,
	JpCc<2>,
	OutNA,
	CallCc<2>,
	PushPair<P_DE>,
	AluN<A_SUB>,
	Rst<0x10>,
	// D8
	RetCc<3>,
	Exx,
	JpCc<3>,
	InAN,
	CallCc<3>,
	PrefixDd,
	AluN<A_SBC>,
	Rst<0x18>,
	// E0
	RetCc<4>,
	PopPair<p>,
	JpCc<4>,
	ExSpPair<p>,
	CallCc<4>,
	PushIndex<p>,
	AluN<A_AND>,
	Rst<0x20>,
	// E8
	RetCc<5>,
	JpPair<p>,
	JpCc<5>,
	ExDeHl,
	CallCc<5>,
	PrefixEd,
	AluN<A_XOR>,
	Rst<0x28>,
	// F0
	RetCc<6>,
	PopPair<P_AF>,
	JpCc<6>,
	Di,
	CallCc<6>,
	PushPair<P_AF>,
	AluN<A_OR>,
	Rst<0x30>,
	// F8
	RetCc<7>,
	LdSpPair<p>,
	JpCc<7>,
	Ei,
	CallCc<7>,
	PrefixFd,
	AluN<A_CP>,
	Rst<0x38>,
};

const eZ80::eOp* const dd_table = eIndexTable<P_IX>::ops;
const eZ80::eOp* const fd_table = eIndexTable<P_IY>::ops;

// Bits 7-3 of op select the operation; bits 2-0 only the register that
// receives the copy, so each group of eight shares its handler.
const eZ80::eXyCbOp xycb_table[256] = {
	// 00
	XyShift<S_RLC>,
	XyShift<S_RLC>,
	XyShift<S_RLC>,
	XyShift<S_RLC>,
	XyShift<S_RLC>,
	XyShift<S_RLC>,
	XyShift<S_RLC>,
	XyShift<S_RLC>,
	// 08
	XyShift<S_RRC>,
	XyShift<S_RRC>,
	XyShift<S_RRC>,
	XyShift<S_RRC>,
	XyShift<S_RRC>,
	XyShift<S_RRC>,
	XyShift<S_RRC>,
	XyShift<S_RRC>,
	// 10
	XyShift<S_RL>,
	XyShift<S_RL>,
	XyShift<S_RL>,
	XyShift<S_RL>,
	XyShift<S_RL>,
	XyShift<S_RL>,
	XyShift<S_RL>,
	XyShift<S_RL>,
	// 18
	XyShift<S_RR>,
	XyShift<S_RR>,
	XyShift<S_RR>,
	XyShift<S_RR>,
	XyShift<S_RR>,
	XyShift<S_RR>,
	XyShift<S_RR>,
	XyShift<S_RR>,
	// 20
	XyShift<S_SLA>,
	XyShift<S_SLA>,
	XyShift<S_SLA>,
	XyShift<S_SLA>,
	XyShift<S_SLA>,
	XyShift<S_SLA>,
	XyShift<S_SLA>,
	XyShift<S_SLA>,
	// 28
	XyShift<S_SRA>,
	XyShift<S_SRA>,
	XyShift<S_SRA>,
	XyShift<S_SRA>,
	XyShift<S_SRA>,
	XyShift<S_SRA>,
	XyShift<S_SRA>,
	XyShift<S_SRA>,
	// 30
	XyShift<S_SLL>,
	XyShift<S_SLL>,
	XyShift<S_SLL>,
	XyShift<S_SLL>,
	XyShift<S_SLL>,
	XyShift<S_SLL>,
	XyShift<S_SLL>,
	XyShift<S_SLL>,
	// 38
	XyShift<S_SRL>,
	XyShift<S_SRL>,
	XyShift<S_SRL>,
	XyShift<S_SRL>,
	XyShift<S_SRL>,
	XyShift<S_SRL>,
	XyShift<S_SRL>,
	XyShift<S_SRL>,
	// 40
	XyBit<0>,
	XyBit<0>,
	XyBit<0>,
	XyBit<0>,
	XyBit<0>,
	XyBit<0>,
	XyBit<0>,
	XyBit<0>,
	// 48
	XyBit<1>,
	XyBit<1>,
	XyBit<1>,
	XyBit<1>,
	XyBit<1>,
	XyBit<1>,
	XyBit<1>,
	XyBit<1>,
	// 50
	XyBit<2>,
	XyBit<2>,
	XyBit<2>,
	XyBit<2>,
	XyBit<2>,
	XyBit<2>,
	XyBit<2>,
	XyBit<2>,
	// 58
	XyBit<3>,
	XyBit<3>,
	XyBit<3>,
	XyBit<3>,
	XyBit<3>,
	XyBit<3>,
	XyBit<3>,
	XyBit<3>,
	// 60
	XyBit<4>,
	XyBit<4>,
	XyBit<4>,
	XyBit<4>,
	XyBit<4>,
	XyBit<4>,
	XyBit<4>,
	XyBit<4>,
	// 68
	XyBit<5>,
	XyBit<5>,
	XyBit<5>,
	XyBit<5>,
	XyBit<5>,
	XyBit<5>,
	XyBit<5>,
	XyBit<5>,
	// 70
	XyBit<6>,
	XyBit<6>,
	XyBit<6>,
	XyBit<6>,
	XyBit<6>,
	XyBit<6>,
	XyBit<6>,
	XyBit<6>,
	// 78
	XyBit<7>,
	XyBit<7>,
	XyBit<7>,
	XyBit<7>,
	XyBit<7>,
	XyBit<7>,
	XyBit<7>,
	XyBit<7>,
	// 80
	XyRes<0>,
	XyRes<0>,
	XyRes<0>,
	XyRes<0>,
	XyRes<0>,
	XyRes<0>,
	XyRes<0>,
	XyRes<0>,
	// 88
	XyRes<1>,
	XyRes<1>,
	XyRes<1>,
	XyRes<1>,
	XyRes<1>,
	XyRes<1>,
	XyRes<1>,
	XyRes<1>,
	// 90
	XyRes<2>,
	XyRes<2>,
	XyRes<2>,
	XyRes<2>,
	XyRes<2>,
	XyRes<2>,
	XyRes<2>,
	XyRes<2>,
	// 98
	XyRes<3>,
	XyRes<3>,
	XyRes<3>,
	XyRes<3>,
	XyRes<3>,
	XyRes<3>,
	XyRes<3>,
	XyRes<3>,
	// A0
	XyRes<4>,
	XyRes<4>,
	XyRes<4>,
	XyRes<4>,
	XyRes<4>,
	XyRes<4>,
	XyRes<4>,
	XyRes<4>,
	// A8
	XyRes<5>,
	XyRes<5>,
	XyRes<5>,
	XyRes<5>,
	XyRes<5>,
	XyRes<5>,
	XyRes<5>,
	XyRes<5>,
	// B0
	XyRes<6>,
	XyRes<6>,
	XyRes<6>,
	XyRes<6>,
	XyRes<6>,
	XyRes<6>,
	XyRes<6>,
	XyRes<6>,
	// B8
	XyRes<7>,
	XyRes<7>,
	XyRes<7>,
	XyRes<7>,
	XyRes<7>,
	XyRes<7>,
	XyRes<7>,
	XyRes<7>,
	// C0
	XySet<0>,
	XySet<0>,
	XySet<0>,
	XySet<0>,
	XySet<0>,
	XySet<0>,
	XySet<0>,
	XySet<0>,
	// C8
	XySet<1>,
	XySet<1>,
	XySet<1>,
	XySet<1>,
	XySet<1>,
	XySet<1>,
	XySet<1>,
	XySet<1>,
	// D0
	XySet<2>,
	XySet<2>,
	XySet<2>,
	XySet<2>,
	XySet<2>,
	XySet<2>,
	XySet<2>,
	XySet<2>,
	// D8
	XySet<3>,
	XySet<3>,
	XySet<3>,
	XySet<3>,
	XySet<3>,
	XySet<3>,
	XySet<3>,
	XySet<3>,
	// E0
	XySet<4>,
	XySet<4>,
	XySet<4>,
	XySet<4>,
	XySet<4>,
	XySet<4>,
	XySet<4>,
	XySet<4>,
	// E8
	XySet<5>,
	XySet<5>,
	XySet<5>,
	XySet<5>,
	XySet<5>,
	XySet<5>,
	XySet<5>,
	XySet<5>,
	// F0
	XySet<6>,
	XySet<6>,
	XySet<6>,
	XySet<6>,
	XySet<6>,
	XySet<6>,
	XySet<6>,
	XySet<6>,
	// F8
	XySet<7>,
	XySet<7>,
	XySet<7>,
	XySet<7>,
	XySet<7>,
	XySet<7>,
	XySet<7>,
	XySet<7>,
};

} // namespace xZ80
