// Placeholder controller: to be replaced by the disk work.
#pragma once
#include "core/devices.h"
class eDazuzo;
class eRom;
class eWD1793 : public eDevice
{
public:
	eWD1793(eDazuzo* m, eRom* r) : machine(m), rom(r) {}
	static eDeviceId Id() { return D_WD1793; }
	int IoFlags() const override { return IO_READ | IO_WRITE; }
private:
	eDazuzo* machine;
	eRom* rom;
};
