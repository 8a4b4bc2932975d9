// Replacing a file through a file written beside it and renamed into place.
#include "core/replace_file.h"

#include <climits>
#include <unistd.h>

namespace xReplaceFile
{

bool ReplaceFile(const char* path, tWriter write, const void* context)
{
	char new_path[PATH_MAX];
	const int n = snprintf(new_path, sizeof(new_path), "%s%s", path, NEW_SUFFIX);
	if(n < 0 || size_t(n) >= sizeof(new_path))
		return false;
	FILE* f = fopen(new_path, "wb");
	if(!f)
		return false;
	bool ok = write(f, context);
	ok = fflush(f) == 0 && ok && !ferror(f);
	// The bytes reach the disk before the rename makes them the file.
	ok = fsync(fileno(f)) == 0 && ok;
	ok = fclose(f) == 0 && ok;
	if(ok && rename(new_path, path) == 0)
		return true;
	remove(new_path);
	return false;
}

}//namespace xReplaceFile
