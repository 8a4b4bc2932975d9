// Placeholder AY: to be replaced by the sound work.
#pragma once
#include "core/devices.h"
class eAY : public eDevice
{
public:
	static eDeviceId Id() { return D_AY; }
	bool HandlesRead(word port) const override { return (port & 0xC0FF) == 0xC0FD; }
	bool HandlesWrite(word port) const override { return (port & 0x8002) == 0x8000; }
	int IoFlags() const override { return IO_READ | IO_WRITE; }
};
