#include "core/roms/rom_images.h"

#include "files/regular_file.h"

#include <cstdio>
#include <cstring>
#include <string>

extern const byte kRomEditor[ROM_PAGE_SIZE];
extern const byte kRomBasic48[ROM_PAGE_SIZE];
extern const byte kRomService[ROM_PAGE_SIZE];
extern const byte kRomDos[ROM_PAGE_SIZE];

namespace
{

const char* const kUserNames[ROM_PAGES] = { "128.rom", "48.rom", "service.rom", "trdos.rom" };
// The Pentagon set has no service ROM.
const char* const kSystemNames[ROM_PAGES] = { "128p-0.rom", "128p-1.rom", nullptr, "trdos.rom" };

// Reads a whole image into dst only when the file is exactly one page long,
// so a short or oversized file never leaves a half-filled page behind.
bool ReadImage(const char* dir, const char* name, byte* dst)
{
	if(!dir || !name)
		return false;
	char path[1024];
	int n = snprintf(path, sizeof(path), "%s/%s", dir, name);
	if(n < 0 || n >= int(sizeof(path)))
		return false;
	// A FIFO or a device under a ROM's name would block the start or act on
	// the device: only a regular file is read.
	FILE* f = xRegularFile::OpenForReading(path);
	if(!f)
		return false;
	static byte image[ROM_PAGE_SIZE + 1];
	size_t got = fread(image, 1, sizeof(image), f);
	fclose(f);
	if(got != ROM_PAGE_SIZE)
		return false;
	memcpy(dst, image, ROM_PAGE_SIZE);
	return true;
}

}//namespace

const byte* BuiltInRomImage(int page)
{
	static const byte* const images[ROM_PAGES] = { kRomEditor, kRomBasic48, kRomService, kRomDos };
	return images[page & (ROM_PAGES - 1)];
}

const char* UserRomName(int page)
{
	return kUserNames[page & (ROM_PAGES - 1)];
}

const char* SystemRomName(int page)
{
	return kSystemNames[page & (ROM_PAGES - 1)];
}

eRomSource LoadRomImage(int page, byte* dst, const char* user_dir, const char* system_dir)
{
	page &= ROM_PAGES - 1;
	if(ReadImage(user_dir, kUserNames[page], dst))
		return ROM_USER_FOLDER;
	if(ReadImage(system_dir, kSystemNames[page], dst))
		return ROM_SYSTEM_SET;
	memcpy(dst, BuiltInRomImage(page), ROM_PAGE_SIZE);
	return ROM_BUILT_IN;
}

static std::string user_rom_dir = VANTOR_USER_ROM_DIR;

void SetUserRomDir(const char* dir)
{
	user_rom_dir = dir && *dir ? dir : VANTOR_USER_ROM_DIR;
}

eRomSource LoadRomImage(int page, byte* dst)
{
	return LoadRomImage(page, dst, user_rom_dir.c_str(), VANTOR_SYSTEM_ROM_DIR);
}
