// Protects the emulator handler: key routing to the user interface, joysticks and matrix, the actions and their results, pausing and full speed, picture, overlay and sound sources.
#include "core/kempston.h"
#include "core/keyboard.h"
#include "machine/dazuzo.h"
#include "platform/dazuzo_handler.h"
#include "platform/rewind_control.h"
#include "sound/ay.h"
#include "sound/beeper.h"
#include "tape/tape.h"
#include "tests/platform/quiet_session.h"
#include "tests/platform/tape_builder.h"
#include "tests/platform/test_files.h"
#include "z80/z80.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

using namespace xPlatform;

// A desktop whose dialog the test opens and closes.
class eFakeDesktop : public eOnScreenUi
{
public:
	// Registers itself in current, because MakeFakeDesktop has no way to hand the object to the
	// test. The destructor clears the pointer again, so current is null whenever no desktop
	// exists.
	eFakeDesktop() { current = this; }
	~eFakeDesktop() override { current = nullptr; }
	// Every key offered is recorded, even with the dialog closed, so a test can tell a key that
	// was offered and passed on from one that bypassed the desktop. The result claims the key just
	// while open is set.
	bool OnKey(char key, int flags) override
	{
		keys.push_back({ key, flags });
		return open;
	}
	bool DialogOpen() const override { return open; }
	void Update() override { ++updates; }
	const uint32_t* Overlay() const override { return overlay; }

	struct eKey { char key; int flags; };
	std::vector<eKey> keys;
	bool open = false;
	int updates = 0;
	// Only the address matters: the tests compare it with what OverlayData returns and never look
	// at the pixels.
	uint32_t overlay[SCREEN_WIDTH * SCREEN_HEIGHT] = {};
	static eFakeDesktop* current;
};
eFakeDesktop* eFakeDesktop::current = nullptr;

eOnScreenUi* MakeFakeDesktop()
{
	return new eFakeDesktop;
}

class Handler : public ::testing::Test
{
protected:
	// The session carries the desktop's factory, so it must be set before OnInit. The two
	// assertions stop a test here if either object is missing, since M() and Desktop() are
	// dereferenced without a check.
	void SetUp() override
	{
		h->Session(xTestHandler::QuietSession(&MakeFakeDesktop));
		h->OnInit();
		ASSERT_NE(h->Machine(), nullptr);
		ASSERT_NE(eFakeDesktop::current, nullptr);
	}
	void TearDown() override
	{
		// DazuzoHandler() gives every test the same handler, so a pause request left by one test
		// would hold the machine in the next. The loop drops as many as are outstanding.
		while(h->PauseCounter() > 0)
			h->PauseVideo(false);
		h->OnDone();
	}
	eDazuzo* M() { return h->Machine(); }
	eKeyboard* Keys() { return M()->Get<eKeyboard>(); }
	eFakeDesktop* Desktop() { return eFakeDesktop::current; }
	// Writes a small tape into the test's own directory and opens it through the handler. A failed
	// write short-circuits, so the result is true only if both steps worked.
	bool InsertTape()
	{
		const std::string path = dir / "t.tap";
		return xTestFiles::WriteFile(path, xTestFiles::BorderProgramTap(4)) && h->OnOpenFile(path.c_str());
	}
	// Compares the eight rows as read from two keyboards. The tests drive a second eKeyboard
	// directly and compare with it, so no expected row bits need to be spelled out.
	static bool SameMatrix(const eKeyboard& a, const eKeyboard& b)
	{
		for(int r = 0; r < 8; ++r)
		{
			if(a.Row(r) != b.Row(r))
				return false;
		}
		return true;
	}

	eDazuzoHandler* h = DazuzoHandler();
	xTestFiles::eTempDir dir;
};

TEST_F(Handler, IsTheProgramsOneHandler)
{
	// The qualification is needed: inside a test, plain Handler would name the fixture class.
	EXPECT_EQ(xPlatform::Handler(), h);
	EXPECT_STREQ(h->WindowCaption(), "Vantor");
}

