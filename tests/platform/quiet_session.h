// The handler session the platform tests run: the settings file is neither
// read nor written and shutting down never hands over to the console's menu.
#pragma once

#include "platform/dazuzo_handler.h"

namespace xTestHandler
{

// desktop: what opens the dialogs, or null for none.
inline xPlatform::eDazuzoHandler::eSession QuietSession(xPlatform::eOnScreenUiFactory desktop)
{
	xPlatform::eDazuzoHandler::eSession session;
	session.settings_file = false;
	session.hand_over = false;
	session.desktop = desktop;
	return session;
}

}//namespace xTestHandler
