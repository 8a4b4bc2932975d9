#include "libretro/retro_options.h"

#include "options/option.h"

#include "libretro.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace xRetro
{

namespace
{

struct eCoreOption
{
	const char* option;      // our option's name
	const char* description; // what the frontend's menu shows
	// A menu command with a state (fast tape): a new value is reached by
	// pressing it, as in our menu, rather than by setting it.
	bool by_change;
};

// The settings a player changes per game; the rest (volume, drive, pause,
// the menu commands) stays in our own menu.
const eCoreOption kCoreOptions[] = {
	{ "mode 48k", "48K mode", false },
	{ "memory", "Memory", false },
	{ "sound chip", "Sound chip", false },
	{ "ay stereo", "AY stereo layout", false },
	{ "turbo sound", "TurboSound", false },
	{ "covox", "Covox", false },
	{ "sound", "Sound sources", false },
	{ "joystick", "Joystick", false },
	{ "auto-load", "Auto-load tapes and disks", false },
	{ "tape auto-start", "Tape auto-start", false },
	{ "fast tape", "Fast tape", true },
	{ "disk write-back", "Disk write-back", false },
};

struct eEntry
{
	const eCoreOption* core;
	xOptions::eOptionB* option;
	std::string key;
	std::string value; // "Description; default|other|..."
};

eEntry entries[MAX_CORE_OPTIONS];
retro_variable table[MAX_CORE_OPTIONS + 1];
int entry_count = -1;

void Build()
{
	entry_count = 0;
	for(const eCoreOption& c : kCoreOptions)
	{
		xOptions::eOptionB* o = xOptions::FindOption(c.option);
		if(!o || !o->Values() || !o->Value() || entry_count >= MAX_CORE_OPTIONS)
			continue;
		eEntry& e = entries[entry_count];
		e.core = &c;
		e.option = o;
		e.key = std::string("vantor_") + c.option;
		for(char& ch : e.key)
		{
			if(ch == ' ' || ch == '-')
				ch = '_';
		}
		// The current value first: libretro takes the first as the default.
		e.value = std::string(c.description) + "; " + o->Value();
		for(const char* const* v = o->Values(); *v; ++v)
		{
			if(strcmp(*v, o->Value()) != 0)
				e.value += std::string("|") + *v;
		}
		table[entry_count].key = e.key.c_str();
		table[entry_count].value = e.value.c_str();
		++entry_count;
	}
	table[entry_count].key = nullptr;
	table[entry_count].value = nullptr;
}

}//namespace

const retro_variable* CoreOptionTable()
{
	if(entry_count < 0)
		Build();
	return table;
}

bool ApplyCoreOptions(eGetVariable get, bool force)
{
	CoreOptionTable();
	bool changed = false;
	for(int i = 0; i < entry_count; ++i)
	{
		retro_variable var = { entries[i].key.c_str(), nullptr };
		if(!get(&var) || !var.value)
			continue;
		xOptions::eOptionB* o = entries[i].option;
		const bool same = o->Value() && strcmp(o->Value(), var.value) == 0;
		if(same && (!force || entries[i].core->by_change))
			continue;
		if(entries[i].core->by_change)
			o->Change(true);
		else
		{
			o->SetValue(var.value);
			o->Apply();
		}
		changed = true;
	}
	return changed;
}

}//namespace xRetro