TEST_F(Handler, JoystickModesTranslateToTheMatrix)
{
	// The first three fields are what the host sends: key code, joystick mode bit and extra shift
	// flags. The last two are what the matrix should show: the key, and whether CAPS SHIFT is down
	// with it.
	struct Case { char key; int mode; int extra; char matrix_key; bool caps; };
	const Case cases[] = {
		// Cursor: directions are CAPS SHIFT with 5-8, fire a plain 0.
		{ 'u', KF_CURSOR, 0, '7', true },
		{ 'd', KF_CURSOR, 0, '6', true },
		{ 'l', KF_CURSOR, 0, '5', true },
		{ 'r', KF_CURSOR, 0, '8', true },
		{ 'f', KF_CURSOR, 0, '0', false },
		{ 'f', KF_CURSOR, KF_CAPS_SHIFT, '0', false },
		// QAOP and Sinclair 2: CAPS SHIFT follows the host's shift flag.
		{ 'u', KF_QAOP, 0, 'Q', false },
		{ 'd', KF_QAOP, 0, 'A', false },
		{ 'l', KF_QAOP, 0, 'O', false },
		{ 'r', KF_QAOP, KF_CAPS_SHIFT, 'P', true },
		{ 'f', KF_QAOP, 0, ' ', false },
		{ 'f', KF_QAOP, KF_CAPS_SHIFT, ' ', true },
		{ 'u', KF_SINCLAIR2, 0, '9', false },
		{ 'd', KF_SINCLAIR2, 0, '8', false },
		{ 'l', KF_SINCLAIR2, 0, '6', false },
		{ 'r', KF_SINCLAIR2, 0, '7', false },
		{ 'f', KF_SINCLAIR2, 0, '0', false },
		// Matrix keys pass unchanged in every mode.
		{ 'A', KF_CURSOR, 0, 'A', false },
		{ 'e', KF_QAOP, KF_SYMBOL_SHIFT, 'e', false },
		{ '1', 0, KF_CAPS_SHIFT, '1', true },
		// Without a mode bit the joystick codes reach no matrix key.
		{ 'u', 0, 0, 'u', false },
	};
	for(const Case& c : cases)
	{
		// Runs twice for each row, first with pressed 1, then with 0, so every press is followed
		// by its own release.
		for(int pressed = 1; pressed >= 0; --pressed)
		{
			// The host's releases carry only the mode bit.
			const int flags = pressed ? c.mode | c.extra | KF_PRESSED : c.mode;
			// A key changes once per frame: a frame before each change.
			h->OnLoop();
			h->OnKey(c.key, flags);
			// A fresh keyboard takes the translated key directly. For 'r' in cursor mode that is
			// '8' with CAPS SHIFT, though the host sent no shift; for cursor fire with
			// KF_CAPS_SHIFT it is '0' without it. On release both shifts are expected up.
			eKeyboard expected;
			expected.OnKey(c.matrix_key, pressed, pressed && c.caps, pressed && (c.extra & KF_SYMBOL_SHIFT));
			EXPECT_TRUE(SameMatrix(*Keys(), expected))
				<< "key " << c.key << " mode " << c.mode << (pressed ? " pressed" : " released");
		}
		EXPECT_TRUE(SameMatrix(*Keys(), eKeyboard())) << "all released after " << c.key;
		// Keeps a key stuck by a failed row from spoiling the rows after it.
		Keys()->Reset();
	}
	EXPECT_EQ(M()->Get<eKempstonJoy>()->State(), 0) << "only the Kempston mode reaches the Kempston port";
}

TEST_F(Handler, KempstonModeDrivesTheKempstonPort)
{
	h->OnKey('u', KF_KEMPSTON | KF_PRESSED);
	h->OnKey('f', KF_KEMPSTON | KF_PRESSED);
	eKempstonJoy expected;
	expected.OnKey('u', true);
	expected.OnKey('f', true);
	EXPECT_EQ(M()->Get<eKempstonJoy>()->State(), expected.State());
	EXPECT_TRUE(SameMatrix(*Keys(), eKeyboard())) << "no matrix key for Kempston directions";
	// 'u' has already changed in this frame, so without a frame in between its release would wait
	// and the port would still show it pressed.
	h->OnLoop();
	h->OnKey('u', KF_KEMPSTON);
	expected.OnKey('u', false);
	EXPECT_EQ(M()->Get<eKempstonJoy>()->State(), expected.State());
	// The shift flags still reach the matrix with a Kempston event.
	h->OnKey('f', KF_KEMPSTON | KF_PRESSED | KF_CAPS_SHIFT);
	eKeyboard shifted;
	// Key 0 stands for no key at all: the expected matrix holds CAPS SHIFT alone.
	shifted.OnKey(0, false, true, false);
	EXPECT_TRUE(SameMatrix(*Keys(), shifted));
}

