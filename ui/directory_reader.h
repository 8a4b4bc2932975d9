// Walks the entries of one directory with their file status, over
// opendir/readdir/stat. The path must end with a separator: an entry's status
// is read from path + name, composed in a 1024-byte buffer; an entry whose
// full name does not fit is neither a directory nor a file.
#pragma once

#include <dirent.h>

namespace xUi
{

class eDirectoryReader
{
public:
	enum { PATH_BUFFER = 1024 };

	// Opens the directory and reads its first entry; the path is not copied.
	explicit eDirectoryReader(const char* path);
	~eDirectoryReader();

	// The directory is open and there is a current entry.
	bool Valid() const { return entry != nullptr; }
	void Next();
	const char* Name() const { return entry ? entry->d_name : ""; }
	bool IsDir() const { return is_dir; }
	bool IsFile() const { return is_file; }

	static bool IsRoot(const char* path);

private:
	eDirectoryReader(const eDirectoryReader&) = delete;
	eDirectoryReader& operator=(const eDirectoryReader&) = delete;
	void ReadStatus();

	const char* path;
	DIR* dir;
	dirent* entry;
	bool is_dir;
	bool is_file;
};

}//namespace xUi
