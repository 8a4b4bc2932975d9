// The SDL program's command line: a file to open at start, and for
// scripted runs (tests, measurements) keys sent at given host frames, a host
// frame to quit at and a report of the frames run against the host's clock.
#pragma once

#include "tools/headless_script.h"

#include <string>
#include <vector>

namespace xHost
{

struct eProgramScript
{
	std::string open;                     // a file to open, "" for none
	std::vector<xTools::eScriptKey> keys; // at host frames (ticks of 20480 us)
	int quit_after = -1;                  // host frames; -1: run until closed
	bool report = false;
	bool help = false;
};

// False with a message naming the bad argument.
bool ParseProgramArguments(int argc, const char* const* argv, eProgramScript* script, std::string* error);
const char* ProgramUsage();

}//namespace xHost
