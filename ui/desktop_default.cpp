// The program's user interface for a handler that keeps its default desktop
// factory. Alone in its file so that it is linked only where nothing else
// supplies that factory.
#include "ui/desktop_link.h"

namespace xPlatform
{

eDesktopLink* CreateDesktop()
{
	return xUi::CreateDesktop();
}

}//namespace xPlatform
