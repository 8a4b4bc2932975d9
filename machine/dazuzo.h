// The emulated computer: CPU, paged memory and the ten devices.
//
// Known inaccuracies of the whole machine:
//  1. No memory or I/O contention: every instruction takes its Zilog time.
//  2. The maskable interrupt is the only one; nothing raises an NMI.
//  3. The 48K mode keeps the 128K memory map of the last reset or OUT.
#pragma once

#include "core/devices.h"
#include "core/frame_clock.h"

class eAY;
class eMemory;
class eZ80;

class eDazuzo
{
public:
	enum { FRAME_TACTS = 71680, INT_LEN = 32 };

	eDazuzo();
	virtual ~eDazuzo();

	void Reset();
	// Runs exactly one video frame.
	void Update();
	// T-states of all completed frames; during a frame, the frame's start.
	qword T() const { return clock.T(); }
	const eFrameClock& Clock() const { return clock; }
	// Sets the count of finished frames' T-states: for a restored state only.
	void RestoreT(qword t) { clock.Restore(t); }

	eZ80* CPU() const { return cpu; }
	eMemory* Memory() const { return memory; }
	eDevices& Devices() { return devices; }
	eDevice* Device(int index) const { return devices.Device(index); }
	template<class T> T* Get() const { return devices.Get<T>(); }
	int FrameTacts() const { return frame_tacts; }

	// 48K mode: the ROM, RAM and ULA stop answering the paging port. The
	// memory map stays as it is until the next reset maps 48K BASIC.
	void Mode48k(bool on);
	bool Mode48k() const;
	// 512K of RAM (Pentagon 512): 32 RAM pages through bits 0-2, 6 and 7 of
	// the paging port. Off, the machine has 128K.
	void Memory512k(bool on);
	bool Memory512k() const;
	// The paging port's lock (bit 5 of a value it took; cleared by reset).
	// Setting it here is for restoring a state: a program sets it by OUT.
	void PagingLocked(bool on);
	bool PagingLocked() const;
	// TurboSound: the second AY, chosen by select writes of 0xFE (and the
	// first again by 0xFF). Off, those writes select registers as on one
	// chip and the second chip is reset to silence. On at construction.
	void TurboSound(bool on);
	bool TurboSound() const;
	eAY* SecondAY() const;
	// The Covox on port 0xFB. On at construction.
	void Covox(bool on);
	bool Covox() const;

	// type is the lower-case file extension: "sna", "z80" or "szx".
	bool LoadSnapshot(const char* type, const void* data, size_t size);
	// type "sna" or "szx".
	bool SaveSnapshot(const char* path, const char* type = "sna");

	// The full machine state between frames (see machine/machine_state.h):
	// the fixed-size form without disk contents.
	size_t StateSize() const;
	bool SaveState(void* buffer, size_t size) const;
	bool LoadState(const void* buffer, size_t size);

private:
	eDazuzo(const eDazuzo&) = delete;
	eDazuzo& operator=(const eDazuzo&) = delete;

	eZ80* cpu;
	eMemory* memory;
	eDevices devices;
	int frame_tacts;
	int int_len;
	eFrameClock clock;
};
