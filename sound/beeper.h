// Placeholder beeper: to be replaced by the sound work.
#pragma once
#include "core/devices.h"
class eBeeper : public eDevice
{
public:
	static eDeviceId Id() { return D_BEEPER; }
	bool HandlesWrite(word port) const override { return !(port & 1); }
	int IoFlags() const override { return IO_WRITE; }
};
