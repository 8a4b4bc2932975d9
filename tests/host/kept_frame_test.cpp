// Protects the host's choice of rows to convert again: none kept at first,
// none across a switch between the plain and the blended picture, the drawn
// rows on the plain one, drawn or overlay-changed rows on the blended one.
#include "host/kept_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{

// A handler that only answers which rows changed.
class eRowsHandler : public xPlatform::eHandler
{
public:
	void OnInit() override {}
	void OnDone() override {}
	void OnLoop() override {}
	const char* WindowCaption() const override { return ""; }
	void OnKey(char, int) override {}
	void OnMouse(int, uint8_t, uint8_t) override {}
	bool OnOpenFile(const char*) override { return false; }
	bool OnSaveFile(const char*) override { return false; }
	bool IsOpenableFile(const char*) override { return false; }
	int OnAction(int) override { return 0; }
	const uint8_t* VideoData() const override { return nullptr; }
	const uint32_t* OverlayData() const override { return nullptr; }
	void PauseVideo(bool) override {}
	int AudioSourceCount() const override { return 0; }
	const void* AudioBuffer(int) override { return nullptr; }
	size_t AudioReadyCount(int) override { return 0; }
	void AudioConsume(int, size_t) override {}
	size_t AudioMix(const int16_t**) override { return 0; }
	bool IsFullSpeed() const override { return false; }
	// Null stands for a handler that cannot tell which rows changed, which differs from an array
	// of zeros, where no row did.
	const uint8_t* VideoRowsDrawn() const override { return known ? drawn.data() : nullptr; }
	const uint8_t* OverlayRowsChanged() const override { return known ? changed.data() : nullptr; }

	bool known = true;
	// One byte for each picture row, nonzero when the row was drawn.
	std::vector<uint8_t> drawn = std::vector<uint8_t>(xHost::PICTURE_HEIGHT, 0);
	std::vector<uint8_t> changed = std::vector<uint8_t>(xHost::PICTURE_HEIGHT, 0);
};

TEST(KeptFrame, ConvertsAgainOnlyWhatChangedSinceASameKindConversion)
{
	// Marks a step that expects a null answer, meaning every row has to be converted; no real row
	// has this number.
	enum { ALL = -1 };
	// A row of -1 sets no flag. An empty `want` still expects an array, one with no row set.
	struct Step { const char* what; bool overlay; bool known; int drawn_row, changed_row; std::vector<int> want; };
	// The order matters, because each answer depends on the kind of picture converted in the step
	// before. The same flags, rows 5 and 7, give all rows when the overlay first comes and just
	// those two when it stays.
	const Step steps[] = {
		{ "nothing kept yet", false, true, 5, 7, { ALL } },
		{ "plain again: the drawn row", false, true, 5, 7, { 5 } },
		{ "plain, nothing drawn", false, true, -1, 7, {} },
		{ "the overlay comes: all", true, true, 5, 7, { ALL } },
		{ "blended again: drawn and changed rows", true, true, 5, 7, { 5, 7 } },
		{ "blended, nothing changed", true, true, -1, -1, {} },
		{ "the handler cannot tell: all", true, false, -1, -1, { ALL } },
		{ "the overlay goes: all", false, true, -1, 9, { ALL } },
		{ "plain: an overlay change does not count", false, true, -1, 9, {} },
	};
	eRowsHandler h;
	// Kept across all the steps, as it is what remembers the previous conversion.
	xHost::eKeptFrame kept;
	for(const Step& s : steps)
	{
		SCOPED_TRACE(s.what);
		h.known = s.known;
		// The handler is reused too, so flags of the previous step are cleared or they would count
		// again.
		std::fill(h.drawn.begin(), h.drawn.end(), 0);
		std::fill(h.changed.begin(), h.changed.end(), 0);
		if(s.drawn_row >= 0)
			h.drawn[s.drawn_row] = 1;
		if(s.changed_row >= 0)
			h.changed[s.changed_row] = 1;
		const uint8_t* rows = kept.RowsToConvert(h, s.overlay);
		// The empty check comes first, since a step that wants no rows has no first element to
		// read.
		if(!s.want.empty() && s.want[0] == ALL)
		{
			EXPECT_EQ(rows, nullptr);
			// Skips only the row comparison; the call above has already counted as this step's
			// conversion.
			continue;
		}
		// Has to stop the test here, as the loop below reads through the pointer.
		ASSERT_NE(rows, nullptr);
		std::vector<int> got;
		// Rows are collected from the top down, so `want` must list them in rising order.
		for(int y = 0; y < xHost::PICTURE_HEIGHT; ++y)
			if(rows[y])
				got.push_back(y);
		EXPECT_EQ(got, s.want);
	}
}

}//namespace
