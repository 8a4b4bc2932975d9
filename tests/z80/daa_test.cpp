// Decimal adjust makes packed-BCD addition and subtraction exact for every pair of two-digit numbers.
#include <gtest/gtest.h>

#include "tests/z80/flat_bus.h"

namespace
{

byte Bcd(int v)
{
	return byte(((v / 10) << 4) | (v % 10));
}

struct eBcdCase
{
	const char* what;
	byte opcode;   // ADD A,B / SUB B / ADC A,B / SBC A,B
	int carry_in;
	int sign;      // +1 adds, -1 subtracts
};

TEST(Z80Daa, BcdArithmeticOnEveryTwoDigitPair)
{
	const eBcdCase cases[] = {
		{ "ADD A,B", 0x80, 0, 1 },
		{ "ADC A,B", 0x88, 1, 1 },
		{ "SUB B", 0x90, 0, -1 },
		{ "SBC A,B", 0x98, 1, -1 },
	};
	eFlatBus bus;
	eZ80& cpu = *bus.cpu;
	for(const eBcdCase& c : cases)
	{
		bus.Load(0x8000, { c.opcode, 0x27 }); // op A,B; DAA
		int failures = 0;
		for(int x = 0; x < 100; ++x)
			for(int y = 0; y < 100; ++y)
			{
				cpu.pc = 0x8000;
				cpu.a = Bcd(x);
				cpu.b = Bcd(y);
				cpu.f = byte(c.carry_in);
				cpu.Step();
				cpu.Step();
				const int exact = x + c.sign * (y + c.carry_in);
				const int want = (exact + 100) % 100;
				const bool want_carry = exact < 0 || exact > 99;
				if(cpu.a != Bcd(want) || bool(cpu.f & eZ80::CF) != want_carry || bool(cpu.f & eZ80::ZF) != (want == 0) ||
				   bool(cpu.f & eZ80::NF) != (c.sign < 0))
				{
					if(++failures <= 5)
						ADD_FAILURE() << c.what << " " << x << ", " << y << ": A = " << std::hex << int(cpu.a)
									  << " F = " << int(cpu.f);
				}
			}
		EXPECT_EQ(0, failures) << c.what;
	}
}

} // namespace
