// The phase of a moment inside a turn of the disk, worked out with 32-bit
// arithmetic, against the plain 64-bit remainder; and track positions wrapped
// without division against the plain remainder.
#include <gtest/gtest.h>

#include <vector>

#include "disk/floppy_disk.h"
#include "disk/turn_phase.h"

namespace
{
const qword TWO_32 = qword(1) << 32;

// Standard turn, a track of another length (6000 bytes of 116 T), the
// extremes the reduction takes, and a few odd ones.
const dword periods[] = {700000, 696000, 1, 2, 7, 112, 65537, 0xFFFFFF, eTurnPhase::MAX_PERIOD};

// Edge moments: T 0, both sides of turn boundaries, both sides of 2^32 and
// of the turn that holds it, and far out.
std::vector<qword> Edges(dword period)
{
	const qword p = period;
	const qword around_2_32 = TWO_32 - TWO_32 % p;   // the turn start at or below 2^32
	const qword bases[] = {0, p, 2 * p, 7 * p, TWO_32, around_2_32, around_2_32 + p, 3 * TWO_32,
	                       qword(1) << 40, qword(1) << 63, ~qword(0) - ~qword(0) % p};
	std::vector<qword> v;
	for(qword base : bases)
	{
		for(qword d : {qword(0), qword(1), qword(2), p / 2, p - 1, p, p + 1})
		{
			v.push_back(base + d);
			if(base >= d)
				v.push_back(base - d);
		}
	}
	v.push_back(~qword(0));
	return v;
}

TEST(TurnPhase, ReduceIsTheRemainderAtEdgeMoments)
{
	for(dword p : periods)
	{
		for(qword t : Edges(p))
			ASSERT_EQ(eTurnPhase::Reduce(t, p), t % p) << "t " << t << " period " << p;
	}
}

// The cache sees the moments in every order a machine makes: one by one
// forward (a frame at a time and a byte at a time), jumping back (a state
// loaded), and switching between turns of different lengths.
TEST(TurnPhase, MatchesTheRemainderInEveryOrder)
{
	struct eOrder
	{
		const char* name;
		qword from;
		qword step;
		bool backwards;
	};
	const eOrder orders[] = {
		{"frames over 2^32", TWO_32 - 50 * qword(700000), 71680, false},
		{"bytes over 2^32", TWO_32 - 3000 * qword(112), 112, false},
		{"frames from 0", 0, 71680, false},
		{"longer than the walk", TWO_32 - 1000, 5 * qword(700000) + 3, false},
		{"frames backwards over 2^32", TWO_32 + 50 * qword(700000), 71680, true},
	};
	for(const eOrder& o : orders)
	{
		for(dword p : {dword(700000), dword(696000), dword(112)})
		{
			eTurnPhase phase;
			qword t = o.from;
			for(int i = 0; i < 400; ++i)
			{
				ASSERT_EQ(phase.Of(t, p), t % p) << o.name << ": t " << t << " period " << p;
				t = o.backwards ? t - o.step : t + o.step;
			}
		}
	}
	// Every edge moment of every period, mixed: each call may find the
	// cache on another turn length or far away.
	eTurnPhase mixed;
	std::vector<std::vector<qword>> edges;
	for(dword p : periods)
		edges.push_back(Edges(p));
	for(size_t i = 0; i < edges[0].size(); ++i)
	{
		for(size_t k = 0; k < edges.size(); ++k)
		{
			for(size_t j = 0; j < edges.size(); ++j)
			{
				const qword t = edges[k][i % edges[k].size()];
				ASSERT_EQ(mixed.Of(t, periods[j]), t % periods[j]) << "t " << t << " period " << periods[j];
			}
		}
	}
}

TEST(TrackWrap, MatchesTheRemainder)
{
	byte data[6250];
	for(int i = 0; i < 6250; ++i)
		data[i] = byte(i * 7 + i / 256);
	for(int length : {1, 2, 358, 6250})
	{
		eTrack t;
		t.Clear();
		t.length = length;
		t.data = data;
		for(int k : {-5, -3, -2, -1, 0, 1, 2, 3, 5})
		{
			for(int d : {-1, 0, 1, length / 2})
			{
				const int position = k * length + d;
				const int expected = ((position % length) + length) % length;
				ASSERT_EQ(t.Wrap(position), expected) << "position " << position << " length " << length;
				ASSERT_EQ(t.At(position), data[expected]);
			}
		}
	}
}
}
