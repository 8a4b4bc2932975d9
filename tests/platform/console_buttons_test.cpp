// Protects the console button table: keys, press/release flags, the L/R shifts and actions, START+SELECT quitting.
#include "platform/console_buttons.h"

#include "platform/handler.h"

#include <gtest/gtest.h>

using namespace xPlatform;

namespace
{

struct State { bool l, r, start, select; };

struct Case
{
	const char* what;
	State before;
	// A plain int, so the table can pass -1, 16 and 255; these must give key 0 with the flags
	// still filled in.
	int button;
	bool pressed;
	int mode;
	bool dialog;
	// 0 means no key. The diagonals 1, 3, 5 and 7 have none, and L and R send '<' and '>' only in
	// a dialog.
	char key;
	// Plain numbers instead of KF_ names, so a changed bit value fails the test. 0x4B is QAOP 0x40
	// plus pressed 0x01, CAPS SHIFT 0x02 and SYMBOL SHIFT 0x08. A release leaves the shift bits
	// out even while L and R are held.
	int flags;
	// quit comes with the press that completes START+SELECT. reset and next_sound wait for the
	// release of L or R outside a dialog, since until then the button may still turn out to be a
	// shift.
	bool quit, reset, next_sound;
	State after;
};

const State kFree = { false, false, false, false };
const State kL = { true, false, false, false };
const State kR = { false, true, false, false };
const State kLR = { true, true, false, false };
const State kStart = { false, false, true, false };
const State kSelect = { false, false, false, true };
const State kBoth = { false, false, true, true };

const Case cases[] =
{
	{ "up press, Kempston", kFree, 0, true, KF_KEMPSTON, false, 'u', 0x11, false, false, false, kFree },
	{ "left press, Cursor", kFree, 2, true, KF_CURSOR, false, 'l', 0x21, false, false, false, kFree },
	{ "down release, QAOP", kFree, 4, false, KF_QAOP, false, 'd', 0x40, false, false, false, kFree },
	{ "right press, Sinclair 2", kFree, 6, true, KF_SINCLAIR2, false, 'r', 0x81, false, false, false, kFree },
	{ "diagonal 1", kFree, 1, true, KF_KEMPSTON, false, 0, 0x11, false, false, false, kFree },
	{ "diagonal 3", kFree, 3, true, KF_KEMPSTON, false, 0, 0x11, false, false, false, kFree },
	{ "diagonal 5", kFree, 5, false, KF_KEMPSTON, false, 0, 0x10, false, false, false, kFree },
	{ "diagonal 7", kFree, 7, true, KF_KEMPSTON, false, 0, 0x11, false, false, false, kFree },
	{ "A is fire", kFree, 12, true, KF_KEMPSTON, false, 'f', 0x11, false, false, false, kFree },
	{ "B is ENTER", kFree, 13, true, KF_KEMPSTON, false, 'e', 0x11, false, false, false, kFree },
	{ "X is 1", kFree, 14, true, KF_KEMPSTON, false, '1', 0x11, false, false, false, kFree },
	{ "Y is SPACE", kFree, 15, true, KF_KEMPSTON, false, ' ', 0x11, false, false, false, kFree },
	{ "button 16", kFree, 16, true, KF_KEMPSTON, false, 0, 0x11, false, false, false, kFree },
	{ "button 255", kFree, 255, true, KF_KEMPSTON, false, 0, 0x11, false, false, false, kFree },
	{ "negative button", kFree, -1, true, KF_KEMPSTON, false, 0, 0x11, false, false, false, kFree },
	{ "L held adds CAPS SHIFT", kL, 14, true, KF_KEMPSTON, false, '1', 0x13, false, false, false, kL },
	{ "R held adds SYMBOL SHIFT", kR, 12, true, KF_CURSOR, false, 'f', 0x29, false, false, false, kR },
	{ "L and R held add both", kLR, 0, true, KF_QAOP, false, 'u', 0x4B, false, false, false, kLR },
	{ "release carries the mode bit only", kLR, 14, false, KF_KEMPSTON, false, '1', 0x10, false, false, false, kLR },
	{ "START alone opens the menu", kFree, 8, true, KF_KEMPSTON, false, 'm', 0x11, false, false, false, kStart },
	{ "SELECT alone opens the keyboard", kFree, 9, true, KF_KEMPSTON, false, 'k', 0x11, false, false, false, kSelect },
	{ "START while SELECT held quits", kSelect, 8, true, KF_KEMPSTON, false, 'm', 0x11, true, false, false, kBoth },
	{ "SELECT while START held quits", kStart, 9, true, KF_KEMPSTON, true, 'k', 0x11, true, false, false, kBoth },
	{ "START release with SELECT held", kBoth, 8, false, KF_KEMPSTON, false, 'm', 0x10, false, false, false, kSelect },
	{ "L press only holds L; its own press has no CAPS", kFree, 10, true, KF_KEMPSTON, false, 0, 0x11, false, false, false, kL },
	{ "L release resets", kL, 10, false, KF_KEMPSTON, false, 0, 0x10, false, true, false, kFree },
	{ "L press in a dialog holds L and sends <", kFree, 10, true, KF_KEMPSTON, true, '<', 0x11, false, false, false, kL },
	{ "L release in a dialog", kL, 10, false, KF_KEMPSTON, true, '<', 0x10, false, false, false, kFree },
	{ "R press only holds R", kFree, 11, true, KF_KEMPSTON, false, 0, 0x11, false, false, false, kR },
	{ "R release steps the sound source", kR, 11, false, KF_KEMPSTON, false, 0, 0x10, false, false, true, kFree },
	{ "R release in a dialog", kR, 11, false, KF_KEMPSTON, true, '>', 0x10, false, false, false, kFree },
	{ "R press in a dialog holds R and sends >", kFree, 11, true, KF_KEMPSTON, true, '>', 0x11, false, false, false, kR },
};

}//namespace

