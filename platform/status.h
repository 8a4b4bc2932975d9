// Short messages for the player: what was saved or loaded, what failed.
//
// Whoever acts on a player's request (a save, a load, a disk written back)
// posts one line here; the front ends show the newest one for a few seconds
// (the on-screen interface over the picture, the headless tool on stderr).
// A new message replaces the one before; each post gets a new serial number,
// so a reader can tell a repeat of the same text from the old one.
#pragma once

namespace xPlatform
{

enum eStatusKind
{
	SK_INFO = 0,
	SK_ERROR = 1
};

struct eStatus
{
	enum { TEXT_SIZE = 96 };
	char text[TEXT_SIZE];  // empty before the first post
	eStatusKind kind;
	unsigned serial;       // 0 before the first post, then 1, 2, ...
};

// printf-style; the text is cut to fit TEXT_SIZE.
void ShowStatus(eStatusKind kind, const char* format, ...)
#if defined(__GNUC__)
	__attribute__((format(printf, 2, 3)))
#endif
	;

const eStatus& LastStatus();

}//namespace xPlatform
