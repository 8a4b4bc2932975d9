/*
 * Holds the state of two input devices that share the A5 = 0 decode. IsMousePort divides those
 * ports between them, so a read reaches only one of the two, and its IoRead replaces whatever an
 * earlier reader left in value.
 */
#include "core/kempston.h"

#include "core/ports.h"

enum
{
	MOUSE_BUTTONS = 0xFADF,
	MOUSE_X = 0xFBDF,
	MOUSE_Y = 0xFFDF,
	MOUSE_DECODE = 0xFA00, // A9, A11-A15 are not decoded
};

bool eKempstonMouse::IsMousePort(word port)
{
	// Setting the undecoded bits folds all mirrors onto one address: 0x01DF becomes 0xFBDF, the x
	// port.
	const word p = word(port | MOUSE_DECODE);
	return p == MOUSE_BUTTONS || p == MOUSE_X || p == MOUSE_Y;
}


bool eKempstonJoy::HandlesRead(word port) const
{
	return xPorts::IsKempston(port) && !eKempstonMouse::IsMousePort(port);
}

void eKempstonJoy::IoRead(word port, byte* value, int tact)
{
	(void)port;
	(void)tact;
	*value = state;
}

void eKempstonJoy::OnKey(char key, bool pressed)
{
	int bit;
	switch(key)
	{
	case 'r': bit = 0; break;
	case 'l': bit = 1; break;
	case 'd': bit = 2; break;
	case 'u': bit = 3; break;
	case 'f': bit = 4; break;
	default: return;
	}
	if(pressed)
		state |= byte(1 << bit);
	else
		state &= byte(~(1 << bit));
}

void eKempstonMouse::Reset()
{
	x = 31;
	y = 85;
	buttons = 0xFF;
}

bool eKempstonMouse::HandlesRead(word port) const
{
	return xPorts::IsKempston(port) && IsMousePort(port);
}

void eKempstonMouse::IoRead(word port, byte* value, int tact)
{
	(void)tact;
	switch(word(port | MOUSE_DECODE))
	{
	case MOUSE_X: *value = x; break;
	case MOUSE_Y: *value = y; break;
	case MOUSE_BUTTONS: *value = buttons; break;
	}
}

void eKempstonMouse::Move(int dx, int dy)
{
	// The cast wraps in both directions: 31 moved by -32 gives 255.
	x = byte(x + dx);
	y = byte(y + dy);
}

void eKempstonMouse::Button(int n, bool pressed)
{
	// Buttons are active low, and a number outside the byte is ignored.
	if(n < 0 || n > 7)
		return;
	if(pressed)
		buttons &= byte(~(1 << n));
	else
		buttons |= byte(1 << n);
}
