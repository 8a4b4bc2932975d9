// The index prefixes DD (IX) and FD (IY): the prefix run, the index tables
// and the DDCB/FDCB form with its copy of the result into a register.
//
// Behind a prefix, an instruction that names HL, H, L or (HL) uses IX, IXH,
// IXL or (IX+d) instead (H and L stay real beside an (IX+d) operand); every
// other opcode is its unprefixed handler, 4 T-states later. The index
// handlers that write memory do so right after the prefix and opcode fetches.
#include "z80/handlers.h"
#include "z80/op_normal.h"
#include "z80/op_tables.h"

#include <array>
#include <utility>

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

namespace
{

// Behind the prefix H and L are the index pair's halves.
template<int p> constexpr int Indexed(int r)
{
	return r == R_H ? HighOf<p>() : r == R_L ? LowOf<p>() : r;
}

// LD r,r' (x = 1) and ALU A,r (x = 2) behind the prefix, from the opcode's
// fields y = 5-3 and z = 2-0: (HL) is (IX+d), and beside (IX+d) H and L stay
// H and L. HALT and LD r,r (nothing moves) are the unprefixed ones.
template<int p, int op> constexpr eZ80::eOp RegisterOp()
{
	constexpr int y = (op >> 3) & 7, z = op & 7;
	if constexpr(op < 0x80 && (y == z))
		return unprefixed_ops[op];
	else if constexpr(op < 0x80 && y == R_MEM)
		return LdIndexedR<p, z>;
	else if constexpr(op < 0x80 && z == R_MEM)
		return LdRIndexed<p, y>;
	else if constexpr(op < 0x80)
		return LdRR<Indexed<p>(y), Indexed<p>(z)>;
	else if constexpr(z == R_MEM)
		return AluIndexed<p, y>;
	else
		return AluR<y, Indexed<p>(z)>;
}

// The DD or FD table: the unprefixed one, with every instruction that names
// HL, H, L or (HL) taking IX, IXH, IXL or (IX+d) instead (IY for FD).
template<int p> struct eIndexTable
{
	template<size_t... i> static constexpr void RegisterOps(std::array<eZ80::eOp, 256>& t, std::index_sequence<i...>)
	{
		((t[0x40 + i] = RegisterOp<p, 0x40 + int(i)>()), ...);
	}
	static constexpr std::array<eZ80::eOp, 256> Build()
	{
		std::array<eZ80::eOp, 256> t = unprefixed_ops;
		t[0x09] = AddPair<p, P_BC>;            // ADD IX,BC
		t[0x19] = AddPair<p, P_DE>;            // ADD IX,DE
		t[0x21] = LdPairNn<p>;                 // LD IX,nn
		t[0x22] = StoreNnPair<p>;              // LD (nn),IX
		t[0x23] = IncPair<p>;                  // INC IX
		t[0x24] = IncR<HighOf<p>()>;           // INC IXH
		t[0x25] = DecR<HighOf<p>()>;           // DEC IXH
		t[0x26] = LdRN<HighOf<p>()>;           // LD IXH,n
		t[0x29] = AddPair<p, p>;               // ADD IX,IX
		t[0x2A] = LdPairMemNn<p>;              // LD IX,(nn)
		t[0x2B] = DecPair<p>;                  // DEC IX
		t[0x2C] = IncR<LowOf<p>()>;            // INC IXL
		t[0x2D] = DecR<LowOf<p>()>;            // DEC IXL
		t[0x2E] = LdRN<LowOf<p>()>;            // LD IXL,n
		t[0x34] = IncIndexed<p>;               // INC (IX+d)
		t[0x35] = DecIndexed<p>;               // DEC (IX+d)
		t[0x36] = LdIndexedN<p>;               // LD (IX+d),n
		t[0x39] = AddPair<p, P_SP>;            // ADD IX,SP
		RegisterOps(t, std::make_index_sequence<0x80>());   // 40-BF
		t[0xE1] = PopPair<p>;                  // POP IX
		t[0xE3] = ExSpPair<p>;                 // EX (SP),IX
		t[0xE5] = PushIndex<p>;                // PUSH IX
		t[0xE9] = JpPair<p>;                   // JP (IX)
		t[0xF9] = LdSpPair<p>;                 // LD SP,IX
		return t;
	}
	static constexpr std::array<eZ80::eOp, 256> ops = Build();
};

// DDCB/FDCB: bits 7-6 select the group and bits 5-3 the shift or the bit;
// bits 2-0 only the register that receives the copy, so each group of eight
// shares its handler.
template<int op> constexpr eZ80::eXyCbOp XyCbOp()
{
	constexpr int x = op >> 6, y = (op >> 3) & 7;
	if constexpr(x == 0)
		return XyShift<y>;
	else if constexpr(x == 1)
		return XyBit<y>;
	else if constexpr(x == 2)
		return XyRes<y>;
	else
		return XySet<y>;
}

template<size_t... op> constexpr std::array<eZ80::eXyCbOp, 256> XyCbOps(std::index_sequence<op...>)
{
	return {{ XyCbOp<int(op)>()... }};
}

constexpr std::array<eZ80::eXyCbOp, 256> xycb_ops = XyCbOps(std::make_index_sequence<256>());

} // namespace

const eZ80::eOp* const dd_table = eIndexTable<P_IX>::ops.data();
const eZ80::eOp* const fd_table = eIndexTable<P_IY>::ops.data();
const eZ80::eXyCbOp* const xycb_table = xycb_ops.data();

} // namespace xZ80
