// What a headless run does, as read from its command line.
#pragma once

#include <string>
#include <vector>

namespace xTools
{

// A key as the headless front end sends it.
struct eKeyName
{
	enum eKind
	{
		SPECTRUM,  // straight into the keyboard matrix
		BUTTON,    // a console button, sent as the SDL program sends it
	};
	eKind kind;
	char code;      // matrix key or the button's key code (0: none)
	int button;     // the console's button number (BUTTON only)
};

// Looks a name up (case-insensitive): A-Z, 0-9, SPACE, ENTER, CAPS, SYMBOL;
// UP, DOWN, LEFT, RIGHT, START, SELECT, BUTTON_A, BUTTON_B, BUTTON_X,
// BUTTON_Y, BUTTON_L, BUTTON_R.
bool FindKeyName(const std::string& name, eKeyName* key);

struct eScriptKey
{
	int frame;
	int duration;
	eKeyName key;
	std::string name;
};

struct eScriptWav
{
	enum { MIX = -1 };
	int source;  // xPlatform::eAudioSource, or MIX: what is heard
	std::string path;
};

// At the start of frame `frame`, step back `seconds` seconds, one at a time.
struct eScriptRewind
{
	int frame;
	int seconds;
};

struct eScript
{
	std::vector<std::string> opens;
	int frames = 0;
	std::vector<eScriptKey> keys;
	int tape_frame = -1;
	bool fast_tape = false;
	std::vector<std::pair<std::string, std::string>> sets;
	std::string screenshot;
	bool overlay = false;
	std::vector<eScriptWav> wavs;
	std::string save;
	std::vector<eScriptRewind> rewinds;
	bool bench = false;
	bool settings = false;
	bool help = false;
};

enum { KEY_DEFAULT_FRAMES = 2 };

// One --key argument, F:NAME[:D]; false when it is not one.
bool ParseKey(const std::string& spec, eScriptKey* key);
// A whole decimal number from min up to INT_MAX.
bool ParseNumber(const std::string& text, int min, int* value);

// False with a message naming the bad argument.
bool ParseArguments(int argc, const char* const* argv, eScript* script, std::string* error);

// The text --help prints.
const char* Usage();

}//namespace xTools
