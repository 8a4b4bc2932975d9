// The options that configure the machine itself: 48K mode, memory size, sound chip and
// AY stereo layout. Their Apply acts on the handler's machine.
#pragma once

namespace xPlatform
{

// The "mode 48k" option is on.
bool Mode48kSelected();

}//namespace xPlatform