TEST_F(Handler, OpenDialogOwnsTheKeys)
{
	// With the dialog closed the desktop is still offered the key, with its flags unchanged.
	h->OnKey('m', KF_KEMPSTON | KF_PRESSED);
	ASSERT_EQ(Desktop()->keys.size(), 1u);
	EXPECT_EQ(Desktop()->keys[0].key, 'm');
	EXPECT_EQ(Desktop()->keys[0].flags, KF_KEMPSTON | KF_PRESSED);
	EXPECT_EQ(h->OverlayData(), nullptr);

	Desktop()->open = true;
	EXPECT_EQ(h->OverlayData(), Desktop()->overlay);
	// Both keys go to the desktop, raising its count from 1 to 3, while the port and the matrix
	// stay as they were.
	h->OnKey('u', KF_KEMPSTON | KF_PRESSED);
	h->OnKey('Q', KF_CURSOR | KF_PRESSED | KF_CAPS_SHIFT);
	EXPECT_EQ(M()->Get<eKempstonJoy>()->State(), 0);
	EXPECT_TRUE(SameMatrix(*Keys(), eKeyboard()));
	EXPECT_EQ(Desktop()->keys.size(), 3u);

	// The on-screen keyboard's own keys bypass the desktop and reach the matrix.
	h->OnKey('Q', KF_FROM_UI | KF_PRESSED);
	// The count stays at 3 although the dialog is still open, which shows that KF_FROM_UI skips
	// the desktop rather than being refused by it.
	EXPECT_EQ(Desktop()->keys.size(), 3u);
	eKeyboard expected;
	expected.OnKey('Q', true, false, false);
	EXPECT_TRUE(SameMatrix(*Keys(), expected));

	Desktop()->open = false;
	EXPECT_EQ(h->OverlayData(), nullptr);
	// Q was pressed in this frame, so its release needs a new one to go through at once.
	h->OnLoop();
	h->OnKey('Q', KF_CURSOR);
	EXPECT_TRUE(SameMatrix(*Keys(), eKeyboard()));
}

TEST_F(Handler, ActionResults)
{
	struct Case { int action; int result; };
	// The rows run in order on one machine with no tape. No frame has run in this test, so there
	// is nothing to rewind, and turbo is switched off again by the row after it. The last three
	// numbers are not actions.
	const Case cases[] = {
		{ A_RESET, AR_OK },
		{ A_TAPE_TOGGLE, AR_TAPE_NOT_INSERTED },
		{ A_TAPE_FAST_TOGGLE, AR_TAPE_NOT_INSERTED },
		{ A_REWIND_SECOND, AR_NOTHING_TO_REWIND },
		{ A_TURBO_ON, AR_OK },
		{ A_TURBO_OFF, AR_OK },
		{ 8, AR_ERROR },
		{ 9, AR_ERROR },
		{ -1, AR_ERROR },
	};
	for(const Case& c : cases)
		EXPECT_EQ(h->OnAction(c.action), c.result) << "action " << c.action;
	EXPECT_EQ(M()->CPU()->StepHook(), nullptr) << "no hook without a tape";
}

TEST_F(Handler, ResetActionResetsTheMachine)
{
	// A non-zero start makes the reset visible, as the expected value is 0.
	M()->CPU()->pc = 0x1234;
	EXPECT_EQ(h->OnAction(A_RESET), AR_OK);
	EXPECT_EQ(M()->CPU()->pc, 0);
}

