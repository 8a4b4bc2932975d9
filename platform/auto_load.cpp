#include "platform/auto_load.h"

#include "core/memory.h"
#include "core/rom.h"
#include "core/roms/rom_images.h"
#include "machine/dazuzo.h"
#include "platform/key_flags.h"

#include <cstring>

namespace xPlatform
{

void eAutoLoad::Begin(eKind k, bool mode_48k)
{
	kind = k;
	frame = ready = 0;
	typing = down = false;
	steps = next = wait = 0;
	choice = mode_48k ? 0 : k == TAPE ? '1' : '3';
}

void eAutoLoad::Add(char key, int flags)
{
	if(steps < MAX_STEPS)
		script[steps++] = { key, flags };
}

// What to type into the BASIC that is waiting now.
void eAutoLoad::Script(const eDazuzo& machine)
{
	steps = 0;
	const int page = machine.Get<eRom>()->Page();
	eMemory* memory = machine.Memory();
	const bool built_in = !memcmp(memory->Get(page), BuiltInRomImage(page), ROM_PAGE_SIZE);
	if(page == eMemory::P_ROM_128 && !built_in)
	{
		Add('e', 0); // the 128K menu's first item loads from tape
		return;
	}
	if(page == eMemory::P_ROM_48 && !built_in)
		Add('J', 0); // LOAD in keyword mode
	else
	{
		for(const char* c = "LOAD"; *c; ++c)
			Add(*c, 0);
		Add(' ', 0);
	}
	Add('P', KF_SYMBOL_SHIFT); // "
	Add('P', KF_SYMBOL_SHIFT);
	Add('e', 0);
}

bool eAutoLoad::Frame(const eDazuzo& machine, bool keyboard_read, eKeyQueue::eApply apply, void* context)
{
	if(kind == NONE)
		return false;
	++frame;
	if(choice)
	{
		// The menu takes a key held through the reset as chosen.
		if(frame == 1)
			apply(context, choice, KF_FROM_UI | KF_PRESSED);
		else if(frame == CHOICE_FRAMES)
		{
			apply(context, choice, KF_FROM_UI);
			choice = 0;
			if(kind == DISK)
			{
				kind = NONE; // the disk system boots the disk itself
				return true;
			}
		}
		return false;
	}
	if(!typing)
	{
		const int page = machine.Get<eRom>()->Page();
		const bool basic = page == eMemory::P_ROM_48 || page == eMemory::P_ROM_128;
		ready = basic && keyboard_read ? ready + 1 : 0;
		if(ready < READY_FRAMES)
		{
			if(frame > GIVE_UP_FRAMES)
				kind = NONE;
			return false;
		}
		Script(machine);
		typing = true;
		wait = 0;
	}
	if(wait && --wait)
		return false;
	const eStep& s = script[next];
	if(!down)
	{
		apply(context, s.key, KF_FROM_UI | KF_PRESSED | s.flags);
		down = true;
		wait = PRESS_FRAMES;
		return false;
	}
	apply(context, s.key, KF_FROM_UI);
	down = false;
	wait = GAP_FRAMES;
	if(++next < steps)
		return false;
	kind = NONE;
	return true;
}

}//namespace xPlatform
