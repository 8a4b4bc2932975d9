// A folder of the fuzzing process's own for the files a target must write
// (the settings file, an archive to open): made on first use, and removed
// with everything in it when the process ends, so that long campaigns of
// many processes leave nothing behind.
#pragma once

#include <cstdlib>
#include <dirent.h>
#include <string>
#include <unistd.h>

namespace xScratchDir
{

inline std::string& Path()
{
	static std::string path;
	return path;
}

// Removes the folder's entries (it holds no folders) and the folder.
inline void Remove()
{
	const std::string& dir = Path();
	if(dir.empty())
		return;
	if(DIR* d = opendir(dir.c_str()))
	{
		while(dirent* e = readdir(d))
		{
			const std::string name = e->d_name;
			if(name != "." && name != "..")
				unlink((dir + "/" + name).c_str());
		}
		closedir(d);
	}
	rmdir(dir.c_str());
}

// The folder, ending with a separator; "./" when none could be made.
inline std::string Folder(const char* prefix)
{
	std::string& dir = Path();
	if(dir.empty())
	{
		std::string name = std::string("/tmp/") + prefix + "-XXXXXX";
		if(!mkdtemp(&name[0]))
			return "./";
		dir = name;
		atexit(Remove);
	}
	return dir + "/";
}

}//namespace xScratchDir