TEST(Buttons, NumbersBecomeKeysFlagsAndActions)
{
	for(const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		// Built anew for each row, so no row depends on another. Only the four held buttons are
		// seeded; an L put down this way has no record of a chord, which is why its release still
		// resets.
		eButtonState s;
		s.l = c.before.l;
		s.r = c.before.r;
		s.start = c.before.start;
		s.select = c.before.select;
		const eButtonEvent ev = OnButton(s, c.button, c.pressed, c.mode, c.dialog);
		EXPECT_EQ(ev.key, c.key);
		EXPECT_EQ(ev.flags, c.flags);
		EXPECT_EQ(ev.quit, c.quit);
		EXPECT_EQ(ev.reset, c.reset);
		EXPECT_EQ(ev.next_sound, c.next_sound);
		EXPECT_EQ(s.l, c.after.l);
		EXPECT_EQ(s.r, c.after.r);
		EXPECT_EQ(s.start, c.after.start);
		EXPECT_EQ(s.select, c.after.select);
	}
}

// A sequence of button events and what each asks for.
struct Step { int button; bool pressed; bool reset, next_sound, turbo_on, turbo_off; };

// Runs the steps against one state, since the actions depend on what came between a press and its
// release. Key and flags are not compared here. A failure names the sequence and the step, counted
// from 0.
void Play(const char* what, std::initializer_list<Step> steps)
{
	SCOPED_TRACE(what);
	eButtonState s;
	int n = 0;
	for(const Step& st : steps)
	{
		SCOPED_TRACE(n++);
		const eButtonEvent ev = OnButton(s, st.button, st.pressed, KF_KEMPSTON, false);
		EXPECT_EQ(ev.reset, st.reset);
		EXPECT_EQ(ev.next_sound, st.next_sound);
		EXPECT_EQ(ev.turbo_on, st.turbo_on);
		EXPECT_EQ(ev.turbo_off, st.turbo_off);
	}
}

TEST(Buttons, LAndRActOncePerPressUnlessUsedAsShiftsAndTogetherRunTurbo)
{
	Play("a tap of L resets once", { { BUTTON_L, true, false, false, false, false }, { BUTTON_L, false, true, false, false, false } });
	Play("a tap of R steps the sound once", { { BUTTON_R, true, false, false, false, false }, { BUTTON_R, false, false, true, false, false } });
	Play("L as CAPS SHIFT for X does not reset", { { BUTTON_L, true, false, false, false, false },
		{ BUTTON_X, true, false, false, false, false }, { BUTTON_X, false, false, false, false, false },
		{ BUTTON_L, false, false, false, false, false } });
	// R goes up before A here: the chord counts from A's press, so the order of the releases does
	// not matter.
	Play("R as SYMBOL SHIFT for A does not step", { { BUTTON_R, true, false, false, false, false },
		{ BUTTON_A, true, false, false, false, false }, { BUTTON_R, false, false, false, false, false },
		{ BUTTON_A, false, false, false, false, false } });
	// Turbo starts with the press that completes the pair and ends with the first release. Both
	// taps are spent by then, so neither R nor L acts when it goes up.
	Play("L and R held together: turbo, no actions", { { BUTTON_L, true, false, false, false, false },
		{ BUTTON_R, true, false, false, true, false }, { BUTTON_R, false, false, false, false, true },
		{ BUTTON_L, false, false, false, false, false } });
	// A second press of a held L is neither a new tap nor another button joining it, so the first
	// release still resets. The second release finds L already up and does nothing.
	Play("a repeated press report changes nothing", { { BUTTON_L, true, false, false, false, false },
		{ BUTTON_L, true, false, false, false, false }, { BUTTON_L, false, true, false, false, false },
		{ BUTTON_L, false, false, false, false, false } });
	// The mark a chord leaves on L must be gone by its next press, or the tap in the last two
	// steps would be lost.
	Play("the next tap after a chord acts again", { { BUTTON_L, true, false, false, false, false },
		{ BUTTON_A, true, false, false, false, false }, { BUTTON_L, false, false, false, false, false },
		{ BUTTON_L, true, false, false, false, false }, { BUTTON_L, false, true, false, false, false } });
}

