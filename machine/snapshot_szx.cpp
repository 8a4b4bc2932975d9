// The SZX (zx-state) snapshot, for moving a machine to and from other
// emulators.
//
// A file is "ZXST", major and minor version, a machine id and flags, then
// blocks of a four-letter id, a 32-bit length and the data. We write 1.4
// files of these blocks: Z80R (registers, interrupt state, the T-state within
// the frame, HALT, an EI just executed, MEMPTR), SPCR (border and the paging
// port), AY (selected register and the sixteen registers), B128 (the Beta
// disk interface: whether its ROM is paged in and the controller's track,
// sector, data and status registers) and one RAMP (zlib-compressed) per RAM
// page: 8, or 32 with 512K of RAM. The machine id is Pentagon 128 (7), or
// 48K (1) in 48K mode, or Pentagon 512 (13) with 512K.
//
// What the format cannot hold, and what we do about it:
//  - the AY's generator counters, envelope position and noise shifter:
//    loading restarts them from the registers, as a fresh chip would;
//  - the disk controller's command in progress, its timers and the disks
//    (BDSK is not written): the disks stay as they are in the drives;
//  - the tape, its position and the fast-tape hook: the deck stays as it is;
//  - the last value of the paging port is rebuilt from the memory map and
//    the port's lock.
// Reading takes 48K (1), 128K (2), +2 (3), Pentagon 128 (7) and Pentagon 512
// (13) files; other machines, other major versions, any block that runs past
// the end of the file, a RAM page that is not exactly 16 KB once expanded or
// a page the machine does not have are refused before anything changes.
// Blocks we do not know are skipped.
#include "machine/snapshot.h"

#include "core/memory.h"
#include "core/ram.h"
#include "core/rom.h"
#include "core/state_stream.h"
#include "core/ula.h"
#include "disk/wd1793.h"
#include "machine/dazuzo.h"
#include "sound/ay.h"
#include "z80/z80.h"

#include <cstring>
#include <vector>
#include <zlib.h>

