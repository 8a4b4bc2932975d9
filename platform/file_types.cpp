// The file types: snapshots, disk images, tape images and the PNG
// screenshot. Each hands the bytes to the machine part that reads them.
#include "platform/file_type.h"

#include "disk/wd1793.h"
#include "machine/dazuzo.h"
#include "platform/dazuzo_handler.h"
#include "platform/disk_write_back.h"
#include "platform/platform_options.h"
#include "platform/screenshot.h"
#include "tape/tape.h"

#include <cstring>

namespace xPlatform
{

eOpenedKind opened_kind = OPENED_OTHER;

eFileType* eFileType::Find(const char* extension)
{
	for(eFileType* t = First(); t; t = t->Next())
	{
		if(!strcmp(t->Extension(), extension))
			return t;
	}
	return nullptr;
}

bool FileExtension(const char* name, char (&extension)[EXTENSION_BUFFER])
{
	const char* base = name;
	for(const char* p = name; *p; ++p)
	{
		if(*p == '/' || *p == '\\')
			base = p + 1;
	}
	const char* dot = strrchr(base, '.');
	const char* src = dot ? dot + 1 : base;
	const size_t len = strlen(src);
	if(len >= sizeof(extension))
	{
		extension[0] = '\0';
		return false;
	}
	for(size_t i = 0; i <= len; ++i)
	{
		const char c = src[i];
		extension[i] = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
	}
	return true;
}

// Snapshots: the extension selects the format.
static class eFileTypeZ80 : public eFileType
{
public:
	bool Open(const void* data, size_t size) override
	{
		eDazuzo* machine = Machine();
		return machine && machine->LoadSnapshot(Extension(), data, size);
	}
	const char* Extension() const override { return "z80"; }
} ft_z80;

static class eFileTypeSNA : public eFileTypeZ80
{
public:
	bool Save(const char* name) override
	{
		eDazuzo* machine = Machine();
		return machine && machine->SaveSnapshot(name);
	}
	const char* Extension() const override { return "sna"; }
} ft_sna;

static class eFileTypeSZX : public eFileTypeZ80
{
public:
	bool Save(const char* name) override
	{
		eDazuzo* machine = Machine();
		return machine && machine->SaveSnapshot(name, "szx");
	}
	const char* Extension() const override { return "szx"; }
} ft_szx;

// Disk images go into the drive the "drive" option selects.
static class eFileTypeTRD : public eFileType
{
public:
	bool Open(const void* data, size_t size) override
	{
		eDazuzo* machine = Machine();
		const int drive = SelectedDrive();
		// The disk that goes first takes its changes to its file.
		if(!machine || !WriteBackDisk(drive))
			return false;
		if(!machine->Get<eWD1793>()->Open(drive, Extension(), data, size))
			return false;
		DiskOpened(drive, Opening().path, Extension(), Opening().from_zip);
		opened_kind = OPENED_DISK;
		return true;
	}
	const char* Extension() const override { return "trd"; }
} ft_trd;

static class eFileTypeSCL : public eFileTypeTRD
{
public:
	const char* Extension() const override { return "scl"; }
} ft_scl;

// Tape images replace whatever tape was inserted; the handler may start it.
static class eFileTypeTAP : public eFileType
{
public:
	bool Open(const void* data, size_t size) override
	{
		eDazuzo* machine = Machine();
		if(!machine || !machine->Get<eTape>()->OpenImage(Extension(), data, size))
			return false;
		opened_kind = OPENED_TAPE;
		return true;
	}
	const char* Extension() const override { return "tap"; }
} ft_tap;

static class eFileTypeCSW : public eFileTypeTAP
{
public:
	const char* Extension() const override { return "csw"; }
} ft_csw;

static class eFileTypeTZX : public eFileTypeTAP
{
public:
	const char* Extension() const override { return "tzx"; }
} ft_tzx;

// Saving only: the current picture, in the host's colours.
static class eFileTypePNG : public eFileType
{
public:
	bool Open(const void* data, size_t size) override
	{
		(void)data;
		(void)size;
		return false;
	}
	bool Save(const char* name) override
	{
		const uint8_t* picture = Handler()->VideoData();
		if(!picture)
			return false;
		static uint8_t rgb[SCREENSHOT_BYTES];
		PictureToRgb(picture, nullptr, rgb);
		return WritePng(name, rgb);
	}
	bool AbleOpen() const override { return false; }
	const char* Extension() const override { return "png"; }
} ft_png;

}//namespace xPlatform
