// Replacing a file through a uniquely named file written beside it and
// renamed into place.
#include "files/replace_file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace xReplaceFile
{

namespace
{

// Symbolic links followed before the chain is taken for a loop (as the kernel does).
enum { MAX_LINKS = 40 };

thread_local const char* last_failure = "";
thread_local char failure_text[128];

bool Fail(const char* why)
{
	last_failure = why;
	return false;
}

// Fails with the text of the current errno, prefixed by what was being done.
bool FailErrno(const char* doing)
{
	if(errno == 0)
		return Fail(doing);
	snprintf(failure_text, sizeof(failure_text), "%s: %s", doing, strerror(errno));
	return Fail(failure_text);
}

// The folder part of path, separator included ("" for a bare name).
size_t FolderLength(const char* path)
{
	const char* slash = strrchr(path, '/');
	return slash ? size_t(slash - path) + 1 : 0;
}

// Follows symbolic links from path to the file they finally name, which need
// not exist yet (a link to a file still to be made). False on a loop or when
// a name does not fit.
bool FinalTarget(const char* path, char (&target)[PATH_MAX])
{
	if(strlen(path) >= sizeof(target))
		return Fail("the name is too long");
	strcpy(target, path);
	for(int links = 0; links <= MAX_LINKS; ++links)
	{
		struct stat st;
		if(lstat(target, &st) != 0 || !S_ISLNK(st.st_mode))
			return true;
		char link[PATH_MAX];
		const ssize_t n = readlink(target, link, sizeof(link) - 1);
		if(n < 0)
			return FailErrno("cannot follow the link");
		link[n] = '\0';
		if(link[0] == '/')
		{
			strcpy(target, link);
			continue;
		}
		// A relative link is relative to the folder holding the link.
		const size_t folder = FolderLength(target);
		if(folder + size_t(n) >= sizeof(target))
			return Fail("the name is too long");
		memcpy(target + folder, link, size_t(n) + 1);
	}
	return Fail("too many symbolic links");
}

// What the new file's permission bits are: the target's when it exists,
// else what the process's umask leaves of read and write for all.
mode_t NewFileMode()
{
	const mode_t mask = umask(0);
	umask(mask);
	return 0666 & ~mask;
}

// Checks an existing target. False when it must not be replaced.
bool MayReplace(const char* target, const struct stat& st)
{
	if(!S_ISREG(st.st_mode))
		return Fail("not a regular file");
	// The write bits are checked as well as access(): a file the user made
	// read-only stays so even for a process that could write it anyway.
	if(!(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) || access(target, W_OK) != 0)
		return Fail("the file is read-only");
	// What could not be read was never seen: replacing it would lose it.
	if(access(target, R_OK) != 0)
		return Fail("the file cannot be read");
	return true;
}

// Makes a finished rename durable: the folder entry reaches the disk.
void SyncFolder(const char* target)
{
	char folder[PATH_MAX];
	const size_t n = FolderLength(target);
	if(n == 0)
		strcpy(folder, ".");
	else
	{
		memcpy(folder, target, n);
		folder[n] = '\0';
	}
	const int fd = open(folder, O_RDONLY | O_DIRECTORY);
	if(fd < 0)
		return;
	fsync(fd);
	close(fd);
}

}//namespace

const char* LastFailure()
{
	return last_failure;
}

bool MayReplaceFile(const char* path)
{
	last_failure = "";
	if(!path || !*path)
		return Fail("no file name");
	char target[PATH_MAX];
	if(!FinalTarget(path, target))
		return false;
	struct stat st;
	if(stat(target, &st) == 0 && !MayReplace(target, st))
		return false;
	char folder[PATH_MAX];
	const size_t n = FolderLength(target);
	memcpy(folder, target, n);
	strcpy(folder + n, ".");
	if(access(folder, W_OK | X_OK) != 0)
		return FailErrno("cannot write in the folder");
	return true;
}

eReplacement::eReplacement() : file(nullptr)
{
	target[0] = temporary[0] = '\0';
}

eReplacement::~eReplacement()
{
	Abandon();
}

bool eReplacement::Begin(const char* path)
{
	Abandon();
	last_failure = "";
	if(!path || !*path)
		return Fail("no file name");
	if(!FinalTarget(path, target))
		return false;
	struct stat st;
	const bool exists = stat(target, &st) == 0;
	if(exists && !MayReplace(target, st))
		return false;
	if(!exists && errno != ENOENT)
		return FailErrno("cannot reach the file");
	// A hidden name of its own beside the target: ".NAME.XXXXXX".
	const size_t folder = FolderLength(target);
	const int n = snprintf(temporary, sizeof(temporary), "%.*s.%s.XXXXXX", int(folder), target, target + folder);
	if(n < 0 || size_t(n) >= sizeof(temporary))
	{
		temporary[0] = '\0';
		return Fail("the name is too long");
	}
	const int fd = mkstemp(temporary);
	if(fd < 0)
	{
		temporary[0] = '\0';
		return FailErrno("cannot write in the folder");
	}
	if(exists)
	{
		// Owner and group can only be kept by a process allowed to set them;
		// the permission bits always are.
		if(fchown(fd, st.st_uid, st.st_gid) != 0)
			errno = 0;
		fchmod(fd, st.st_mode & 07777);
	}
	else
		fchmod(fd, NewFileMode());
	file = fdopen(fd, "wb");
	if(!file)
	{
		FailErrno("cannot write");
		close(fd);
		Abandon();
		return false;
	}
	return true;
}

bool eReplacement::Commit(bool written)
{
	if(!file)
	{
		Abandon();
		return Fail("nothing was written");
	}
	errno = 0;
	bool ok = fflush(file) == 0 && written && !ferror(file);
	// The bytes reach the disk before the rename makes them the file.
	ok = fsync(fileno(file)) == 0 && ok;
	if(!ok)
		FailErrno("cannot write the file");
	const bool closed = fclose(file) == 0;
	file = nullptr;
	if(ok && !closed)
		ok = FailErrno("cannot write the file");
	if(ok && rename(temporary, target) != 0)
		ok = FailErrno("cannot replace the file");
	if(!ok)
	{
		Abandon();
		return false;
	}
	temporary[0] = '\0';
	SyncFolder(target);
	return true;
}

void eReplacement::Abandon()
{
	if(file)
		fclose(file);
	file = nullptr;
	if(temporary[0])
		unlink(temporary);
	temporary[0] = '\0';
}

bool ReplaceFile(const char* path, tWriter write, const void* context)
{
	eReplacement r;
	if(!r.Begin(path))
		return false;
	errno = 0;
	const bool written = write(r.File(), context);
	return r.Commit(written);
}

}//namespace xReplaceFile
