// The buttons dialog: the console's A, B, X and Y with the Spectrum key or
// joystick direction each sends in the current game, stepped like the
// menu's values (left and right, fire forward). The status line names the
// game the mapping is kept for.
#pragma once

#include "ui/menu.h"

namespace xUi
{

class eRemapDialog : public eMenu
{
public:
	void Init() override;
};

}//namespace xUi
