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
	static std::vector<byte> before(machine.StateSize());
	static std::vector<byte> after(machine.StateSize());
	machine.Reset();
	machine.SaveState(before.data(), before.size());
	if(machine.LoadState(data, size))
		machine.Update();
	else
	{
		machine.SaveState(after.data(), after.size());
		if(after != before)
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
