// ROM paging of window 0 through the 128K paging port.
//
// Port decode: A15 = 0 and A1 = 0 (0x7FFD conventionally), not in 48K mode.
// Bit 4 of the value chooses within the current pair of ROM pages: 128K
// editor / 48K BASIC, or service ROM / TR-DOS. The CPU switches between 48K
// BASIC and TR-DOS itself before opcode fetches (see CheckDosSwitch). While
// TR-DOS is in, a write does not take it out (as on the Pentagon, the disk
// interface's ROM stays until code runs in RAM): bit 4 only chooses the ROM
// that comes back then, 48K BASIC or the 128K editor. Bit 5 locks the port
// until reset, that choice included (see core/paging_lock.h).
#pragma once

#include "core/devices.h"
#include "core/memory.h"
#include "core/paging_lock.h"
#include "core/ports.h"
#include "core/state_stream.h"

class eRom : public eDevice
{
public:
	// The port dispatch, when given, follows TR-DOS in and out (see
	// eDevices::DiskRom).
	explicit eRom(eMemory* m, eDevices* d = nullptr)
		: memory(m), devices(d), page(eMemory::P_ROM_SYS), dos_return(eMemory::P_ROM_48), mode_48k(false)
	{
	}
	static eDeviceId Id() { return D_ROM; }

	void Init() override;
	void Reset() override;
	bool HandlesWrite(word port) const override { return !mode_48k && xPorts::IsPaging(port); }
	void IoWrite(word port, byte value, int tact) override;
	int IoFlags() const override { return IO_WRITE; }

	int Page() const { return page; }
	void SetPage(int p);
	bool Mode48k() const { return mode_48k; }
	void Mode48k(bool on) { mode_48k = on; }
	bool PagingLocked() const { return lock.Locked(); }
	void PagingLocked(bool on) { lock.Locked(on); }
	// The ROM page that TR-DOS hands back to.
	int DosReturn() const { return dos_return; }
	// The ROM page, and the one TR-DOS hands back to; the 48K mode belongs
	// to the machine's state.
	void SaveState(eStateWriter& out) const;
	bool LoadState(eStateReader& in, bool apply);

	// Entered through 0x3D00-0x3DFF of 48K BASIC; left as soon as code runs in
	// RAM. Checked before each instruction's first opcode byte only, by the
	// CPU where eMemory::code traps: SetPage traps exactly the addresses
	// where this switches.
	void CheckDosSwitch(word pc)
	{
		if(page == eMemory::P_ROM_48)
		{
			if((pc >> 8) == 0x3D)
			{
				dos_return = eMemory::P_ROM_48;
				SetPage(eMemory::P_ROM_DOS);
			}
		}
		else if(page == eMemory::P_ROM_DOS && pc >= 0x4000)
			SetPage(dos_return);
	}

private:
	eMemory* memory;
	eDevices* devices;
	int page;
	int dos_return;
	bool mode_48k;
	ePagingLock lock;
};
