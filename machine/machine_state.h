// A full machine state: everything needed to resume the machine exactly
// where it was, bit for bit, taken between two frames.
//
// Layout (all numbers little-endian):
//   "VMST"  magic
//   u16     format version (1)
//   u16     number of sections
//   then per section: u32 tag (four ASCII letters), u16 section version,
//   u32 payload length, payload.
// Sections, each written by its device: MACH (machine time, 48K mode, 512K
// memory), Z80, MEM (window pages and the 8 or 32 RAM pages in use), ROM, ULA, KEYB, KJOY, KMOU,
// BEEP and AY (generators and renderers), TAPE, BETA (WD1793 and drives),
// TSND (TurboSound: its switch, the active chip, the second chip), COVX
// (the Covox: its switch, its value, its renderer), SPKR (the speaker
// filters of the beeper and the tape) and LOCK (the paging port's lock);
// the last four may be absent (states from before them), which loads as the
// second chip reset, the Covox at 0, the filters settled on their levels
// and the paging port unlocked.
// All of these have a fixed size, so the state of a machine without disk
// contents always has StateSize() bytes while its memory size stays. A state may also carry DSK0..DSK3:
// the whole contents of a disk the controller has written to, which goes
// into that drive on load (SaveState with disks).
// Loading reads and checks every section before it changes anything: an
// unknown format or section version, an unknown tag, a missing or repeated
// section, a wrong length or a value out of range fail and leave the
// machine exactly as it was. A newer device adds a new tag or raises its
// section's version; a reader keeps loading the versions it knows.
// Not kept: the picture of the frame in progress (the next frame draws all
// of it), sound samples not yet taken by the host, host settings (chip type,
// stereo, volumes), a step hook other than fast tape, ROM contents.
#pragma once

#include "core/device.h"

class eDazuzo;

namespace xState
{

enum
{
	FORMAT_VERSION = 1,
	MAX_DISK_SECTIONS = 4,
};

// Bytes of the state without disk contents; the same for every moment.
size_t StateSize(const eDazuzo& machine);
// Writes the fixed-size state (no disk contents) into buffer; false when
// size is below StateSize.
bool SaveState(const eDazuzo& machine, void* buffer, size_t size);
// Bytes of the state with the contents of every disk the controller changed.
size_t StateSizeWithDisks(const eDazuzo& machine);
// The state with those disks; returns the bytes written, 0 when it did not fit.
size_t SaveStateWithDisks(const eDazuzo& machine, void* buffer, size_t size);
// Restores a state written by either; false (and nothing changed) on any fault.
bool LoadState(eDazuzo& machine, const void* buffer, size_t size);

}//namespace xState
