// The root of the control tree, owned by the handler. It turns the host's
// press and release events into the keys the controls see (a release becomes
// key 0, and only for the key held) and repeats a held direction key: once
// 200 ms after the press, then every 20 ms until release. Time is the wall
// clock (time of day, microseconds); tests and scripted front ends install
// their own clock with SetClock.
#pragma once

#include "ui/dialog.h"

namespace xUi
{

// Microseconds on some fixed scale; only differences are used.
typedef int64_t (*eClock)();
int64_t TimeOfDay();
// Replaces the clock of every desktop; null restores the time of day.
void SetClock(eClock clock);
// The installed clock's time: what key repeat and message times count in.
int64_t Now();

class eDesktop : public eDialog
{
public:
	enum { FIRST_REPEAT_US = 200000, NEXT_REPEAT_US = 20000 };

	eDesktop();
	void Update() override;
	bool OnKey(uint8_t key, int flags) override;

	uint8_t repeat_key;  // the key held, 0 = none
	int repeat_flags;
	bool repeat_first;   // the first, longer, delay is running
	int64_t repeat_time; // when the key was pressed or last repeated
};

}//namespace xUi
