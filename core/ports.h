// The port decodes of the base devices, each with the address bits it
// matches (x = either). Several devices share a decode: the ULA port is read
// by the keyboard and the tape's EAR input and written by the border and the
// beeper; the paging port is written to the ROM, the RAM and the ULA's screen
// page alike. The decodes of the devices above the base (the AY, the disk
// interface) stay with those devices.
#pragma once

#include "core/device.h"

namespace xPorts
{

// ULA: xxxxxxxx xxxxxxx0 (0xFE conventionally).
constexpr bool IsUla(word port) { return !(port & 0x0001); }
// 128K paging: 0xxxxxxx xxxxxx0x (0x7FFD conventionally).
constexpr bool IsPaging(word port) { return !(port & 0x8002); }
// The idle bus, read as the ULA's floating bus: xxxxxxxx 11111111.
constexpr bool IsFloatingBus(word port) { return (port & 0x00FF) == 0x00FF; }
// Kempston joystick and mouse: xxxxxxxx xx0xxxxx.
constexpr bool IsKempston(word port) { return !(port & 0x0020); }

}//namespace xPorts
