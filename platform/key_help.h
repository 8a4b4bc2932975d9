// The lines of the help page: what the console's buttons do, and the host's
// own key table when it has one (a PC keyboard standing in for the buttons).
#pragma once

namespace xPlatform
{

// Null-terminated.
extern const char* const console_button_help[];

// The host's table, null-terminated; null (the default) for none. The lines
// are not copied.
void SetHostKeyHelp(const char* const* lines);
const char* const* HostKeyHelp();

}//namespace xPlatform
