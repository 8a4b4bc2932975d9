// vantor-headless: the emulator without display or sound output, driven by
// its command line: open files, press keys and buttons, run frames, write a
// screenshot, sound and a snapshot.
#include "tools/headless_runner.h"
#include "tools/headless_script.h"

#include <cstdio>

int main(int argc, char** argv)
{
	xTools::eScript script;
	std::string error;
	if(!xTools::ParseArguments(argc, argv, &script, &error))
	{
		fprintf(stderr, "vantor-headless: %s\nTry vantor-headless --help.\n", error.c_str());
		return xTools::EXIT_USAGE;
	}
	if(script.help)
	{
		fputs(xTools::Usage(), stdout);
		return xTools::EXIT_OK;
	}
	return xTools::RunHeadless(script, stdout, stderr);
}
