/*
 * Assembles the emulated computer and runs it a frame at a time. The constructor wires memory,
 * devices and CPU together. Update then lets the CPU execute a frame between the devices' start
 * and end calls and advances the shared clock last. The mode switches pass a setting on to the
 * devices it concerns, and the state calls go to xState.
 */
#include "machine/dazuzo.h"

#include "core/kempston.h"
#include "core/keyboard.h"
#include "core/memory.h"
#include "core/ram.h"
#include "core/rom.h"
#include "core/ula.h"
#include "disk/wd1793.h"
#include "machine/machine_state.h"
#include "sound/ay.h"
#include "sound/beeper.h"
#include "sound/covox.h"
#include "tape/tape.h"
#include "z80/z80.h"

eDazuzo::eDazuzo() : cpu(nullptr), memory(nullptr), frame_tacts(FRAME_TACTS), int_len(INT_LEN)
{
	memory = new eMemory;
	eRom* rom = new eRom(memory, &devices);
	devices.Register(D_ROM, rom);
	devices.Register(D_RAM, new eRam(memory));
	devices.Register(D_ULA, new eUla(memory));
	devices.Register(D_KEYBOARD, new eKeyboard);
	devices.Register(D_KEMPSTON_JOY, new eKempstonJoy);
	devices.Register(D_KEMPSTON_MOUSE, new eKempstonMouse);
	devices.Register(D_BEEPER, new eBeeper);
	devices.Register(D_AY, new eAY);
	devices.Register(D_WD1793, new eWD1793(clock, rom));
	devices.Register(D_TAPE, new eTape(clock));
	devices.Register(D_AY2, new eAY(1));
	devices.Register(D_COVOX, new eCovox);
	Get<eAY>()->TurboSound(true);
	SecondAY()->TurboSound(true);
	// The I/O tables are built from the registered devices, so this follows the last Register; the
	// CPU is then handed the finished set.
	devices.BuildIoTables();
	cpu = new eZ80(*memory, devices, frame_tacts);
	Get<eTape>()->Cpu(cpu);
	cpu->Reset();
	devices.Reset();
}

eDazuzo::~eDazuzo()
{
	delete cpu;
	cpu = nullptr;
	// The tape outlives the CPU, since devices is a member destroyed after this body, so its
	// pointer is cleared.
	Get<eTape>()->Cpu(nullptr);
	// The devices keep pointers into the memory but never touch it on destruction.
	delete memory;
	memory = nullptr;
}

void eDazuzo::Reset()
{
	cpu->Reset();
	devices.Reset();
}

void eDazuzo::Update()
{
	devices.FrameStart();
	cpu->ExecuteFrame(int_len);
	// The devices get the frame's end as the CPU's counter plus one frame: a counter of 5 gives
	// 71685.
	const dword tacts = dword(cpu->T() + cpu->FrameTacts());
	devices.FrameUpdate();
	devices.FrameEnd(tacts);
	// Advances by the nominal 71680, not by tacts, and comes last so that devices reading the
	// clock in FrameEnd still see this frame's start.
	clock.Advance(cpu->FrameTacts());
}

void eDazuzo::Mode48k(bool on)
{
	Get<eRom>()->Mode48k(on);
	Get<eRam>()->Mode48k(on);
	Get<eUla>()->Mode48k(on);
	// The switch changes which devices answer the paging port, so the port tables are rebuilt.
	devices.BuildIoTables();
}

bool eDazuzo::Mode48k() const
{
	// The setter keeps the ROM, RAM and ULA alike, so one of them can answer for the three.
	return Get<eRom>()->Mode48k();
}

void eDazuzo::Memory512k(bool on)
{
	Get<eRam>()->Memory512k(on);
}

bool eDazuzo::Memory512k() const
{
	return Get<eRam>()->Memory512k();
}

void eDazuzo::PagingLocked(bool on)
{
	Get<eRom>()->PagingLocked(on);
	Get<eRam>()->PagingLocked(on);
	Get<eUla>()->PagingLocked(on);
}

bool eDazuzo::PagingLocked() const
{
	return Get<eRam>()->PagingLocked();
}

eAY* eDazuzo::SecondAY() const
{
	return static_cast<eAY*>(devices.Device(D_AY2));
}

void eDazuzo::TurboSound(bool on)
{
	Get<eAY>()->TurboSound(on);
	SecondAY()->TurboSound(on);
	if(!on)
		SecondAY()->Reset();
}

bool eDazuzo::TurboSound() const
{
	return Get<eAY>()->TurboSound();
}

void eDazuzo::Covox(bool on)
{
	Get<eCovox>()->Enable(on);
	devices.BuildIoTables();
}

bool eDazuzo::Covox() const
{
	return Get<eCovox>()->Enabled();
}

size_t eDazuzo::StateSize() const
{
	return xState::StateSize(*this);
}

bool eDazuzo::SaveState(void* buffer, size_t size) const
{
	return xState::SaveState(*this, buffer, size);
}

bool eDazuzo::LoadState(const void* buffer, size_t size)
{
	return xState::LoadState(*this, buffer, size);
}