namespace xSnapshot
{
namespace
{
enum
{
	SZX_MAJOR = 1,
	SZX_MINOR = 4,
	MACHINE_48K = 1,
	MACHINE_128K = 2,
	MACHINE_PLUS2 = 3,
	MACHINE_PENTAGON128 = 7,
	MACHINE_PENTAGON512 = 13,
	Z80R_SIZE = 37,
	Z80R_SIZE_BEFORE_MEMPTR = 35,
	Z80R_EI_LAST = 0x01,
	Z80R_HALTED = 0x02,
	SPCR_SIZE = 8,
	AY_SIZE = 18,
	RAMP_COMPRESSED = 0x01,
	B128_CONNECTED = 0x01,
	B128_PAGED = 0x04,
	B128_SIZE = 10,
	PAGING_SHADOW = 0x08,
	PAGING_ROM = 0x10,
	PAGING_LOCK = 0x20,
};

constexpr dword Id(const char (&s)[5])
{
	return dword(byte(s[0])) | (dword(byte(s[1])) << 8) | (dword(byte(s[2])) << 16) | (dword(byte(s[3])) << 24);
}
const dword ID_Z80R = Id("Z80R");
const dword ID_SPCR = Id("SPCR");
const dword ID_RAMP = Id("RAMP");
const dword ID_AY = Id("AY\0\0");
const dword ID_B128 = Id("B128");
const byte MAGIC[4] = { 'Z', 'X', 'S', 'T' };

void Block(std::vector<byte>& out, dword id, const std::vector<byte>& data)
{
	byte head[8];
	eStateWriter w(head, sizeof(head));
	w.U32(id);
	w.U32(dword(data.size()));
	out.insert(out.end(), head, head + sizeof(head));
	out.insert(out.end(), data.begin(), data.end());
}

// The paging port value that gives the machine's current map.
byte PagingValue(eDazuzo& m)
{
	const int bank = m.Memory()->PageOf(3) - eMemory::P_RAM0;
	byte v = byte((bank & 7) | ((bank & 0x18) << 3));
	if(!m.Get<eUla>()->ScreenNormal())
		v |= PAGING_SHADOW;
	const int rom = m.Get<eRom>()->Page();
	if(rom == eMemory::P_ROM_48 || rom == eMemory::P_ROM_DOS)
		v |= PAGING_ROM;
	if(m.PagingLocked())
		v |= PAGING_LOCK;
	return v;
}

// What a file holds, read and checked before the machine changes.
struct eSzx
{
	int machine = 0;
	bool have_z80 = false;
	byte z80[Z80R_SIZE] = {};
	size_t z80_size = 0;
	bool have_spcr = false;
	byte spcr[SPCR_SIZE] = {};
	bool have_ay = false;
	byte ay[AY_SIZE] = {};
	bool beta_paged = false;
	std::vector<byte> pages[eMemory::RAM_PAGES];
};

bool ReadPage(const byte* data, size_t size, std::vector<byte>& page)
{
	if(size < 3)
		return false;
	const word flags = Word(data);
	page.assign(BANK_SIZE, 0);
	if(!(flags & RAMP_COMPRESSED))
	{
		if(size - 3 != BANK_SIZE)
			return false;
		memcpy(page.data(), data + 3, BANK_SIZE);
		return true;
	}
	uLongf out = BANK_SIZE;
	uLong in = uLong(size - 3);
	return uncompress2(page.data(), &out, data + 3, &in) == Z_OK && out == BANK_SIZE && in == size - 3;
}

bool Parse(const byte* data, size_t size, eSzx& s)
{
	if(size < 8 || memcmp(data, MAGIC, sizeof(MAGIC)) || data[4] != SZX_MAJOR)
		return false;
	s.machine = data[6];
	const int max_pages = s.machine == MACHINE_PENTAGON512 ? eMemory::RAM_PAGES : eMemory::RAM_PAGES_128K;
	if(s.machine != MACHINE_48K && s.machine != MACHINE_128K && s.machine != MACHINE_PLUS2 &&
	   s.machine != MACHINE_PENTAGON128 && s.machine != MACHINE_PENTAGON512)
		return false;
	size_t pos = 8;
	while(pos < size)
	{
		if(size - pos < 8)
			return false;
		const dword id = dword(data[pos]) | (dword(data[pos + 1]) << 8) | (dword(data[pos + 2]) << 16) | (dword(data[pos + 3]) << 24);
		const dword length = dword(data[pos + 4]) | (dword(data[pos + 5]) << 8) | (dword(data[pos + 6]) << 16) | (dword(data[pos + 7]) << 24);
		pos += 8;
		if(length > size - pos)
			return false;
		const byte* b = data + pos;
		if(id == ID_Z80R)
		{
			if(length < Z80R_SIZE_BEFORE_MEMPTR)
				return false;
			s.z80_size = length < dword(Z80R_SIZE) ? size_t(length) : size_t(Z80R_SIZE);
			memcpy(s.z80, b, s.z80_size);
			s.have_z80 = true;
		}
		else if(id == ID_SPCR)
		{
			if(length < SPCR_SIZE)
				return false;
			memcpy(s.spcr, b, SPCR_SIZE);
			s.have_spcr = true;
		}
		else if(id == ID_AY)
		{
			if(length < AY_SIZE)
				return false;
			memcpy(s.ay, b, AY_SIZE);
			s.have_ay = true;
		}
		else if(id == ID_B128)
		{
			if(length < 4)
				return false;
			s.beta_paged = (b[0] & B128_CONNECTED) && (b[0] & B128_PAGED);
		}
		else if(id == ID_RAMP)
		{
			if(length < 3 || b[2] >= max_pages || !ReadPage(b, length, s.pages[b[2]]))
				return false;
		}
		pos += length;
	}
	// Registers and the memory a 48K or 128K machine shows are required.
	if(!s.have_z80)
		return false;
	const int needed[] = { 5, 2, 0 };
	for(int n : needed)
		if(s.pages[n].empty())
			return false;
	return true;
}
}//namespace

bool LoadSzx(eDazuzo& m, const byte* data, size_t size)
{
	eSzx s;
	if(!Parse(data, size, s))
		return false;
	eZ80* cpu = m.CPU();
	eStateReader r(s.z80, s.z80_size);
	cpu->af = r.U16();
	cpu->bc = r.U16();
	cpu->de = r.U16();
	cpu->hl = r.U16();
	cpu->alt_af = r.U16();
	cpu->alt_bc = r.U16();
	cpu->alt_de = r.U16();
	cpu->alt_hl = r.U16();
	cpu->ix = r.U16();
	cpu->iy = r.U16();
	cpu->sp = r.U16();
	cpu->pc = r.U16();
	cpu->i = r.U8();
	const byte rr = r.U8();
	cpu->r_low = rr;
	cpu->r_hi = rr & 0x80;
	cpu->iff1 = r.U8() ? 1 : 0;
	cpu->iff2 = r.U8() ? 1 : 0;
	const byte im = r.U8();
	cpu->im = im <= 2 ? im : 0;
	const dword cycles = r.U32();
	r.U8();   // how long the interrupt request is held: ours is fixed
	const byte flags = r.U8();
	if(s.z80_size >= Z80R_SIZE)
		cpu->memptr = r.U16();
	// The T-state within the frame, as the frame loop expects it between frames.
	cpu->t = int(cycles % dword(m.FrameTacts()));
	cpu->halted = (flags & Z80R_HALTED) ? 1 : 0;
	cpu->ei_tact = (flags & Z80R_EI_LAST) ? cpu->t : -1;

	for(int n = 0; n < eMemory::RAM_PAGES; ++n)
		if(!s.pages[n].empty())
			memcpy(m.Memory()->Get(eMemory::P_RAM0 + n), s.pages[n].data(), BANK_SIZE);
	const bool is_48k = s.machine == MACHINE_48K;
	const byte border = s.have_spcr ? s.spcr[0] : 7;
	m.Devices().Out(PORT_BORDER, byte(border & 7), cpu->T());
	const byte paging = is_48k ? byte(PAGING_ROM | PAGING_LOCK) : s.have_spcr ? s.spcr[1] : 0;
	if(!m.Mode48k())
		m.Devices().Out(PORT_PAGING, paging, cpu->T());
	int rom = (is_48k || (paging & PAGING_ROM)) ? eMemory::P_ROM_48 : eMemory::P_ROM_128;
	if(m.Mode48k())
		rom = eMemory::P_ROM_48;
	if(s.beta_paged)
		rom = eMemory::P_ROM_DOS;
	m.Get<eRom>()->SetPage(rom);
	if(s.have_ay)
	{
		eAY* ay = m.Get<eAY>();
		for(int reg = 0; reg < eAY::REGISTER_COUNT; ++reg)
		{
			ay->Select(byte(reg));
			ay->WriteRegister(0, s.ay[2 + reg]);
		}
		ay->Select(s.ay[1]);
	}
	return true;
}

size_t BuildSzx(eDazuzo& m, std::vector<byte>& out)
{
	out.assign(MAGIC, MAGIC + sizeof(MAGIC));
	const bool is_512k = m.Get<eRam>()->Memory512k();
	const bool is_48k = m.Mode48k();
	out.push_back(SZX_MAJOR);
	out.push_back(SZX_MINOR);
	out.push_back(is_48k ? MACHINE_48K : is_512k ? MACHINE_PENTAGON512 : MACHINE_PENTAGON128);
	out.push_back(0);

	const eZ80& cpu = *m.CPU();
	std::vector<byte> z80(Z80R_SIZE);
	eStateWriter w(z80.data(), z80.size());
	for(word v : { cpu.af, cpu.bc, cpu.de, cpu.hl, cpu.alt_af, cpu.alt_bc, cpu.alt_de, cpu.alt_hl, cpu.ix, cpu.iy, cpu.sp, cpu.pc })
		w.U16(v);
	w.U8(cpu.i);
	w.U8(cpu.R());
	w.U8(cpu.iff1);
	w.U8(cpu.iff2);
	w.U8(byte(cpu.im));
	w.U32(dword(cpu.T() < 0 ? 0 : cpu.T()));
	w.U8(byte(eDazuzo::INT_LEN));
	w.U8(byte((cpu.ei_tact == cpu.t ? Z80R_EI_LAST : 0) | (cpu.halted ? Z80R_HALTED : 0)));
	w.U16(cpu.memptr);
	Block(out, ID_Z80R, z80);

	const byte paging = PagingValue(m);
	const byte border = m.Get<eUla>()->Border();
	Block(out, ID_SPCR, { border, byte(is_48k ? PAGING_ROM | PAGING_LOCK : paging), 0, border, 0, 0, 0, 0 });

	eAY* ay = m.Get<eAY>();
	std::vector<byte> regs = { 0, ay->Selected() };
	for(int reg = 0; reg < eAY::REGISTER_COUNT; ++reg)
		regs.push_back(ay->Register(reg));
	Block(out, ID_AY, regs);

	const bool dos = m.Get<eRom>()->Page() == eMemory::P_ROM_DOS;
	Block(out, ID_B128, { byte(B128_CONNECTED | (dos ? B128_PAGED : 0)), 0, 0, 0, 4, 0, 0, 0, 0, 0 });

	const int pages = is_512k ? eMemory::RAM_PAGES : eMemory::RAM_PAGES_128K;
	for(int n = 0; n < pages; ++n)
	{
		if(is_48k && n != 0 && n != 2 && n != 5)
			continue;
		uLongf packed = compressBound(BANK_SIZE);
		std::vector<byte> ramp(3 + packed);
		if(compress2(ramp.data() + 3, &packed, m.Memory()->Get(eMemory::P_RAM0 + n), BANK_SIZE, Z_BEST_COMPRESSION) != Z_OK)
			return 0;
		ramp.resize(3 + packed);
		ramp[0] = RAMP_COMPRESSED;
		ramp[1] = 0;
		ramp[2] = byte(n);
		Block(out, ID_RAMP, ramp);
	}
	return out.size();
}

}//namespace xSnapshot
