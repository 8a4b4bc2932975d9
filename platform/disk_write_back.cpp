#include "platform/disk_write_back.h"

#include "disk/wd1793.h"
#include "files/replace_file.h"
#include "machine/dazuzo.h"
#include "options/option.h"
#include "platform/dazuzo_handler.h"
#include "platform/states_folder.h"
#include "platform/status.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace xPlatform
{
namespace
{
enum { DRIVES = eWD1793::DRIVES, MAX_NUMBERED = 99 };
const char TRD_EXTENSION[] = ".trd";
const char STATES_FOLDER[] = "states/";

struct eOrigin
{
	std::string path;
	std::string type;
	bool from_zip = false;
	// The file this disk went to when it could not go back to its own.
	std::string written;
};
eOrigin origins[DRIVES];

eOpening opening = { "", false };

class eOptionDiskWriteBack : public xOptions::eOptionBool
{
public:
	eOptionDiskWriteBack()
	{
		value = true;
		stored = true;
		in_menu = false;
		in_settings_page = true;
	}
	const char* Name() const override { return "disk write-back"; }
	int Order() const override { return 62; }
} op_write_back;

bool IsSeparator(char c)
{
	return c == '/' || c == '\\';
}

// The directory part of path, separator included ("" for a bare name).
std::string DirectoryOf(const std::string& path)
{
	size_t cut = 0;
	for(size_t i = 0; i < path.size(); ++i)
		if(IsSeparator(path[i]))
			cut = i + 1;
	return path.substr(0, cut);
}

// The last part of path without its extension.
std::string StemOf(const std::string& path)
{
	const std::string name = path.substr(DirectoryOf(path).size());
	const size_t dot = name.rfind('.');
	return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

bool Exists(const std::string& path)
{
	struct stat st;
	return lstat(path.c_str(), &st) == 0;
}

// The first of dir/stem.trd, dir/stem-1.trd, ... that names no file.
std::string FreeName(const std::string& dir, const std::string& stem)
{
	std::string candidate = dir + stem + TRD_EXTENSION;
	for(int n = 1; Exists(candidate) && n <= MAX_NUMBERED; ++n)
		candidate = dir + stem + "-" + std::to_string(n) + TRD_EXTENSION;
	return Exists(candidate) ? std::string() : candidate;
}

// A free name in the profile directory's states folder, made when missing.
std::string ProfileStatesName(const std::string& stem)
{
	const char* folder = xOptions::ProfilePath(STATES_FOLDER);
	if(!folder)
		return std::string();
	std::string dir = folder;
	mkdir(dir.substr(0, dir.size() - 1).c_str(), 0755);
	if(access(dir.c_str(), W_OK) != 0)
		return std::string();
	return FreeName(dir, stem);
}

bool WriteBytes(FILE* f, const void* context)
{
	const std::vector<byte>& data = *static_cast<const std::vector<byte>*>(context);
	return fwrite(data.data(), 1, data.size(), f) == data.size();
}

bool Write(const std::string& path, const std::vector<byte>& data)
{
	return xReplaceFile::ReplaceFile(path.c_str(), WriteBytes, &data);
}

// The name a message shows: the last part, or states/... for the states folder.
std::string Shown(const std::string& path)
{
	const std::string dir = DirectoryOf(path);
	const std::string name = path.substr(dir.size());
	const std::string states = "states/";
	if(dir.size() >= states.size() && dir.compare(dir.size() - states.size(), states.size(), states) == 0)
		return states + name;
	return name;
}

char DriveLetter(int drive)
{
	return char('A' + drive);
}
}

const eOpening& Opening()
{
	return opening;
}

void SetOpening(const char* path, bool from_zip)
{
	opening.path = path ? path : "";
	opening.from_zip = from_zip;
}

void DiskOpened(int drive, const char* path, const char* type, bool from_zip)
{
	if(drive < 0 || drive >= DRIVES)
		return;
	eOrigin& o = origins[drive];
	o.path = path ? path : "";
	o.type = type ? type : "";
	o.from_zip = from_zip;
	o.written.clear();
}

bool WriteBackDisk(int drive)
{
	eDazuzo* machine = Machine();
	if(!machine || drive < 0 || drive >= DRIVES)
		return true;
	eFloppyDrive& d = machine->Get<eWD1793>()->Drive(drive);
	if(!d.disk || !d.changed || !op_write_back)
		return true;
	eOrigin& o = origins[drive];
	std::vector<byte> image;
	std::string target;
	// In place, in the image's own format, when that can be done.
	const bool own_file = !o.path.empty() && !o.from_zip && xReplaceFile::MayReplaceFile(o.path.c_str());
	if(own_file && o.type == "scl" && d.SaveScl(image))
		target = o.path;
	else if(own_file && o.type == "trd" && d.SaveTrd(image))
		target = o.path;
	else
	{
		d.SaveTrd(image);
		target = o.written;
		if(target.empty())
		{
			const std::string stem = o.path.empty() ? std::string("disk") : StemOf(o.path);
			const std::string dir = DirectoryOf(o.path);
			if(!o.path.empty() && access(dir.empty() ? "." : dir.c_str(), W_OK) == 0)
				target = FreeName(dir, stem);
			// The states folder lies in the last file's directory; when that
			// cannot take it either, the one in the profile directory.
			char folder[xOptions::PATH_BUFFER];
			if(target.empty() && StatesFolder(folder, sizeof(folder)) && access(folder, W_OK) == 0)
				target = FreeName(folder, stem);
			if(target.empty())
				target = ProfileStatesName(stem);
		}
	}
	if(target.empty())
	{
		ShowStatus(SK_ERROR, "disk %c: nowhere to write its changes", DriveLetter(drive));
		return false;
	}
	if(!Write(target, image))
	{
		ShowStatus(SK_ERROR, "disk %c: cannot write %s: %s", DriveLetter(drive), Shown(target).c_str(),
			xReplaceFile::LastFailure());
		return false;
	}
	if(target != o.path)
		o.written = target;
	d.changed = false;
	ShowStatus(SK_INFO, "disk %c written to %s", DriveLetter(drive), Shown(target).c_str());
	return true;
}

bool WriteBackDisks()
{
	bool ok = true;
	for(int d = 0; d < DRIVES; ++d)
		ok = WriteBackDisk(d) && ok;
	return ok;
}

bool EjectDisk(int drive)
{
	eDazuzo* machine = Machine();
	if(!machine || drive < 0 || drive >= DRIVES)
		return false;
	eWD1793& beta = *machine->Get<eWD1793>();
	if(!beta.Drive(drive).disk)
	{
		ShowStatus(SK_INFO, "drive %c is empty", DriveLetter(drive));
		return false;
	}
	const bool had_changes = beta.Drive(drive).changed && op_write_back;
	// Changes that could not be written keep the disk in: the player can
	// free some room, or turn write-back off to let them go.
	if(!WriteBackDisk(drive))
		return false;
	beta.Eject(drive);
	DiskOpened(drive, nullptr, nullptr, false);
	if(!had_changes)
		ShowStatus(SK_INFO, "disk %c ejected", DriveLetter(drive));
	return true;
}

}//namespace xPlatform
