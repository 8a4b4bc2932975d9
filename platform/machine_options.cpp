// "mode 48k", "tape auto-start", "memory", "sound chip", "ay stereo", "turbo sound" and "covox": settings of the machine's own
// hardware, applied to the machine the handler owns.
#include "platform/machine_options.h"

#include "machine/dazuzo.h"
#include "options/option.h"
#include "platform/dazuzo_handler.h"
#include "sound/ay.h"
#include "tape/tape.h"

namespace xPlatform
{

enum
{
	ORDER_SOUND_CHIP = 24,
	ORDER_AY_STEREO = 25,
	ORDER_TURBO_SOUND = 26,
	ORDER_COVOX = 27,
	ORDER_TAPE_AUTO_START = 46,
	ORDER_MODE_48K = 65,
	ORDER_MEMORY = 66,
};

// The 48K machine: ROM, RAM and ULA stop decoding the 128K paging port at
// once; the ROM in use stays until the next reset maps 48K BASIC.
static class eOption48K : public xOptions::eOptionBool
{
public:
	eOption48K() { stored = true; }
	const char* Name() const override { return "mode 48k"; }
	int Order() const override { return ORDER_MODE_48K; }
	void Change(bool next) override
	{
		eOptionBool::Change(next);
		Apply();
	}
	void Apply() override
	{
		eDazuzo* machine = Machine();
		if(machine && machine->Mode48k() != value)
			machine->Mode48k(value);
	}
} op_48k;

// The deck starts when a loader reads it and stops when none has for a while.
static class eOptionTapeAutoStart : public xOptions::eOptionBool
{
public:
	eOptionTapeAutoStart()
	{
		stored = true;
		in_menu = false;
		in_settings_page = true;
		Set(true);
	}
	const char* Name() const override { return "tape auto-start"; }
	int Order() const override { return ORDER_TAPE_AUTO_START; }
	void Change(bool next) override
	{
		eOptionBool::Change(next);
		Apply();
	}
	void Apply() override
	{
		if(eDazuzo* machine = Machine())
			machine->Get<eTape>()->AutoStart(value);
	}
} op_tape_auto_start;

// 128K or 512K of RAM. 512K pages through bits 6 and 7 of the paging port
// too; programs that know nothing of it leave those bits 0, so the choice
// takes effect at once, without a reset.
static class eOptionMemory : public xOptions::eOptionInt
{
public:
	eOptionMemory()
	{
		stored = true;
		in_menu = false;
		in_settings_page = true;
	}
	const char* Name() const override { return "memory"; }
	int Order() const override { return ORDER_MEMORY; }
	const char* const* Values() const override
	{
		static const char* const values[] = { "128k", "512k", nullptr };
		return values;
	}
	void Change(bool next) override
	{
		Cycle(0, 2, next);
		Apply();
	}
	void Apply() override
	{
		if(eDazuzo* machine = Machine())
			machine->Memory512k(value == 1);
	}
} op_memory;

static void ApplySoundSettings();

static class eOptionSoundChip : public xOptions::eOptionInt
{
public:
	eOptionSoundChip() { stored = true; }
	const char* Name() const override { return "sound chip"; }
	int Order() const override { return ORDER_SOUND_CHIP; }
	const char* const* Values() const override
	{
		static const char* const values[] = { "ay", "ym", nullptr };
		return values;
	}
	void Change(bool next) override
	{
		Cycle(0, 2, next);
		Apply();
	}
	void Apply() override { ApplySoundSettings(); }
} op_sound_chip;

static class eOptionAYStereo : public xOptions::eOptionInt
{
public:
	eOptionAYStereo() { stored = true; }
	const char* Name() const override { return "ay stereo"; }
	int Order() const override { return ORDER_AY_STEREO; }
	const char* const* Values() const override
	{
		static const char* const values[] = { "abc", "acb", "bac", "bca", "cab", "cba", "mono", nullptr };
		return values;
	}
	void Change(bool next) override
	{
		Cycle(0, 7, next);
		Apply();
	}
	void Apply() override { ApplySoundSettings(); }
} op_ay_stereo;

// The Pentagon's add-ons, both on by default: software that knows nothing
// of them never writes what they answer to (0xFE or 0xFF to the AY's select
// port, anything to port 0xFB).
class eOptionHardware : public xOptions::eOptionBool
{
public:
	eOptionHardware(const char* option_name, int order, void (eDazuzo::*apply)(bool))
		: name(option_name), order_value(order), switch_on(apply)
	{
		stored = true;
		in_menu = false;
		in_settings_page = true;
		Set(true);
	}
	const char* Name() const override { return name; }
	int Order() const override { return order_value; }
	void Change(bool next) override
	{
		eOptionBool::Change(next);
		Apply();
	}
	void Apply() override
	{
		if(eDazuzo* machine = Machine())
			(machine->*switch_on)(value);
	}

private:
	const char* name;
	int order_value;
	void (eDazuzo::*switch_on)(bool);
};

static eOptionHardware op_turbo_sound("turbo sound", ORDER_TURBO_SOUND, &eDazuzo::TurboSound);
static eOptionHardware op_covox("covox", ORDER_COVOX, &eDazuzo::Covox);

static void ApplySoundSettings()
{
	if(eDazuzo* machine = Machine())
	{
		// Both chips of TurboSound sound alike and take the same stereo layout.
		machine->Get<eAY>()->ApplySoundSettings(op_sound_chip, op_ay_stereo);
		machine->SecondAY()->ApplySoundSettings(op_sound_chip, op_ay_stereo);
	}
}

bool Mode48kSelected()
{
	return op_48k;
}

}//namespace xPlatform
