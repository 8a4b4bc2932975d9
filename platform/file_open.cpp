// Opening and saving files by type: whole files, or the first entry of a zip
// archive whose type accepts its content.
#include "platform/dazuzo_handler.h"
#include "platform/disk_write_back.h"
#include "platform/file_type.h"
#include "platform/platform_options.h"

#include "files/regular_file.h"

#include <unzip.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

namespace xPlatform
{

static const char ZIP_EXTENSION[] = "zip";

static bool IsZip(const char (&extension)[EXTENSION_BUFFER])
{
	return !strcmp(extension, ZIP_EXTENSION);
}

// Why the last open failed, for the message.
static const char* open_failure = "";

static bool Refused(const char* why)
{
	open_failure = why;
	return false;
}

// Reads the whole file and hands it to the type. Only a regular file is
// read: a FIFO or a device would block the program or act on the device.
static bool OpenPlainFile(eFileType* type, const char* name)
{
	std::vector<uint8_t> data;
	if(xRegularFile::ReadWholeFile(name, MAX_FILE_SIZE, data) != xRegularFile::READ_OK)
		return Refused(xRegularFile::LastFailure());
	// A type may look one byte past an empty buffer's end: give it a real one.
	data.reserve(1);
	if(!type->Open(data.data(), data.size()))
		return Refused("damaged or not supported");
	return true;
}

// What one archive open may inflate in all: room for two of the largest
// files, so a directory listing one large entry many times, or entries that
// share their bytes, ends in a moment instead of inflating it again and again.
// The records looked at are bounded too: each costs a look at its local
// header, and a real archive of Spectrum files holds a handful.
enum { ZIP_INFLATE_LIMIT = 2 * MAX_FILE_SIZE, ZIP_RECORD_LIMIT = 4096 };

// The entries of one open: the inflate budget left and where the entries
// already opened keep their bytes.
struct eZipWalk
{
	size_t budget = ZIP_INFLATE_LIMIT;
	std::set<ZPOS64_T> seen;
	bool exhausted = false;
};

// The current archive entry, if its name has a known extension and all of
// its bytes can be read, handed to its type.
static bool OpenZipEntry(unzFile zip, eZipWalk& walk)
{
	enum { NAME_BUFFER = 1024 };
	char name[NAME_BUFFER];
	unz_file_info info;
	if(unzGetCurrentFileInfo(zip, &info, name, sizeof(name), nullptr, 0, nullptr, 0) != UNZ_OK)
		return false;
	// A name that leaves no room for its terminator is refused, not matched by
	// its truncated end.
	if(info.size_filename >= sizeof(name))
		return false;
	name[info.size_filename] = '\0';
	char extension[EXTENSION_BUFFER];
	if(!FileExtension(name, extension))
		return false;
	eFileType* type = eFileType::Find(extension);
	if(!type || info.uncompressed_size > MAX_FILE_SIZE)
		return false;
	if(info.uncompressed_size > walk.budget)
	{
		walk.exhausted = true;
		return false;
	}
	if(unzOpenCurrentFile(zip) != UNZ_OK)
		return false;
	// A record naming bytes an earlier record named is not read again.
	if(!walk.seen.insert(unzGetCurrentFileZStreamPos64(zip)).second)
	{
		unzCloseCurrentFile(zip);
		return false;
	}
	const size_t size = info.uncompressed_size;
	walk.budget -= size;
	uint8_t* buffer = static_cast<uint8_t*>(malloc(size + 1));
	if(!buffer)
	{
		unzCloseCurrentFile(zip);
		return false;
	}
	size_t done = 0;
	while(done < size)
	{
		const int n = unzReadCurrentFile(zip, buffer + done, unsigned(size - done));
		if(n <= 0)
			break;
		done += size_t(n);
	}
	// Closing checks the entry's CRC once all of it was read.
	const bool intact = unzCloseCurrentFile(zip) == UNZ_OK;
	const bool ok = done == size && intact && type->Open(buffer, size);
	free(buffer);
	return ok;
}

// The archive's own file: opened only when it is a regular file.
static voidpf OpenArchive(voidpf, const void* name, int mode)
{
	if((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ)
		return nullptr;
	return xRegularFile::OpenForReading(static_cast<const char*>(name));
}

static bool OpenZip(const char* name)
{
	zlib_filefunc64_def files;
	fill_fopen64_filefunc(&files);
	files.zopen64_file = OpenArchive;
	unzFile zip = unzOpen2_64(name, &files);
	if(!zip)
		return Refused(*xRegularFile::LastFailure() ? xRegularFile::LastFailure() : "not a zip archive");
	eZipWalk walk;
	bool ok = false;
	int records = 0;
	for(int r = unzGoToFirstFile(zip); r == UNZ_OK && !ok && !walk.exhausted; r = unzGoToNextFile(zip))
	{
		if(++records > ZIP_RECORD_LIMIT)
		{
			walk.exhausted = true;
			break;
		}
		ok = OpenZipEntry(zip, walk);
	}
	unzClose(zip);
	if(!ok)
		return Refused(walk.exhausted ? "the archive lists or inflates too much" : "no entry could be opened");
	return true;
}

bool eDazuzoHandler::OnOpenFile(const char* name)
{
	opened_kind = OPENED_OTHER;
	if(!OpenFile(name))
		return false;
	StartOpened();
	return true;
}

bool eDazuzoHandler::InsertMedium(const char* name)
{
	opened_kind = OPENED_OTHER;
	const bool medium = OpenFile(name) && opened_kind != OPENED_OTHER;
	opened_kind = OPENED_OTHER;
	return medium;
}

bool eDazuzoHandler::OpenFile(const char* name)
{
	open_failure = "";
	if(!name)
		return Refused("no file name");
	SetLastFile(name);
	char extension[EXTENSION_BUFFER];
	if(!FileExtension(name, extension))
		return Refused("not a known kind of file");
	if(IsZip(extension))
	{
		SetOpening(name, true);
		const bool ok = OpenZip(name);
		SetOpening(nullptr, false);
		return ok;
	}
	eFileType* type = eFileType::Find(extension);
	if(!type)
		return Refused("not a known kind of file");
	SetOpening(name, false);
	const bool ok = OpenPlainFile(type, name);
	SetOpening(nullptr, false);
	return ok;
}

const char* eDazuzoHandler::OpenFailure() const
{
	return open_failure;
}

bool eDazuzoHandler::OnSaveFile(const char* name)
{
	if(!name)
		return false;
	SetLastFile(name);
	char extension[EXTENSION_BUFFER];
	if(!FileExtension(name, extension))
		return false;
	eFileType* type = eFileType::Find(extension);
	return type && type->Save(name);
}

bool eDazuzoHandler::IsOpenableFile(const char* name)
{
	if(!name)
		return false;
	char extension[EXTENSION_BUFFER];
	if(!FileExtension(name, extension))
		return false;
	if(IsZip(extension))
		return true;
	eFileType* type = eFileType::Find(extension);
	return type && type->AbleOpen();
}

}//namespace xPlatform
