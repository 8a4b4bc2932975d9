// The flags that travel with every key between a front end, the handler and
// the on-screen interface: whether the key went down or up, the two Spectrum
// shift keys held with it, the joystick mode the front end is in, and whether
// the on-screen interface sent it itself.
#pragma once

namespace xPlatform
{

enum eKeyFlag
{
	KF_PRESSED = 0x01,        // pressed (set) or released (clear)
	KF_CAPS_SHIFT = 0x02,     // CAPS SHIFT held
	KF_SYMBOL_SHIFT = 0x08,   // SYMBOL SHIFT held
	KF_KEMPSTON = 0x10,       // joystick modes: exactly one is set by the host
	KF_CURSOR = 0x20,
	KF_QAOP = 0x40,
	KF_SINCLAIR2 = 0x80,
	KF_FROM_UI = 0x100,       // sent by the user interface itself: not offered to it again
	KF_TAP = 0x200,           // a press of a fixed short length; its release is ignored
	// A release whose press reached the machine: it reaches the machine too,
	// even when a dialog opened in between and takes the keys.
	KF_HELD_IN_MACHINE = 0x400,
	KF_JOYSTICK_MODES = KF_KEMPSTON | KF_CURSOR | KF_QAOP | KF_SINCLAIR2
};

}//namespace xPlatform
