// Where the four ROM pages come from.
//
// Built in: OpenSE BASIC in pages 0 (its 128K stub) and 1, our service ROM
// in page 2 and our disk operating system in page 3. A user who owns other
// images replaces pages one by one: first the "roms" folder of the working
// directory (128.rom, 48.rom, service.rom, trdos.rom), then the Pentagon set
// of Debian's spectrum-roms package (128p-0.rom, 128p-1.rom, trdos.rom).
// A file that is not exactly one page long is ignored.
#pragma once

#include "core/device.h"

enum { ROM_PAGE_SIZE = 16384, ROM_PAGES = 4 };

enum eRomSource
{
	ROM_BUILT_IN,
	ROM_USER_FOLDER,   // the "roms" folder of the working directory
	ROM_SYSTEM_SET,    // the distribution's Pentagon ROM set
};

// The folders searched by LoadRomImage.
#define VANTOR_USER_ROM_DIR "roms"
#define VANTOR_SYSTEM_ROM_DIR "/usr/share/spectrum-roms"

// Fills the 16384 bytes of ROM page 0-3 (128K editor, 48K BASIC, service
// ROM, TR-DOS) from the first source that has a good image.
eRomSource LoadRomImage(int page, byte* dst);
// The folder LoadRomImage(page, dst) takes as the user's: VANTOR_USER_ROM_DIR
// until a front end names another (a frontend's system folder); null or
// empty restores the default. Takes effect when the machine is next built.
void SetUserRomDir(const char* dir);
// The same search with explicit folders; a null folder is skipped.
eRomSource LoadRomImage(int page, byte* dst, const char* user_dir, const char* system_dir);
// The image compiled into the program for a page.
const byte* BuiltInRomImage(int page);
// File name of a page in the user folder and in the system set (null: none).
const char* UserRomName(int page);
const char* SystemRomName(int page);
