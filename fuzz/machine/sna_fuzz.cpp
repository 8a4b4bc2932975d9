// Fuzzes the SNA snapshot loader.
#include "fuzz/machine/snapshot_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	FuzzSnapshot("sna", data, size);
	return 0;
}
