// The command line of the headless front end.
#include "tools/headless_script.h"

#include "platform/console_buttons.h"
#include "platform/handler.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace xTools
{

// Tries single characters first, then the named Spectrum keys, then the buttons, so "a" is the
// letter key and only "BUTTON_A" reaches the button. key is written only on a match; an unknown or
// empty name leaves it alone.
bool FindKeyName(const std::string& name_in, eKeyName* key)
{
	std::string name;
	// toupper needs a value in the range of unsigned char; without the cast a negative char from a
	// non-ASCII byte would be undefined behaviour.
	for(char c : name_in)
		name.push_back(char(toupper(static_cast<unsigned char>(c))));
	if(name.size() == 1 && (isupper(static_cast<unsigned char>(name[0])) || isdigit(static_cast<unsigned char>(name[0]))))
	{
		*key = { eKeyName::SPECTRUM, name[0], -1 };
		return true;
	}
	struct eNamed { const char* name; char code; };
	// Letters are stored in upper case above, so these lower-case codes cannot collide with them:
	// "e" gives 'E', "enter" gives 'e'.
	static const eNamed spectrum_keys[] = {
		{ "SPACE", ' ' }, { "ENTER", 'e' }, { "CAPS", 'c' }, { "SYMBOL", 's' },
	};
	for(const eNamed& n : spectrum_keys)
	{
		if(name == n.name)
		{
			*key = { eKeyName::SPECTRUM, n.code, -1 };
			return true;
		}
	}
	// A button carries both its key code and its number; Spectrum keys have -1 as the number.
	struct eButtonName { const char* name; int button; };
	static const eButtonName buttons[] = {
		{ "UP", xPlatform::BUTTON_UP }, { "DOWN", xPlatform::BUTTON_DOWN },
		{ "LEFT", xPlatform::BUTTON_LEFT }, { "RIGHT", xPlatform::BUTTON_RIGHT },
		{ "START", xPlatform::BUTTON_START }, { "SELECT", xPlatform::BUTTON_SELECT },
		{ "BUTTON_A", xPlatform::BUTTON_A }, { "BUTTON_B", xPlatform::BUTTON_B },
		{ "BUTTON_X", xPlatform::BUTTON_X }, { "BUTTON_Y", xPlatform::BUTTON_Y },
		{ "BUTTON_L", xPlatform::BUTTON_L }, { "BUTTON_R", xPlatform::BUTTON_R },
	};
	for(const eButtonName& b : buttons)
	{
		if(name == b.name)
		{
			*key = { eKeyName::BUTTON, xPlatform::ButtonKey(b.button), b.button };
			return true;
		}
	}
	return false;
}

// A whole decimal number from min up to INT_MAX.
bool ParseNumber(const std::string& text, int min, int* value)
{
	// strtol by itself would skip leading blanks and take a sign, so " 5", "+5" and "-5" are
	// turned away here, as is empty text.
	if(text.empty() || !isdigit(static_cast<unsigned char>(text[0])))
		return false;
	// strtol sets errno on overflow but never clears it, so an old error would otherwise reject a
	// good number.
	errno = 0;
	char* end = nullptr;
	const long v = strtol(text.c_str(), &end, 10);
	// *end rejects trailing text such as "12x". Where long is wider than int, 3000000000 converts
	// without an error and the INT_MAX test catches it; where it is not, errno does. On failure
	// value is left as it was.
	if(errno || *end || v < min || v > INT_MAX)
		return false;
	*value = int(v);
	return true;
}

// F:NAME[:D]
bool ParseKey(const std::string& spec, eScriptKey* key)
{
	const size_t first = spec.find(':');
	if(first == std::string::npos)
		return false;
	const size_t second = spec.find(':', first + 1);
	// For "10:A:5" first is 2 and second is 4, so the name is 4 - 2 - 1 = 1 character from index
	// 3. For "10:A" second is npos and the name runs to the end.
	const std::string name = spec.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
	// Set beforehand, so it stands when the spec has no third part.
	key->duration = KEY_DEFAULT_FRAMES;
	if(!ParseNumber(spec.substr(0, first), 0, &key->frame) || !FindKeyName(name, &key->key))
		return false;
	// Everything after the second colon must be one number, so "10:A:5:6" fails on "5:6"; a
	// duration of 0 fails too.
	if(second != std::string::npos && !ParseNumber(spec.substr(second + 1), 1, &key->duration))
		return false;
	// The release frame is counted like any other frame.
	if(key->duration > INT_MAX - key->frame)
		return false;
	key->name = name;
	return true;
}

// F:SECONDS
static bool ParseRewind(const std::string& spec, eScriptRewind* rewind)
{
	const size_t colon = spec.find(':');
	// A second colon lands in the seconds part and fails there. frame may already be written when
	// the seconds are refused, so rewind is usable only on true.
	return colon != std::string::npos && ParseNumber(spec.substr(0, colon), 0, &rewind->frame) &&
	       ParseNumber(spec.substr(colon + 1), 1, &rewind->seconds);
}

// Matches case-sensitively, unlike key names: "AY" is refused. source is untouched on failure.
static bool ParseSource(const std::string& name, int* source)
{
	if(name == "mix")
		*source = eScriptWav::MIX;
	else if(name == "beeper")
		*source = xPlatform::AS_BEEPER;
	else if(name == "ay")
		*source = xPlatform::AS_AY;
	else if(name == "tape")
		*source = xPlatform::AS_TAPE;
	else
		return false;
	return true;
}

// Walks argv once from index 1, each option moving i past the values it takes. Parsing stops at
// the first bad argument with error set and script partly filled, so script is meant for use only
// on true. Repeatable options collect in command-line order; for the other options with a value
// the last one wins.
bool ParseArguments(int argc, const char* const* argv, eScript* script, std::string* error)
{
	*script = eScript();
	for(int i = 1; i < argc; ++i)
	{
		const std::string arg = argv[i];
		// The number of values the option takes, checked before reading them.
		auto values = [&](int n) {
			// With argc 3, an option at index 1 has room for one value (1 + 1 < 3) but not for
			// two. Only the count is checked, so "--open --bench" takes "--bench" as the path.
			if(i + n < argc)
				return true;
			*error = arg + " needs " + (n == 1 ? "a value" : "two values");
			return false;
		};
		// Parsing goes on after --help, so a bad option later in the line still fails.
		if(arg == "--help" || arg == "-h")
			script->help = true;
		else if(arg == "--open")
		{
			if(!values(1))
				return false;
			script->opens.push_back(argv[++i]);
		}
		else if(arg == "--frames")
		{
			if(!values(1))
				return false;
			if(!ParseNumber(argv[++i], 0, &script->frames))
			{
				*error = std::string("--frames: not a frame count: ") + argv[i];
				return false;
			}
		}
		else if(arg == "--key")
		{
			if(!values(1))
				return false;
			eScriptKey key;
			if(!ParseKey(argv[++i], &key))
			{
				*error = std::string("--key: expected FRAME:NAME[:FRAMES] with a known key name, released by frame ") +
				         std::to_string(INT_MAX) + ": " + argv[i];
				return false;
			}
			script->keys.push_back(key);
		}
		else if(arg == "--tape")
		{
			if(!values(1))
				return false;
			if(!ParseNumber(argv[++i], 0, &script->tape_frame))
			{
				*error = std::string("--tape: not a frame number: ") + argv[i];
				return false;
			}
		}
		else if(arg == "--fast-tape")
			script->fast_tape = true;
		else if(arg == "--set")
		{
			if(!values(1))
				return false;
			const std::string s = argv[++i];
			const size_t eq = s.find('=');
			// The first = splits, so "a=b=c" sets a to "b=c". The value may be empty, the name may
			// not.
			if(eq == std::string::npos || eq == 0)
			{
				*error = "--set: expected NAME=VALUE: " + s;
				return false;
			}
			script->sets.emplace_back(s.substr(0, eq), s.substr(eq + 1));
		}
		else if(arg == "--screenshot")
		{
			if(!values(1))
				return false;
			script->screenshot = argv[++i];
		}
		else if(arg == "--overlay")
			script->overlay = true;
		else if(arg == "--wav")
		{
			if(!values(2))
				return false;
			eScriptWav wav;
			if(!ParseSource(argv[i + 1], &wav.source))
			{
				*error = std::string("--wav: the source is mix, beeper, ay or tape: ") + argv[i + 1];
				return false;
			}
			wav.path = argv[i + 2];
			// Moved only now, since the reads above count from the option's own index.
			i += 2;
			script->wavs.push_back(wav);
		}
		else if(arg == "--save")
		{
			if(!values(1))
				return false;
			script->save = argv[++i];
		}
		else if(arg == "--rewind")
		{
			if(!values(1))
				return false;
			eScriptRewind rewind;
			if(!ParseRewind(argv[++i], &rewind))
			{
				*error = std::string("--rewind: expected FRAME:SECONDS, seconds at least 1: ") + argv[i];
				return false;
			}
			script->rewinds.push_back(rewind);
		}
		else if(arg == "--bench")
			script->bench = true;
		else if(arg == "--settings")
			script->settings = true;
		else
		{
			*error = "unknown option: " + arg;
			return false;
		}
	}
	return true;
}

const char* Usage()
{
	// Defaults and key names are spelled out in this text, so a change to KEY_DEFAULT_FRAMES or to
	// the tables in FindKeyName has to be repeated here by hand.
	return "usage: vantor-headless [options]\n"
	       "Runs the emulator without a display, for tests and scripts.\n"
	       "  --open PATH          open a snapshot, disk, tape or zip before the first frame (repeatable)\n"
	       "  --frames N           frames to run (default 0)\n"
	       "  --key F:NAME[:D]     press a key at frame F for D frames (default 2; repeatable)\n"
	       "                       Spectrum keys: A-Z 0-9 SPACE ENTER CAPS SYMBOL (straight to the keyboard;\n"
	       "                       keys pressed while CAPS or SYMBOL is held are shifted)\n"
	       "                       console buttons: UP DOWN LEFT RIGHT START SELECT BUTTON_A BUTTON_B\n"
	       "                       BUTTON_X BUTTON_Y BUTTON_L BUTTON_R (through the menu and the joystick)\n"
	       "  --tape F             start the tape at frame F\n"
	       "  --fast-tape          load tapes at full speed once a tape is in\n"
	       "  --set NAME=VALUE     set an option before the machine is reset, e.g. --set \"mode 48k=on\"\n"
	       "  --screenshot PATH    write the picture after the last frame as PNG\n"
	       "  --overlay            blend the on-screen menus into the screenshot\n"
	       "  --wav SOURCE PATH    record 44100 Hz 16-bit stereo WAV: mix (what is heard:\n"
	       "                       the \"sound\" option's sources at its \"volume\"), or\n"
	       "                       beeper, ay or tape alone at that volume\n"
	       "  --save PATH          save at the end by type (.sna snapshot, .png picture)\n"
	       "  --rewind F:SECONDS   at frame F step back SECONDS seconds, as holding the rewind button does (repeatable)\n"
	       "  --bench              print frames/s and T-states/s of the run on the last line\n"
	       "  --settings           read vantor.xml at start and write it at the end\n"
	       "  --help               this text\n";
}

}//namespace xTools
