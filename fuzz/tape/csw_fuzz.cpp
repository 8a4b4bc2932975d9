// Fuzzes the CSW reader and plays what it makes.
#include "fuzz/tape/tape_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	FuzzTapeImage("csw", data, size);
	return 0;
}
