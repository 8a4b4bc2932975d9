// Runs a headless script over the program's handler.
#pragma once

#include "tools/headless_script.h"

#include <cstdio>

namespace xTools
{

enum { EXIT_OK = 0, EXIT_FAILED = 1, EXIT_USAGE = 2 };

// Called after each frame the script runs: a front end
// that does more per frame than the headless one (such as converting the
// picture for a display) puts that here.
typedef void (*eFrameHook)();

// Starts the handler, runs the script and shuts the handler down again; the
// console's menu program is never started. Messages go to err, the --bench
// line to out. Returns an EXIT_ code.
int RunHeadless(const eScript& script, FILE* out, FILE* err, eFrameHook each_frame = nullptr);

}//namespace xTools
