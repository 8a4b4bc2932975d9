// The menu's "open file" entry: pressing it asks the main dialog to replace
// the menu by the file browser at the next frame. It is not stored.
#pragma once

#include <cstdint>

#include "options/option.h"

namespace xUi
{

class eOptionOpenFile : public xOptions::eOptionB
{
public:
	eOptionOpenFile() : open_request(0) { in_menu = true; stored = false; }
	const char* Name() const override { return "open file"; }
	const char* Value() const override { return ">"; }
	int Order() const override { return 0; }
	// Forward only: a backward step is no request.
	void Change(bool next) override
	{
		if(next)
			open_request = 1;
	}

	uint8_t open_request;
};

eOptionOpenFile& OpenFileOption();

}//namespace xUi
