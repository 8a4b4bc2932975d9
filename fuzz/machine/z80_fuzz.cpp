// Fuzzes the Z80 snapshot loader.
#include "fuzz/machine/snapshot_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	FuzzSnapshot("z80", data, size);
	return 0;
}
