// The CB instruction set: rotates and shifts, BIT, RES and SET on the eight
// register codes, (HL) included.
//
// Second byte: x = 7-6 selects the group (0 shift/rotate by y: RLC RRC RL RR
// SLA SRA SLL SRL; 1 BIT y; 2 RES y; 3 SET y), z = 2-0 the register.
// The (HL) forms read, then write back right after the two fetches (start + 8)
// and spend their last 7 T-states afterwards.
#include "z80/handlers.h"
#include "z80/op_tables.h"

#include <array>
#include <utility>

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

namespace
{

// The table follows the opcode's fields: x = 7-6 the group, y = 5-3 the
// shift or the bit, z = 2-0 the register (R_MEM is (HL)).
template<int op> constexpr eZ80::eOp CbOp()
{
	constexpr int x = op >> 6, y = (op >> 3) & 7, z = op & 7;
	if constexpr(x == 0)
	{
		if constexpr(z == R_MEM)
			return ShiftMem<y>;
		else
			return ShiftR<y, z>;
	}
	else if constexpr(x == 1)
	{
		if constexpr(z == R_MEM)
			return BitMem<y>;
		else
			return BitR<y, z>;
	}
	else if constexpr(x == 2)
	{
		if constexpr(z == R_MEM)
			return ResMem<y>;
		else
			return ResR<y, z>;
	}
	else
	{
		if constexpr(z == R_MEM)
			return SetMem<y>;
		else
			return SetR<y, z>;
	}
}

template<size_t... op> constexpr std::array<eZ80::eOp, 256> CbOps(std::index_sequence<op...>)
{
	return {{ CbOp<int(op)>()... }};
}

constexpr std::array<eZ80::eOp, 256> cb_ops = CbOps(std::make_index_sequence<256>());

} // namespace

const eZ80::eOp* const cb_table = cb_ops.data();

} // namespace xZ80
