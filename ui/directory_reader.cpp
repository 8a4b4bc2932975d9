/*
 * Steps through a directory one entry at a time and looks up the status of each; a failed open or
 * the end of the list leaves entry null and both flags false.
 */
#include "ui/directory_reader.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace xUi
{

eDirectoryReader::eDirectoryReader(const char* p)
	: path(p), dir(opendir(p)), entry(nullptr), is_dir(false), is_file(false)
{
	Next();
}

eDirectoryReader::~eDirectoryReader()
{
	if(dir)
		closedir(dir);
}

void eDirectoryReader::Next()
{
	entry = dir ? readdir(dir) : nullptr;
	ReadStatus();
}

void eDirectoryReader::ReadStatus()
{
	is_dir = is_file = false;
	if(!entry)
		return;
	char full[PATH_BUFFER];
	const int n = snprintf(full, sizeof(full), "%s%s", path, entry->d_name);
	if(n < 0 || n >= int(sizeof(full)))
		return;
	struct stat st;
	// stat follows symbolic links, so a link to a directory counts as a directory.
	if(stat(full, &st) != 0)
		return;
	is_dir = S_ISDIR(st.st_mode);
	is_file = S_ISREG(st.st_mode);
}

bool eDirectoryReader::IsRoot(const char* p)
{
	return !strcmp(p, "/");
}

}//namespace xUi
