// A build without the on-screen interface: no dialog ever opens, so every
// key goes to the machine and no overlay is shown.
#include "platform/desktop_link.h"

namespace xPlatform
{

eDesktopLink* CreateDesktop()
{
	return nullptr;
}

}//namespace xPlatform
