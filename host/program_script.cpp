/*
 * Reads the command line in one pass from left to right into an eProgramScript and stops at the
 * first argument it cannot take. An option's value is the argument after it, and one bare argument
 * is the file to open.
 */
#include "host/program_script.h"


namespace xHost
{

// On false the script keeps what was read before the bad argument.
bool ParseProgramArguments(int argc, const char* const* argv, eProgramScript* script, std::string* error)
{
	*script = eProgramScript();
	for(int i = 1; i < argc; ++i)
	{
		const std::string arg = argv[i];
		const bool has_value = i + 1 < argc;
		// Reading goes on after this, so a bad argument behind --help still fails.
		if(arg == "--help" || arg == "-h")
			script->help = true;
		else if(arg == "--key")
		{
			xTools::eScriptKey key;
			if(!has_value || !xTools::ParseKey(argv[i + 1], &key))
			{
				*error = "--key needs FRAME:NAME[:FRAMES]";
				return false;
			}
			script->keys.push_back(key);
			// Steps over the value just used, which would otherwise be taken as the file to open.
			++i;
		}
		else if(arg == "--quit-after")
		{
			if(!has_value || !xTools::ParseNumber(argv[i + 1], 0, &script->quit_after))
			{
				*error = "--quit-after needs a number of frames";
				return false;
			}
			++i;
		}
		else if(arg == "--report")
			script->report = true;
		else if(!arg.empty() && arg[0] == '-')
		{
			*error = "unknown option " + arg;
			return false;
		}
		else if(script->open.empty())
			script->open = arg;
		else
		{
			*error = "one file at a time: " + arg;
			return false;
		}
	}
	return true;
}

const char* ProgramUsage()
{
	return "usage: vantor [FILE] [--key FRAME:NAME[:FRAMES]]... [--quit-after FRAMES] [--report]\n"
	       "  FILE                 a tape, disk, snapshot or zip to open (and, with auto-load, to start)\n"
	       "  --key F:NAME[:D]     press a key or console button at host frame F for D frames (2);\n"
	       "                       names as vantor-headless takes them\n"
	       "  --quit-after FRAMES  quit after that many host frames of 20.48 ms\n"
	       "  --report             on quitting, print the machine's frames, the host's time and\n"
	       "                       the CPU time the program used\n";
}

}//namespace xHost
