// Placeholder tape: to be replaced by the tape work.
#pragma once
#include "core/devices.h"
class eDazuzo;
class eTape : public eDevice
{
public:
	explicit eTape(eDazuzo* m) : machine(m) {}
	static eDeviceId Id() { return D_TAPE; }
	bool HandlesRead(word port) const override { return !(port & 1); }
	int IoFlags() const override { return IO_READ; }
private:
	eDazuzo* machine;
};
