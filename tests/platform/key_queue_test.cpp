// Protects the way keys reach the machine: a tap shorter than a frame still lasts a frame, each key changes once per frame in the order typed, a tap holds its key for a fixed number of frames however long its press lasts, and a flood neither overflows nor loses the order.
#include "platform/key_queue.h"

#include "platform/handler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace xPlatform;

namespace
{

// What the machine sees: per frame, the key changes in order ("+A" press, "-A" release).
struct eMachine
{
	std::vector<std::string> frames{ "" };
	std::vector<int> flags;
	static void Apply(void* context, char key, int f)
	{
		eMachine* m = static_cast<eMachine*>(context);
		m->frames.back() += std::string(f & KF_PRESSED ? "+" : "-") + key;
		m->flags.push_back(f);
	}
	void Frame(eKeyQueue& q)
	{
		frames.push_back("");
		q.FrameDone(&Apply, this);
	}
};

std::vector<std::string> Typed(const std::vector<std::vector<std::pair<char, int>>>& events_per_frame, int extra_frames = 0)
{
	eKeyQueue q;
	eMachine m;
	for(const auto& frame : events_per_frame)
	{
		for(const auto& e : frame)
			q.Offer(e.first, e.second, &eMachine::Apply, &m);
		m.Frame(q);
	}
	for(int i = 0; i < extra_frames; ++i)
		m.Frame(q);
	while(!m.frames.empty() && m.frames.back().empty())
		m.frames.pop_back();
	return m.frames;
}

}//namespace

TEST(KeyQueue, EveryKeyChangesOncePerFrameInTheOrderTyped)
{
	struct Case { const char* what; std::vector<std::vector<std::pair<char, int>>> input; std::vector<std::string> seen; };
	const Case cases[] = {
		{ "a press and release in one frame last a frame",
			{ { { 'A', KF_PRESSED }, { 'A', 0 } } }, { "+A", "-A" } },
		{ "six quick taps are six presses",
			{ { { 'A', KF_PRESSED }, { 'A', 0 }, { 'B', KF_PRESSED }, { 'B', 0 }, { 'A', KF_PRESSED }, { 'A', 0 } } },
			{ "+A", "-A+B", "-B+A", "-A" } },
		{ "other keys go through at once",
			{ { { 'A', KF_PRESSED }, { 'B', KF_PRESSED } }, { { 'A', 0 }, { 'B', 0 } } }, { "+A+B", "-A-B" } },
		{ "what follows a waiting change waits with it",
			{ { { 'A', KF_PRESSED }, { 'A', 0 }, { 'C', KF_PRESSED } } }, { "+A", "-A+C" } },
	};
	for(const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		EXPECT_EQ(Typed(c.input, 3), c.seen);
	}
}

TEST(KeyQueue, ATapHoldsItsKeyForAFixedTime)
{
	std::vector<std::vector<std::pair<char, int>>> held_long = { { { 'Q', KF_PRESSED | KF_TAP | KF_CAPS_SHIFT } } };
	for(int i = 0; i < 20; ++i)
		held_long.push_back({});
	held_long.push_back({ { 'Q', 0 } });
	std::vector<std::string> once = { "+Q" };
	for(int i = 1; i < eKeyQueue::TAP_FRAMES; ++i)
		once.push_back("");
	once.push_back("-Q");
	EXPECT_EQ(Typed(held_long), once) << "held long: one press, its release dropped";
	EXPECT_EQ(Typed({ { { 'Q', KF_PRESSED | KF_TAP }, { 'Q', 0 } } }, 10), once) << "let go at once: as long";

	// The release keeps the press's shifts and mode, without the tap mark.
	eKeyQueue q;
	eMachine m;
	q.Offer('Q', KF_PRESSED | KF_TAP | KF_CAPS_SHIFT | KF_KEMPSTON, &eMachine::Apply, &m);
	for(int i = 0; i < eKeyQueue::TAP_FRAMES; ++i)
		m.Frame(q);
	ASSERT_EQ(m.flags.size(), 2u);
	EXPECT_EQ(m.flags[0], KF_PRESSED | KF_CAPS_SHIFT | KF_KEMPSTON);
	EXPECT_EQ(m.flags[1], KF_CAPS_SHIFT | KF_KEMPSTON);
}

TEST(KeyQueue, AFloodKeepsItsOrderAndNeverOverflows)
{
	eKeyQueue q;
	eMachine m;
	for(int i = 0; i < 3 * eKeyQueue::CAPACITY; ++i)
		q.Offer('A', i % 2 ? 0 : KF_PRESSED, &eMachine::Apply, &m);
	EXPECT_EQ(q.Waiting(), int(eKeyQueue::CAPACITY));
	while(q.Waiting())
		m.Frame(q);
	std::string all;
	for(const std::string& f : m.frames)
		all += f;
	std::string expected;
	for(int i = 0; i < 3 * eKeyQueue::CAPACITY; ++i)
		expected += i % 2 ? "-A" : "+A";
	EXPECT_EQ(all, expected);
	q.Clear();
	EXPECT_EQ(q.Waiting(), 0);
}
