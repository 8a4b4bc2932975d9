/*
 * Holds the fixed button help and one shared pointer to the host's lines, which the setter stores
 * and the getter returns unchanged.
 */
#include "platform/key_help.h"

namespace xPlatform
{

// Other files see no array length, so new lines must go before the closing nullptr.
const char* const console_button_help[] =
{
	"d-pad         joystick; moves in the menus",
	"A             fire; chooses in the menus",
	"B             ENTER",
	"X             key 1",
	"Y             SPACE; latches an on-screen key",
	"A B X Y       per game: the menu's buttons",
	"L             reset when let go alone",
	"R             next sound when let go alone",
	"L, R held     CAPS, SYMBOL SHIFT for the others",
	"R held long   rewind",
	"L+R held      full speed",
	"L, R in lists previous, next first letter",
	"START         menu",
	"SELECT        on-screen keyboard",
	"START+SELECT  quit",
	nullptr
};

static const char* const* host_key_help = nullptr;

// The table must outlive its last reader; a later call replaces it, null removes it.
void SetHostKeyHelp(const char* const* lines)
{
	host_key_help = lines;
}

const char* const* HostKeyHelp()
{
	return host_key_help;
}

}//namespace xPlatform
