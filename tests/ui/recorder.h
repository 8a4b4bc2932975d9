// A dialog that records the notifications reaching it, for control tests.
#pragma once

#include <utility>
#include <vector>

#include "ui/dialog.h"

namespace xUiTest
{

struct eRecorder : public xUi::eDialog
{
	void OnNotify(int value, uint8_t from_id) override { events.push_back({ value, from_id }); }
	std::vector<std::pair<int, int>> events; // value, id
};

}//namespace xUiTest
