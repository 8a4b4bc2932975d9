/*
 * Saves the machine as a tagged list of sections and restores it from one. Write produces both the
 * sizes and the saved bytes through one path, so a measured size matches what is then written.
 * Loading first splits the data with Parse, then runs each section through LoadSection twice: once
 * to check it and once to apply it. Nothing in the machine is changed until the disks and sections
 * have passed, so a rejected state leaves it as it was.
 */
#include "machine/machine_state.h"

#include <cstring>

#include "core/kempston.h"
#include "core/keyboard.h"
#include "core/memory.h"
#include "core/ram.h"
#include "core/rom.h"
#include "core/state_stream.h"
#include "core/ula.h"
#include "disk/wd1793.h"
#include "machine/dazuzo.h"
#include "sound/ay.h"
#include "sound/beeper.h"
#include "sound/covox.h"
#include "tape/tape.h"
#include "z80/z80.h"

namespace xState
{
namespace
{
const byte MAGIC[4] = { 'V', 'M', 'S', 'T' };
const word SECTION_VERSION = 1;

// Takes four characters and the terminator, and puts the first character in the lowest byte:
// "MACH" becomes 0x4843414D.
constexpr dword Tag(const char (&s)[5])
{
	return dword(byte(s[0])) | (dword(byte(s[1])) << 8) | (dword(byte(s[2])) << 16) | (dword(byte(s[3])) << 24);
}

// The fixed sections in the order they are written and applied: memory
// before the ROM page (which selects window 0 again), the machine's 48K mode
// before the devices, the controller after any disk the state brings.
// TSND (the TurboSound switch, the active chip and the second chip) and
// COVX (the Covox) came later: a state without them loads with the second
// chip silent and the Covox at 0, as the machine was then.
// SPKR (the loudspeaker filters of the beeper and the tape) likewise: without
// it both filters start settled on their present levels.
// LOCK (the paging port's lock) likewise: the machine that wrote a state
// without it had no lock, so such a state goes on unlocked, as it would have.
enum eSection { S_MACH, S_Z80, S_MEM, S_ROM, S_ULA, S_KEYB, S_KJOY, S_KMOU, S_BEEP, S_AY, S_TAPE, S_BETA, S_TSND,
	S_COVX, S_SPKR, S_LOCK, S_COUNT };
// Indexed by eSection, so a new section needs its tag at the same position as its enum value.
const dword kTags[S_COUNT] = {
	Tag("MACH"), Tag("Z80 "), Tag("MEM "), Tag("ROM "), Tag("ULA "), Tag("KEYB"),
	Tag("KJOY"), Tag("KMOU"), Tag("BEEP"), Tag("AY  "), Tag("TAPE"), Tag("BETA"), Tag("TSND"), Tag("COVX"),
	Tag("SPKR"), Tag("LOCK"),
};
// Parse accepts a state without these sections; each of them needs its own branch in ApplyAbsent.
bool Optional(int s)
{
	return s == S_TSND || s == S_COVX || s == S_SPKR || s == S_LOCK;
}

// What an optional section absent from a state leaves: the device as reset.
void ApplyAbsent(eDazuzo& m, int s)
{
	if(s == S_TSND)
	{
		m.SecondAY()->Reset();
		m.Get<eAY>()->SetActiveChip(0);
	}
	else if(s == S_COVX)
		m.Get<eCovox>()->IoWrite(eCovox::PORT_LOW, 0, 0);
	else if(s == S_SPKR)
	{
		// The beeper and tape sections come earlier in the order, so these levels are already the
		// restored ones.
		m.Get<eBeeper>()->Speaker().Settle(int32_t(m.Get<eBeeper>()->LevelLeft()));
		m.Get<eTape>()->Speaker().Settle(int32_t(m.Get<eTape>()->LevelLeft()));
	}
	else if(s == S_LOCK)
		m.PagingLocked(false);
}
// The index is the drive number, which is how a loaded disk finds its drive again.
const dword kDiskTags[MAX_DISK_SECTIONS] = { Tag("DSK0"), Tag("DSK1"), Tag("DSK2"), Tag("DSK3") };

void SaveSection(const eDazuzo& m, int s, eStateWriter& out)
{
	switch(s)
	{
	case S_MACH:
		out.U64(m.T());
		out.Bool(m.Mode48k());
		out.Bool(m.Memory512k());
		break;
	case S_Z80: m.CPU()->SaveState(out); break;
	// The number of pages passed on follows the 512K switch, so a size measured before that switch
	// changes should not be reused after it.
	case S_MEM: m.Memory()->SaveState(out, m.Memory512k() ? eMemory::RAM_PAGES : eMemory::RAM_PAGES_128K); break;
	case S_ROM: m.Get<eRom>()->SaveState(out); break;
	case S_ULA: m.Get<eUla>()->SaveState(out); break;
	case S_KEYB: m.Get<eKeyboard>()->SaveState(out); break;
	case S_KJOY: m.Get<eKempstonJoy>()->SaveState(out); break;
	case S_KMOU: m.Get<eKempstonMouse>()->SaveState(out); break;
	case S_BEEP: m.Get<eBeeper>()->SaveRendererState(out); break;
	case S_AY: m.Get<eAY>()->SaveState(out); break;
	case S_TAPE: m.Get<eTape>()->SaveState(out); break;
	case S_BETA: m.Get<eWD1793>()->SaveState(out); break;
	// The first chip's own state is in the AY section; here go both chips' select states and then
	// the second chip's state. LoadSection must read them in this order.
	case S_TSND:
		m.Get<eAY>()->SaveSelectState(out);
		m.SecondAY()->SaveSelectState(out);
		m.SecondAY()->SaveState(out);
		break;
	case S_COVX: m.Get<eCovox>()->SaveState(out); break;
	case S_SPKR:
		m.Get<eBeeper>()->Speaker().SaveState(out);
		m.Get<eTape>()->Speaker().SaveState(out);
		break;
	case S_LOCK: out.Bool(m.PagingLocked()); break;
	}
}

// With apply false the section is read and checked but the machine stays untouched. replaced has a
// bit set for each drive whose disk comes with the state; just the disk controller is given it.
bool LoadSection(eDazuzo& m, int s, eStateReader& in, bool apply, unsigned replaced)
{
	switch(s)
	{
	case S_MACH:
	{
		const qword t = in.U64();
		const bool mode_48k = in.Bool();
		const bool memory_512k = in.Bool();
		// The three fields are read before any is used, so a section cut short changes nothing.
		if(in.Ok() && apply)
		{
			m.RestoreT(t);
			// Mode48k rebuilds the I/O tables, so it is called just when the mode differs.
			if(mode_48k != m.Mode48k())
				m.Mode48k(mode_48k);
			m.Memory512k(memory_512k);
		}
		return in.Ok();
	}
	case S_Z80: return m.CPU()->LoadState(in, apply);
	case S_MEM: return m.Memory()->LoadState(in, apply);
	case S_ROM: return m.Get<eRom>()->LoadState(in, apply);
	case S_ULA: return m.Get<eUla>()->LoadState(in, apply);
	case S_KEYB: return m.Get<eKeyboard>()->LoadState(in, apply);
	case S_KJOY: return m.Get<eKempstonJoy>()->LoadState(in, apply);
	case S_KMOU: return m.Get<eKempstonMouse>()->LoadState(in, apply);
	case S_BEEP: return m.Get<eBeeper>()->LoadRendererState(in, apply);
	case S_AY: return m.Get<eAY>()->LoadState(in, apply);
	case S_TAPE: return m.Get<eTape>()->LoadState(in, apply);
	case S_BETA: return m.Get<eWD1793>()->LoadState(in, apply, replaced);
	case S_TSND:
		// The three loads share one reader, each going on where the one before stopped; the first
		// failure ends the chain.
		return m.Get<eAY>()->LoadSelectState(in, apply) && m.SecondAY()->LoadSelectState(in, apply) &&
			m.SecondAY()->LoadState(in, apply);
	case S_COVX:
	{
		eCovox* covox = m.Get<eCovox>();
		// Taken before the load, which may change the switch.
		const bool was_enabled = covox->Enabled();
		if(!covox->LoadState(in, apply))
			return false;
		// The port is decoded only while enabled: the tables follow the switch.
		if(apply && covox->Enabled() != was_enabled)
			m.Devices().BuildIoTables();
		return true;
	}
	case S_SPKR:
		return m.Get<eBeeper>()->Speaker().LoadState(in, apply) && m.Get<eTape>()->Speaker().LoadState(in, apply);
	case S_LOCK:
	{
		// Read as a number so that its range can be checked: 0 and 1 pass, 2 does not.
		const byte locked = in.U8();
		if(in.Check(locked <= 1) && apply)
			m.PagingLocked(locked != 0);
		return in.Ok();
	}
	}
	return false;
}

// The length isn't known yet, so a zero holds its place and length_at records where EndSection
// must fill it in.
void BeginSection(eStateWriter& out, dword tag, size_t* length_at)
{
	out.U32(tag);
	out.U16(SECTION_VERSION);
	*length_at = out.Size();
	out.U32(0);
}

void EndSection(eStateWriter& out, size_t length_at)
{
	// The 4 is the length field itself. The first section starts at offset 8 with its length at
	// 14; MACH writes 10 bytes, so the size is 28 and the length 28 - 14 - 4 = 10.
	const size_t length = out.Size() - length_at - 4;
	byte* p = out.At(length_at);
	// A counting run has no bytes to fill in.
	if(p && out.Ok())
	{
		// Low byte first, as Parse reads it back with U32: 300 is stored as 44, 1, 0, 0.
		const dword n = dword(length);
		p[0] = byte(n);
		p[1] = byte(n >> 8);
		p[2] = byte(n >> 16);
		p[3] = byte(n >> 24);
	}
}

void SaveDisk(const eFloppyDrive& d, eStateWriter& out)
{
	out.U32(d.image_size);
	out.U32(d.image_crc);
	d.disk->SaveState(out);
}

// A null buffer counts only.
size_t Write(const eDazuzo& machine, byte* buffer, size_t size, bool disks)
{
	eStateWriter out(buffer, size);
	eWD1793& beta = *machine.Get<eWD1793>();
	// Counted ahead because the header holds the number of sections: two changed disks make 18.
	// Disks without changes are left out.
	int disk_count = 0;
	for(int d = 0; d < eWD1793::DRIVES; ++d)
		if(disks && beta.Drive(d).disk && beta.Drive(d).changed)
			++disk_count;
	out.Bytes(MAGIC, sizeof(MAGIC));
	out.U16(FORMAT_VERSION);
	out.U16(word(S_COUNT + disk_count));
	for(int s = 0; s < S_COUNT; ++s)
	{
		size_t at;
		BeginSection(out, kTags[s], &at);
		SaveSection(machine, s, out);
		EndSection(out, at);
	}
	// Testing disk_count also keeps disks out when they weren't asked for, since the loop body
	// doesn't look at the disks argument.
	for(int d = 0; d < eWD1793::DRIVES && disk_count; ++d)
	{
		const eFloppyDrive& drive = beta.Drive(d);
		if(!drive.disk || !drive.changed)
			continue;
		size_t at;
		BeginSection(out, kDiskTags[d], &at);
		SaveDisk(drive, out);
		EndSection(out, at);
	}
	// Zero is the failure result, which the callers turn into false or pass on.
	return out.Ok() ? out.Size() : 0;
}

struct eParsed
{
	eStateReader sections[S_COUNT];
	bool present[S_COUNT];
	eStateReader disks[MAX_DISK_SECTIONS];
	bool disk_present[MAX_DISK_SECTIONS];
	// A section that the state lacks keeps an empty reader and a false flag.
	eParsed() : sections{ { nullptr, 0 }, { nullptr, 0 }, { nullptr, 0 }, { nullptr, 0 }, { nullptr, 0 }, { nullptr, 0 },
		{ nullptr, 0 }, { nullptr, 0 }, { nullptr, 0 }, { nullptr, 0 }, { nullptr, 0 }, { nullptr, 0 },
		{ nullptr, 0 }, { nullptr, 0 }, { nullptr, 0 }, { nullptr, 0 } },
		present(), disks{ { nullptr, 0 }, { nullptr, 0 }, { nullptr, 0 }, { nullptr, 0 } }, disk_present() {}
};

// Splits the state into its sections; false on any fault of the framing.
bool Parse(const byte* data, size_t size, eParsed& p)
{
	eStateReader in(data, size);
	byte magic[4];
	in.Bytes(magic, sizeof(magic));
	const word version = in.U16();
	const word count = in.U16();
	if(!in.Ok() || memcmp(magic, MAGIC, sizeof(MAGIC)) || version != FORMAT_VERSION)
		return false;
	// The count comes from the data, but the first read past the end returns false, so a count too
	// large cannot keep the loop going.
	for(int i = 0; i < count; ++i)
	{
		const dword tag = in.U32();
		const word section_version = in.U16();
		const dword length = in.U32();
		eStateReader part = in.Part(length);
		if(!in.Ok() || section_version != SECTION_VERSION)
			return false;
		bool known = false;
		for(int s = 0; s < S_COUNT && !known; ++s)
			if(tag == kTags[s])
			{
				if(p.present[s])
					return false;
				// Stored by its place in eSection, not by its place in the data: sections may
				// arrive in any order and are still applied in the fixed one. A repeated tag is
				// refused.
				p.sections[s] = part;
				p.present[s] = known = true;
			}
		for(int d = 0; d < MAX_DISK_SECTIONS && !known; ++d)
			if(tag == kDiskTags[d])
			{
				if(p.disk_present[d])
					return false;
				p.disks[d] = part;
				p.disk_present[d] = known = true;
			}
		if(!known)
			return false;
	}
	for(int s = 0; s < S_COUNT; ++s)
		if(!p.present[s] && !Optional(s))
			return false;
	// Bytes left over after the counted sections also make the state invalid.
	return in.AtEnd();
}
}//namespace

size_t StateSize(const eDazuzo& machine)
{
	return Write(machine, nullptr, 0, false);
}

bool SaveState(const eDazuzo& machine, void* buffer, size_t size)
{
	return buffer && Write(machine, static_cast<byte*>(buffer), size, false) != 0;
}

size_t StateSizeWithDisks(const eDazuzo& machine)
{
	return Write(machine, nullptr, 0, true);
}

size_t SaveStateWithDisks(const eDazuzo& machine, void* buffer, size_t size)
{
	return buffer ? Write(machine, static_cast<byte*>(buffer), size, true) : 0;
}

bool LoadState(eDazuzo& machine, const void* buffer, size_t size)
{
	if(!buffer)
		return false;
	eParsed p;
	if(!Parse(static_cast<const byte*>(buffer), size, p))
		return false;
	// The disks the state brings, read and checked before anything changes.
	eFloppyDisk* disks[MAX_DISK_SECTIONS] = {};
	dword sizes[MAX_DISK_SECTIONS] = {}, crcs[MAX_DISK_SECTIONS] = {};
	unsigned replaced = 0;
	bool ok = true;
	for(int d = 0; d < MAX_DISK_SECTIONS && ok; ++d)
	{
		if(!p.disk_present[d])
			continue;
		// A copy, so the stored reader stays at the section's start; the two section passes below
		// rely on the same.
		eStateReader in = p.disks[d];
		sizes[d] = in.U32();
		crcs[d] = in.U32();
		disks[d] = eFloppyDisk::LoadState(in);
		// A disk must use up its section exactly; leftover bytes fail it.
		ok = disks[d] && in.AtEnd();
		// Bit d stands for drive d: disks for drives 0 and 2 give 1 | 4 = 5.
		replaced |= 1u << d;
	}
	// The checking pass comes after the disks because the controller's check needs the complete
	// replaced mask.
	for(int s = 0; s < S_COUNT && ok; ++s)
	{
		if(!p.present[s])
			continue;
		eStateReader in = p.sections[s];
		ok = LoadSection(machine, s, in, false, replaced) && in.AtEnd();
	}
	if(!ok)
	{
		// Disks built before the failure still belong to this function; the empty places are null,
		// which delete ignores.
		for(eFloppyDisk* d : disks)
			delete d;
		return false;
	}
	eWD1793& beta = *machine.Get<eWD1793>();
	// From here the disks belong to the controller and are not deleted here.
	for(int d = 0; d < MAX_DISK_SECTIONS; ++d)
		if(disks[d])
			beta.Insert(d, disks[d], sizes[d], crcs[d], true);
	// The applying pass reads the same bytes that passed the check, so the results are not tested
	// again. Absent optional sections are handled in their turn, after the sections they depend
	// on.
	for(int s = 0; s < S_COUNT; ++s)
	{
		eStateReader in = p.sections[s];
		if(p.present[s])
			LoadSection(machine, s, in, true, replaced);
		else
			ApplyAbsent(machine, s);
	}
	return true;
}

}//namespace xState
