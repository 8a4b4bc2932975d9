// One libFuzzer entry for a snapshot reader on a long-lived machine.
#pragma once

#include "machine/dazuzo.h"

inline void FuzzSnapshot(const char* type, const uint8_t* data, size_t size)
{
	static eDazuzo* machine = new eDazuzo;
	machine->LoadSnapshot(type, data, size);
}
