/*
 * Computes the lookup tables from plain arithmetic, so that 8-bit operations can read their flags
 * instead of working them out. The constructor of one static object runs the four builders. Their
 * order matters, because some tables are derived from ones filled earlier.
 */
#include "z80/flags.h"

#include "z80/z80.h"

namespace xZ80
{

byte rlc_flags[256];
byte rrc_flags[256];
byte rl0_flags[256];
byte rl1_flags[256];
byte rr0_flags[256];
byte rr1_flags[256];
byte sra_flags[256];
byte inc_flags[256];
byte dec_flags[256];
word daa_table[DAA_ENTRIES];
byte adc_flags[2 * 256 * 256];
byte sbc_flags[2 * 256 * 256];
byte cp_flags[256 * 256];
byte cpi_flags[256 * 256];
byte log_flags[256];
byte rlca_flags[256];
byte rrca_flags[256];
byte rol_table[256];
byte ror_table[256];

namespace
{

// The bits of F, short names for the tables below.
enum
{
	CF = eZ80::CF,
	NF = eZ80::NF,
	PF = eZ80::PF,
	F3 = eZ80::F3,
	HF = eZ80::HF,
	F5 = eZ80::F5,
	ZF = eZ80::ZF,
	SF = eZ80::SF,
	F53 = F5 | F3,
};

// S, Z, 5 and 3 of a result.
int Szxy(int v)
{
	// Callers pass unmasked sums and differences; 0x100 becomes 0 here and sets Z.
	v &= 0xFF;
	return (v & (SF | F53)) | (v ? 0 : ZF);
}

int Parity(int v)
{
	int ones = 0;
	for(int bit = 0; bit < 8; ++bit)
		ones += (v >> bit) & 1;
	return (ones & 1) ? 0 : PF;
}

// A rotate or shift: flags of the result with the carry that fell out.
byte ShiftFlags(int result, int carry)
{
	return byte(Szxy(result) | Parity(result & 0xFF) | (carry ? CF : 0));
}

void BuildShiftTables()
{
	for(int v = 0; v < 256; ++v)
	{
		const int top = v >> 7;
		const int low = v & 1;
		rlc_flags[v] = ShiftFlags((v << 1) | top, top);
		rrc_flags[v] = ShiftFlags((v >> 1) | (low << 7), low);
		rl0_flags[v] = ShiftFlags(v << 1, top);
		rl1_flags[v] = ShiftFlags((v << 1) | 1, top);
		rr0_flags[v] = ShiftFlags(v >> 1, low);
		rr1_flags[v] = ShiftFlags((v >> 1) | 0x80, low);
		sra_flags[v] = ShiftFlags((v >> 1) | (v & 0x80), low);
		// P/V means overflow here, which happens only at 0x7F going up and 0x80 going down. Carry
		// stays 0, so Inc and Dec can merge the old one in.
		inc_flags[v] = byte(Szxy(v + 1) | ((v & 0x0F) == 0x0F ? HF : 0) | (v == 0x7F ? PF : 0));
		dec_flags[v] = byte(Szxy(v - 1) | ((v & 0x0F) == 0 ? HF : 0) | (v == 0x80 ? PF : 0) | NF);
	}
}

void BuildDaaTable()
{
	for(int index = 0; index < DAA_ENTRIES; ++index)
	{
		const int a = index & 0xFF;
		const int cy = (index >> 8) & 1;
		const int n = (index >> 9) & 1;
		const int h = (index >> 10) & 1;
		// Both digit tests look at the uncorrected A: 0x9A with N, H and C clear gets 0x66 added,
		// giving 0x00 with H and C set.
		int correction = 0;
		int carry = cy;
		if(h || (a & 0x0F) > 9)
			correction |= 0x06;
		if(cy || a > 0x99)
		{
			correction |= 0x60;
			carry = 1;
		}
		int result;
		int half;
		if(n)
		{
			result = (a - correction) & 0xFF;
			half = h && (a & 0x0F) < 6;
		}
		else
		{
			result = (a + correction) & 0xFF;
			half = (a & 0x0F) > 9;
		}
		const int f = Szxy(result) | Parity(result) | (half ? HF : 0) | (n ? NF : 0) | (carry ? CF : 0);
		daa_table[index] = word((result << 8) | f);
	}
}

void BuildArithmeticTables()
{
	for(int cy = 0; cy < 2; ++cy)
		for(int a = 0; a < 256; ++a)
			for(int b = 0; b < 256; ++b)
			{
				const int index = cy * CARRY_PLANE + a * 256 + b;
				const int sa = int8_t(a);
				const int sb = int8_t(b);

				const int sum = a + b + cy;
				const int ssum = sa + sb + cy;
				// The low digits carry into bit 4, which is HF itself. 0x7F + 0x01 gives 0x80 with
				// H set, and P/V too, as 128 exceeds 127.
				adc_flags[index] = byte(Szxy(sum) | (((a & 0x0F) + (b & 0x0F) + cy) & HF) |
										(ssum < -128 || ssum > 127 ? PF : 0) | (sum > 0xFF ? CF : 0));

				const int diff = a - b - cy;
				const int sdiff = sa - sb - cy;
				sbc_flags[index] = byte(Szxy(diff) | ((a & 0x0F) - (b & 0x0F) - cy < 0 ? HF : 0) |
										(sdiff < -128 || sdiff > 127 ? PF : 0) | NF | (diff < 0 ? CF : 0));
			}
	// Both compare tables read the carry 0 half of sbc_flags, so the loop above must have
	// finished.
	for(int a = 0; a < 256; ++a)
		for(int b = 0; b < 256; ++b)
		{
			const int index = a * 256 + b;
			const int s = sbc_flags[index];
			cp_flags[index] = byte((s & ~F53) | (b & F53));
			// The block compares take bits 5 and 3 from A - (HL) - H, bit 5 from its bit 1.
			const int n = a - b - ((s & HF) ? 1 : 0);
			// P/V and C stay clear in the entry; bit 1 of n moves up four places to become bit 5.
			cpi_flags[index] = byte((s & (SF | ZF | HF | NF)) | (n & F3) | ((n & 0x02) << 4));
		}
}

void BuildLogicTables()
{
	for(int v = 0; v < 256; ++v)
	{
		log_flags[v] = byte(Szxy(v) | Parity(v));
		// Needs BuildShiftTables to have run: masking tables still zero would give 0.
		rlca_flags[v] = byte(rlc_flags[v] & (F53 | CF));
		rrca_flags[v] = byte(rrc_flags[v] & (F53 | CF));
		rol_table[v] = byte((v << 1) | (v >> 7));
		ror_table[v] = byte((v >> 1) | (v << 7));
	}
}

struct eFlagTablesBuilder
{
	eFlagTablesBuilder()
	{
		BuildShiftTables();
		BuildDaaTable();
		BuildArithmeticTables();
		BuildLogicTables();
	}
};
// Static initialisers in other source files have no fixed order against this one, so they must not
// count on filled tables.
const eFlagTablesBuilder flag_tables_builder;

} // namespace

} // namespace xZ80
