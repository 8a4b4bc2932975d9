// A 128K machine in a state that tells every SZX field apart: distinct
// registers, a paged bank, the shadow screen, a border, AY registers, and
// every RAM page filled with its own pattern.
#pragma once

#include <cstring>
#include <memory>

#include "core/memory.h"
#include "core/rom.h"
#include "core/ula.h"
#include "machine/dazuzo.h"
#include "sound/ay.h"
#include "z80/z80.h"

namespace xSzxFixture
{

inline std::unique_ptr<eDazuzo> Machine()
{
	std::unique_ptr<eDazuzo> m(new eDazuzo);
	for(int p = 0; p < eMemory::RAM_PAGES_128K; ++p)
	{
		byte* page = m->Memory()->Get(eMemory::P_RAM0 + p);
		for(int i = 0; i < eMemory::PAGE_SIZE; ++i)
			page[i] = byte(i * (p + 3) + (i >> 9) + p);
	}
	// Bank 3 at 0xC000, the shadow screen, 48K BASIC.
	m->Devices().Out(0x7FFD, 0x1B, 0);
	m->Get<eRom>()->SetPage(eMemory::P_ROM_48);
	m->Devices().Out(0x00FE, 0x05, 0);
	eAY& ay = *m->Get<eAY>();
	const byte regs[eAY::REGISTER_COUNT] = { 0x12, 0x03, 0x34, 0x05, 0x56, 0x07, 0x1A, 0x2C, 0x0F, 0x10, 0x08, 0x9A, 0x01, 0x0E, 0x77, 0x88 };
	for(int r = 0; r < eAY::REGISTER_COUNT; ++r)
	{
		ay.Select(byte(r));
		ay.WriteRegister(0, regs[r]);
	}
	ay.Select(7);
	eZ80& c = *m->CPU();
	c.af = 0x1234;
	c.bc = 0x2345;
	c.de = 0x3456;
	c.hl = 0x4567;
	c.alt_af = 0x5678;
	c.alt_bc = 0x6789;
	c.alt_de = 0x789A;
	c.alt_hl = 0x89AB;
	c.ix = 0x9ABC;
	c.iy = 0xABCD;
	c.sp = 0xBCDE;
	c.pc = 0xCDEF;
	c.memptr = 0x4321;
	c.i = 0x3F;
	c.r_low = 0x55;
	c.r_hi = 0x80;
	c.iff1 = 1;
	c.iff2 = 1;
	c.im = 2;
	c.t = 11;
	c.ei_tact = -1;
	return m;
}

}//namespace xSzxFixture
