/*
 * Decides where saved states and screenshots go and what they are called, both from the last file
 * opened. StatesFolder makes the directory and hands back its path with the trailing separator, so
 * a caller can append a file name directly. SaveScreenshot joins that path, the GameName result
 * and the first free number, then converts the handler's picture to RGB and writes it as PNG. Its
 * failures end in a status message and false.
 */
#include "platform/states_folder.h"

#include "options/option.h"
#include "platform/handler.h"
#include "platform/platform_options.h"
#include "platform/screenshot.h"
#include "platform/status.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>

namespace xPlatform
{

static const char kFolder[] = "states/";
static const char kNoGame[] = "vantor";
enum { kMaxShots = 999 };

static bool IsSeparator(char c)
{
	return c == '/' || c == '\\';
}

// The last file's directory while a file was opened ("/" alone is none).
static bool LastFileOpened()
{
	const char* last = LastFile();
	const size_t len = strlen(last);
	return len && !IsSeparator(last[len - 1]);
}

bool StatesFolder(char* path, size_t size)
{
	if(!size)
		return false;
	path[0] = '\0';
	int n = 0;
	if(LastFileOpened())
		n = snprintf(path, size, "%s%s", LastFileDir(), kFolder);
	else
	{
		const char* p = xOptions::ProfilePath(kFolder);
		n = p ? snprintf(path, size, "%s", p) : -1;
	}
	// snprintf returns the length it wanted, so n == size already means a cut path; a missing
	// profile path arrives here as -1.
	if(n < 0 || size_t(n) >= size)
	{
		path[0] = '\0';
		return false;
	}
	// Made without the trailing separator, which mkdir would refuse on some systems.
	path[n - 1] = '\0';
	const bool made = mkdir(path, 0755) == 0 || errno == EEXIST;
	struct stat st;
	// EEXIST is also what mkdir reports for a plain file of that name, so stat has to confirm a
	// directory.
	const bool is_dir = made && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
	path[n - 1] = '/';
	if(!is_dir)
		path[0] = '\0';
	return is_dir;
}

void GameName(char* name, size_t size)
{
	if(!size)
		return;
	if(!LastFileOpened())
	{
		snprintf(name, size, "%s", kNoGame);
		return;
	}
	const char* last = LastFile();
	const char* base = last;
	for(const char* c = last; *c; ++c)
		if(IsSeparator(*c))
			base = c + 1;
	const char* dot = strrchr(base, '.');
	// The last dot ends the name: "game.v2.tap" gives "game.v2", while ".tap" starts with its only
	// dot and stays whole.
	size_t len = dot && dot != base ? size_t(dot - base) : strlen(base);
	if(len >= size)
		len = size - 1;
	memcpy(name, base, len);
	name[len] = '\0';
}

static bool Exists(const char* path)
{
	struct stat st;
	return stat(path, &st) == 0;
}

bool SaveScreenshot()
{
	eHandler* h = Handler();
	char folder[xOptions::PATH_BUFFER];
	if(!h || !h->VideoData() || !StatesFolder(folder, sizeof(folder)))
	{
		ShowStatus(SK_ERROR, "cannot make the states folder for the screenshot");
		return false;
	}
	char game[xOptions::PATH_BUFFER];
	GameName(game, sizeof(game));
	char path[xOptions::PATH_BUFFER];
	int number = 1;
	for(; number <= kMaxShots; ++number)
	{
		const int n = snprintf(path, sizeof(path), "%s%s-%d.png", folder, game, number);
		if(n < 0 || size_t(n) >= sizeof(path))
		{
			ShowStatus(SK_ERROR, "screenshot: the path is too long");
			return false;
		}
		if(!Exists(path))
			break;
	}
	// The loop leaves number at 1000 only when every name up to 999 exists.
	if(number > kMaxShots)
	{
		ShowStatus(SK_ERROR, "screenshot: %s-1 to -%d all taken", game, kMaxShots);
		return false;
	}
	// The machine's own picture: the menu that asked for it is not in it.
	std::unique_ptr<uint8_t[]> rgb(new uint8_t[SCREENSHOT_BYTES]);
	PictureToRgb(h->VideoData(), nullptr, rgb.get());
	if(!WritePng(path, rgb.get()))
	{
		ShowStatus(SK_ERROR, "cannot write %s%s-%d.png", kFolder, game, number);
		return false;
	}
	ShowStatus(SK_INFO, "screenshot %s%s-%d.png", kFolder, game, number);
	return true;
}

}//namespace xPlatform
