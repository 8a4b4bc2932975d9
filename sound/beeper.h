// The beeper: the speaker and MIC output bits of the ULA's port.
//
// Port: OUT to any port with A0 = 0 (xxxxxxxx xxxxxxx0); bit 4 drives the
// speaker, bit 3 the tape-output (MIC) line, both mixed into one mono level.
// The ULA sees the same write for the border. Time unit: 3.5 MHz T-states.
// The output goes through the loudspeaker's low-pass (eSpeakerFilter).
// Not emulated: the EAR input feeding back into the speaker.
#pragma once

#include "core/devices.h"
#include "core/ports.h"
#include "sound/device_sound.h"

class eBeeper : public eDeviceSound
{
public:
	enum
	{
		SPEAKER_BIT = 0x10,
		MIC_BIT = 0x08,
		SPEAKER_LEVEL = 8192,
		MIC_LEVEL = 1000,
	};
	eBeeper() { SpeakerFilter(true); }
	static eDeviceId Id() { return D_BEEPER; }

	// ULA port: A0 = 0.
	bool HandlesWrite(word port) const override { return xPorts::IsUla(port); }
	void IoWrite(word port, byte value, int tact) override;
	int IoFlags() const override { return IO_WRITE; }
};
