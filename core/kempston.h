// The Kempston joystick and the Kempston mouse.
//
// Joystick: IN with A5 = 0, except the three mouse ports; reads 000FUDLR
// (1 = active). Mouse: IN with A5 = 0 and (port | 0xFA00) one of 0xFBDF (x),
// 0xFFDF (y), 0xFADF (buttons, 0 = pressed); only A0-A8 and A10 decide.
// Neither depends on time.
#pragma once

#include "core/devices.h"
#include "core/state_stream.h"

class eKempstonJoy : public eDevice
{
public:
	eKempstonJoy() : state(0) {}
	static eDeviceId Id() { return D_KEMPSTON_JOY; }

	void Init() override { Reset(); }
	void Reset() override { state = 0; }
	bool HandlesRead(word port) const override;
	void IoRead(word port, byte* value, int tact) override;
	int IoFlags() const override { return IO_READ; }

	// 'r', 'l', 'd', 'u', 'f'; other codes are ignored.
	void OnKey(char key, bool pressed);
	byte State() const { return state; }
	void SaveState(eStateWriter& out) const { out.U8(state); }
	bool LoadState(eStateReader& in, bool apply)
	{
		const byte s = in.U8();
		if(in.Ok() && apply)
			state = s;
		return in.Ok();
	}

private:
	byte state;
};

class eKempstonMouse : public eDevice
{
public:
	eKempstonMouse() : x(0), y(0), buttons(0xFF) {}
	static eDeviceId Id() { return D_KEMPSTON_MOUSE; }

	void Init() override { Reset(); }
	void Reset() override;
	bool HandlesRead(word port) const override;
	void IoRead(word port, byte* value, int tact) override;
	int IoFlags() const override { return IO_READ; }

	// Relative motion, wrapping modulo 256 like the real counters.
	void Move(int dx, int dy);
	void Button(int n, bool pressed);

	byte X() const { return x; }
	byte Y() const { return y; }
	byte Buttons() const { return buttons; }
	void SaveState(eStateWriter& out) const
	{
		out.U8(x);
		out.U8(y);
		out.U8(buttons);
	}
	bool LoadState(eStateReader& in, bool apply)
	{
		const byte nx = in.U8(), ny = in.U8(), nb = in.U8();
		if(in.Ok() && apply)
		{
			x = nx;
			y = ny;
			buttons = nb;
		}
		return in.Ok();
	}

	static bool IsMousePort(word port);

private:
	byte x, y, buttons;
};
