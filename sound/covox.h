// The Covox of the Pentagon: an 8-bit resistor-ladder DAC on port 0xFB.
//
// Port: OUT only, to any port whose low byte is 0xFB (xxxxxxxx 11111011).
// How many address bits a real one decodes is not known; the whole low byte
// keeps it clear of every other device here (A0 = 1: not the ULA; A1 = 1:
// not the AY nor the paging port; 0xFB is none of the disk interface's).
// Each OUT sets the output level at once: the value is unsigned, 0 the
// lowest, 0x80 the middle, 0xFF the highest; the CPU writes every sample.
// Full scale is about one AY channel at full volume, so sampled sound sits
// beside music at a like level. Mono. Time unit: 3.5 MHz T-states.
#pragma once

#include "core/devices.h"
#include "sound/device_sound.h"

class eCovox : public eDeviceSound
{
public:
	enum
	{
		PORT_LOW = 0xFB,
		STEP = 43,          // level per DAC step: 255 x 43 = 10965
	};
	static eDeviceId Id() { return D_COVOX; }

	eCovox() : enabled(true), value(0) {}

	bool HandlesWrite(word port) const override { return enabled && (port & 0xFF) == PORT_LOW; }
	void IoWrite(word port, byte v, int tact) override;
	int IoFlags() const override { return IO_WRITE; }

	// Off, the port is not decoded and the output falls silent; the machine
	// rebuilds its port tables after a change.
	void Enable(bool on);
	bool Enabled() const { return enabled; }
	byte Value() const { return value; }

	void SaveState(eStateWriter& out) const;
	bool LoadState(eStateReader& in, bool apply);

private:
	bool enabled;
	byte value;
};
