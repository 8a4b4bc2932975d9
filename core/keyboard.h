// The Spectrum keyboard matrix: 8 half-rows of 5 keys.
//
// Port decode: IN with A0 = 0. Address bits A8-A15 select half-rows (0 =
// selected); several may be selected at once. Bit 6 is left 0 here: the tape
// input, later in the read list, sets it. Time does not matter to it.
#pragma once

#include "core/devices.h"
#include "core/ports.h"
#include "core/state_stream.h"

class eKeyboard : public eDevice
{
public:
	eKeyboard() { Reset(); }
	static eDeviceId Id() { return D_KEYBOARD; }

	void Init() override { Reset(); }
	void Reset() override;
	bool HandlesRead(word port) const override { return xPorts::IsUla(port); }
	void IoRead(word port, byte* value, int tact) override;
	int IoFlags() const override { return IO_READ; }

	// Every event also sets both shift keys from caps and symbol.
	void OnKey(char key, bool pressed, bool caps, bool symbol);
	byte Row(int r) const { return rows[r]; }
	void SaveState(eStateWriter& out) const { out.Bytes(rows, sizeof(rows)); }
	bool LoadState(eStateReader& in, bool apply)
	{
		byte r[8];
		in.Bytes(r, sizeof(r));
		if(in.Ok() && apply)
			for(int i = 0; i < 8; ++i)
				rows[i] = r[i];
		return in.Ok();
	}

private:
	void Set(int row, int bit, bool pressed);
	byte rows[8];
};