TEST_F(Handler, TapeActionsWithATape)
{
	ASSERT_TRUE(InsertTape());
	eTape* tape = M()->Get<eTape>();
	EXPECT_EQ(h->OnAction(A_TAPE_TOGGLE), AR_TAPE_STARTED);
	EXPECT_TRUE(tape->IsStarted());
	EXPECT_EQ(h->OnAction(A_TAPE_TOGGLE), AR_TAPE_STOPPED);
	EXPECT_FALSE(tape->IsStarted());

	EXPECT_EQ(h->OnAction(A_TAPE_FAST_TOGGLE), AR_TAPE_FAST_SET);
	EXPECT_TRUE(h->IsFullSpeed());
	// Fast loading works through the CPU's step hook, with the tape as its context. The second
	// toggle must take the hook away, as full speed lasts as long as a hook is set.
	EXPECT_EQ(M()->CPU()->StepHookContext(), tape);
	EXPECT_EQ(h->OnAction(A_TAPE_FAST_TOGGLE), AR_TAPE_FAST_RESET);
	EXPECT_FALSE(h->IsFullSpeed());
	EXPECT_EQ(M()->CPU()->StepHook(), nullptr);
}

TEST_F(Handler, PauseHoldsTheMachineButNotTheDesktop)
{
	const qword t0 = M()->T();
	h->OnLoop();
	EXPECT_EQ(M()->T(), t0 + eDazuzo::FRAME_TACTS);
	h->PauseVideo(true);
	// Requests are counted: two are made, so the first release leaves one and the machine stays
	// held until the second.
	h->PauseVideo(true);
	h->OnLoop();
	EXPECT_EQ(M()->T(), t0 + eDazuzo::FRAME_TACTS);
	h->PauseVideo(false);
	h->OnLoop();
	EXPECT_EQ(M()->T(), t0 + eDazuzo::FRAME_TACTS) << "one request still outstanding";
	h->PauseVideo(false);
	h->OnLoop();
	EXPECT_EQ(M()->T(), t0 + 2 * eDazuzo::FRAME_TACTS);
	// All four OnLoop calls updated the desktop, including the two that left the machine's time
	// unchanged.
	EXPECT_EQ(Desktop()->updates, 4);
}

// Does nothing when called: its presence as the step hook is enough to turn full speed on.
void IdleHook(eZ80* cpu, void* context)
{
	(void)cpu;
	(void)context;
}

TEST_F(Handler, FullSpeedRunsThroughPausesAndSilencesTheHost)
{
	EXPECT_EQ(h->AudioSourceCount(), AS_COUNT);
	M()->CPU()->StepHook(&IdleHook, nullptr);
	EXPECT_TRUE(h->IsFullSpeed());
	EXPECT_EQ(h->AudioSourceCount(), 0);
	h->PauseVideo(true);
	const qword t0 = M()->T();
	// The frame runs despite the outstanding pause, because the hook is set. Once the hook is gone
	// the same pause takes hold again and T() stands still.
	h->OnLoop();
	EXPECT_EQ(M()->T(), t0 + eDazuzo::FRAME_TACTS);
	M()->CPU()->StepHook(nullptr, nullptr);
	h->OnLoop();
	EXPECT_EQ(M()->T(), t0 + eDazuzo::FRAME_TACTS);
	EXPECT_EQ(h->AudioSourceCount(), AS_COUNT);
}

TEST_F(Handler, AudioSourcesAreBeeperAyAndTape)
{
	// Listed in the order of the source indices, so that devices[i] is the device expected behind
	// source i.
	const eDeviceSound* devices[AS_COUNT] = { M()->Get<eBeeper>(), M()->Get<eAY>(), M()->Get<eTape>() };
	h->OnLoop();
	for(int i = 0; i < AS_COUNT; ++i)
	{
		EXPECT_EQ(h->AudioBuffer(i), devices[i]->SampleBuffer()) << i;
		// The count is in bytes, four to a sample: 903 * 4 = 3612, and the tolerance of 4 allows
		// one sample more or less.
		const size_t ready = h->AudioReadyCount(i);
		EXPECT_EQ(ready, devices[i]->ReadyBytes()) << i;
		// One frame of 71680 T-states at 3.5 MHz holds 903.17 samples of 44100 Hz.
		EXPECT_NEAR(double(ready), 903 * 4, 4) << i;
		// Consuming with 0 leaves nothing ready, whatever the count was before.
		h->AudioConsume(i, 0);
		EXPECT_EQ(h->AudioReadyCount(i), 0u) << i;
	}
	// Indices outside the sources give null and 0. The last AudioConsume has no check of its own:
	// it only has to return.
	EXPECT_EQ(h->AudioBuffer(AS_COUNT), nullptr);
	EXPECT_EQ(h->AudioBuffer(-1), nullptr);
	EXPECT_EQ(h->AudioReadyCount(AS_COUNT), 0u);
	h->AudioConsume(AS_COUNT, 0);
}