TEST(Buttons, StartThenSelectQuitsOnlyOnce)
{
	eButtonState s;
	EXPECT_FALSE(OnButton(s, BUTTON_START, true, KF_KEMPSTON, false).quit);
	// The dialog flag is set from here on, because START alone opens the menu; quitting has to
	// work over it.
	EXPECT_TRUE(OnButton(s, BUTTON_SELECT, true, KF_KEMPSTON, true).quit);
	EXPECT_FALSE(OnButton(s, BUTTON_SELECT, false, KF_KEMPSTON, true).quit);
	EXPECT_FALSE(OnButton(s, BUTTON_START, false, KF_KEMPSTON, true).quit);
	// SELECT alone must not quit. This fails if the release of START, made with the dialog flag
	// set, had left it held.
	EXPECT_FALSE(OnButton(s, BUTTON_SELECT, true, KF_KEMPSTON, false).quit);
}

// R held alone is the rewind button; another button joining it makes a
// SYMBOL SHIFT combination instead, and a dialog keeps R for itself.
TEST(Buttons, RHeldAloneRewinds)
{
	struct eStep
	{
		int button;
		bool pressed;
		bool dialog;
		// 1 starts rewinding, -1 ends it, 0 changes nothing. A release of R gives -1 even when a
		// joining button has already ended it or the press fell in a dialog, so -1 can come
		// without a 1 before it.
		int rewind;
	};
	const eStep steps[] = {
		{ BUTTON_R, true, false, 1 },
		{ BUTTON_R, false, false, -1 },
		{ BUTTON_R, true, false, 1 },
		{ BUTTON_X, true, false, -1 },
		{ BUTTON_X, false, false, 0 },
		{ BUTTON_R, false, false, -1 },
		{ BUTTON_X, true, false, 0 },
		{ BUTTON_R, true, true, 0 },
		{ BUTTON_R, false, true, -1 },
		{ BUTTON_L, true, false, 0 },
	};
	eButtonState s;
	int i = 0;
	for(const eStep& step : steps)
	{
		EXPECT_EQ(OnButton(s, step.button, step.pressed, KF_KEMPSTON, step.dialog).rewind, step.rewind) << "step " << i;
		++i;
	}
}

TEST(Buttons, AReleaseSendsWhatItsPressDidAndReachesTheMachineIfThePressDid)
{
	// Hides the table type of the same name above. The state remembers where a press went: the
	// release carries KF_HELD_IN_MACHINE when no dialog was open at the press, whatever is open at
	// the release. Otherwise a key that went down in the machine could stay down there after a
	// menu opened.
	struct Case { const char* what; bool dialog_at_press, dialog_at_release; int release_flags; };
	const Case cases[] = {
		{ "no dialog at either", false, false, KF_KEMPSTON | KF_HELD_IN_MACHINE },
		{ "a dialog opened in between", false, true, KF_KEMPSTON | KF_HELD_IN_MACHINE },
		{ "the dialog closed in between", true, false, KF_KEMPSTON },
		{ "a dialog at both", true, true, KF_KEMPSTON },
	};
	for(const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		eButtonState s;
		const eButtonEvent down = OnButton(s, BUTTON_X, true, KF_KEMPSTON, c.dialog_at_press);
		EXPECT_EQ(down.key, '1');
		const eButtonEvent up = OnButton(s, BUTTON_X, false, KF_KEMPSTON, c.dialog_at_release);
		EXPECT_EQ(up.key, '1');
		EXPECT_EQ(up.flags, c.release_flags);
		// A stray release afterwards carries nothing of the press.
		EXPECT_EQ(OnButton(s, BUTTON_X, false, KF_KEMPSTON, false).flags, KF_KEMPSTON);
	}
}
