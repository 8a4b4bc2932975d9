// The whole observable state of a machine at a frame boundary: processor,
// time, memory and picture, to compare two runs that must not differ.
#pragma once

#include "machine/dazuzo.h"
#include "core/memory.h"
#include "core/ula.h"
#include "z80/z80.h"

#include <cstring>
#include <sstream>
#include <string>

namespace xTapeFixture
{

enum { MEMORY_PAGES = 12 };   // the four ROM pages and eight RAM pages

// The first difference between two machines, or an empty string.
inline std::string StateDifference(const eDazuzo& x, const eDazuzo& y)
{
	const eZ80& a = *x.CPU();
	const eZ80& b = *y.CPU();
	std::ostringstream s;
	struct { const char* name; int va, vb; } regs[] = {
		{ "T", int(x.T() != y.T()), 0 }, { "t", a.t, b.t },
		{ "pc", a.pc, b.pc }, { "sp", a.sp, b.sp }, { "af", a.af, b.af }, { "bc", a.bc, b.bc },
		{ "de", a.de, b.de }, { "hl", a.hl, b.hl }, { "ix", a.ix, b.ix }, { "iy", a.iy, b.iy },
		{ "af'", a.alt_af, b.alt_af }, { "bc'", a.alt_bc, b.alt_bc }, { "de'", a.alt_de, b.alt_de },
		{ "hl'", a.alt_hl, b.alt_hl }, { "i", a.i, b.i }, { "r", a.R(), b.R() }, { "memptr", a.memptr, b.memptr },
		{ "iff1", a.iff1, b.iff1 }, { "iff2", a.iff2, b.iff2 }, { "im", a.im, b.im }, { "halted", a.halted, b.halted },
	};
	for(const auto& r : regs)
		if(r.va != r.vb)
		{
			s << r.name << " " << std::hex << r.va << " against " << r.vb;
			return s.str();
		}
	const byte* ma = x.Memory()->Get(0);
	const byte* mb = y.Memory()->Get(0);
	for(size_t i = 0; i < size_t(MEMORY_PAGES) * eMemory::PAGE_SIZE; ++i)
		if(ma[i] != mb[i])
		{
			s << "memory page " << i / eMemory::PAGE_SIZE << " offset " << std::hex << i % eMemory::PAGE_SIZE;
			return s.str();
		}
	if(memcmp(x.Get<eUla>()->Screen(), y.Get<eUla>()->Screen(), eUla::WIDTH * eUla::HEIGHT))
		return "picture";
	return std::string();
}

}//namespace xTapeFixture
