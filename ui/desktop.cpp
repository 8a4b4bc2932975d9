#include "ui/desktop.h"

#include <sys/time.h>

namespace xUi
{

int64_t TimeOfDay()
{
	timeval tv;
	gettimeofday(&tv, nullptr);
	return int64_t(tv.tv_sec) * 1000000 + tv.tv_usec;
}

static eClock clock_now = TimeOfDay;

void SetClock(eClock clock)
{
	clock_now = clock ? clock : TimeOfDay;
}

int64_t Now()
{
	return clock_now();
}

// Only moving through a dialog repeats. A repeated fire would choose a list
// entry again (entering the next directory by itself) and a repeated menu or
// keyboard key would open and close its dialog while the button is held.
static bool Repeats(uint8_t key)
{
	return key == 'u' || key == 'd' || key == 'l' || key == 'r';
}

eDesktop::eDesktop() : repeat_key(0), repeat_flags(0), repeat_first(false), repeat_time(0)
{
}

bool eDesktop::OnKey(uint8_t key, int flags)
{
	if(!(flags & xPlatform::KF_PRESSED))
	{
		if(key != repeat_key)
			return false;
		key = 0;
	}
	else if(key == repeat_key && !(flags & (xPlatform::KF_CAPS_SHIFT | xPlatform::KF_SYMBOL_SHIFT)))
		return false;
	else if(repeat_key && key && key != repeat_key)
	{
		// Only one key is held at a time, so the held key's own release will
		// never come through: give it now, or a button pressed by it (an
		// on-screen key held in the machine) would stay down once the new
		// key moves the focus away.
		eDialog::OnKey(0, repeat_flags & ~xPlatform::KF_PRESSED);
	}
	repeat_key = key;
	repeat_flags = flags;
	repeat_first = true;
	repeat_time = clock_now();
	return eDialog::OnKey(key, flags);
}

void eDesktop::Update()
{
	if(repeat_key && Repeats(repeat_key))
	{
		const int64_t now = clock_now();
		const int64_t elapsed = now - repeat_time;
		if(elapsed < 0)
			repeat_time = now; // the clock was set back: wait afresh
		else if(elapsed > (repeat_first ? FIRST_REPEAT_US : NEXT_REPEAT_US))
		{
			repeat_first = false;
			repeat_time = now;
			eDialog::OnKey(repeat_key, repeat_flags);
		}
	}
	eDialog::Update();
}

}//namespace xUi
