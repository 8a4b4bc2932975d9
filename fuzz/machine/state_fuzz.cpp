// Fuzzes the machine state loader and the state file reader: whatever the
// bytes, a load either fails and changes nothing or leaves a machine that
// runs. The input is tried as a bare machine state and as a state file.
#include "machine/dazuzo.h"
#include "machine/machine_state.h"
#include "machine/state_file.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static eDazuzo machine;
	// An earlier input may have left the machine with 512K, which a reset
	// keeps (it is a setting): the state's size follows the machine.
	machine.Reset();
	std::vector<byte> before(machine.StateSize());
	if(!machine.SaveState(before.data(), before.size()))
		abort();
	if(machine.LoadState(data, size))
		machine.Update();
	else
	{
		std::vector<byte> after(machine.StateSize());
		if(!machine.SaveState(after.data(), after.size()) || after != before)
			abort();
	}
	xStateFile::eBytes contents;
	if(xStateFile::Unpack(data, size, contents))
	{
		const byte* state;
		size_t n;
		if(xStateFile::FindSection(contents, xStateFile::Tag("MACH"), &state, &n) && machine.LoadState(state, n))
			machine.Update();
	}
	return 0;
}