TEST_F(Handler, MouseMovesWrapAndButtonsFollowTheSecondArgument)
{
	eKempstonMouse expected;
	expected.Reset();
	struct Case { int action; uint8_t a, b; };
	const Case cases[] = {
		{ MA_MOVE, 5, 0xFF }, { MA_MOVE, 0xF0, 3 }, { MA_BUTTON, 0, 1 }, { MA_BUTTON, 1, 7 },
		{ MA_BUTTON, 0, 0 }, { 2, 9, 9 }, { -1, 9, 9 },
	};
	for(const Case& c : cases)
	{
		// Movement bytes are signed: 0xFF is -1 and 0xF0 is -16. For a button the first argument
		// is its number and any non-zero second one means pressed, so 7 presses button 1. Actions
		// 2 and -1 must change nothing, and as expected accumulates, each row is checked on top of
		// those before.
		h->OnMouse(c.action, c.a, c.b);
		if(c.action == MA_MOVE)
			expected.Move(int8_t(c.a), int8_t(c.b));
		else if(c.action == MA_BUTTON)
			expected.Button(c.a, c.b != 0);
		const eKempstonMouse* mouse = M()->Get<eKempstonMouse>();
		EXPECT_EQ(mouse->X(), expected.X());
		EXPECT_EQ(mouse->Y(), expected.Y());
		EXPECT_EQ(mouse->Buttons(), expected.Buttons());
	}
}

TEST_F(Handler, PictureIsTheUlasAndOutlivesNothing)
{
	EXPECT_NE(h->VideoData(), nullptr);
	// From here on there is no machine or desktop, and each call must cope with that. OnKey and
	// OnLoop have no result to check and only need to return.
	h->OnDone();
	EXPECT_EQ(h->VideoData(), nullptr);
	EXPECT_EQ(h->OverlayData(), nullptr);
	EXPECT_EQ(h->OnAction(A_RESET), AR_ERROR);
	EXPECT_FALSE(h->IsFullSpeed());
	h->OnKey('A', KF_PRESSED);
	h->OnLoop();
	// Starts a new session, so that TearDown has one to shut down.
	SetUp();
}

}//namespace

// A hold of the rewind button that rewound says so on release, so the host
// does not take it for a tap (which steps the sound source); a short one does not.
TEST_F(Handler, ARewindingHoldIsToldApartFromATap)
{
	// Only one frame passes before the release, too few for the hold to make a step.
	EXPECT_EQ(h->OnAction(A_REWIND_HOLD), AR_OK);
	h->OnLoop();
	EXPECT_EQ(h->OnAction(A_REWIND_RELEASE), AR_OK) << "a tap";
	// Gives the rewind some history to step back into.
	for(int i = 0; i < 100; ++i)
		h->OnLoop();
	EXPECT_EQ(h->OnAction(A_REWIND_HOLD), AR_OK);
	// The first step comes on loop number HOLD_DELAY, so one more is surely past it.
	for(int i = 0; i < eRewindControl::HOLD_DELAY + 1; ++i)
		h->OnLoop();
	EXPECT_EQ(h->OnAction(A_REWIND_RELEASE), AR_REWOUND);
	// The first release used up the hold, so a repeated one does not report a rewind again.
	EXPECT_EQ(h->OnAction(A_REWIND_RELEASE), AR_OK) << "released already";
}
