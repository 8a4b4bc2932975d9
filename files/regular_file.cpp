// Opening only regular files, without ever blocking on a FIFO.
#include "files/regular_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace xRegularFile
{

namespace
{

thread_local const char* last_failure = "";

eReadResult Fail(eReadResult result, const char* why)
{
	last_failure = why;
	return result;
}

// Opens a regular file, the result telling what stood in the way.
eReadResult OpenRegular(const char* path, FILE** file)
{
	*file = nullptr;
	last_failure = "";
	if(!path || !*path)
		return Fail(READ_MISSING, "no file name");
	struct stat st;
	if(stat(path, &st) != 0)
		return Fail(errno == ENOENT ? READ_MISSING : READ_FAILED, strerror(errno));
	if(!S_ISREG(st.st_mode))
		return Fail(READ_NOT_REGULAR, "not a regular file");
	// Non-blocking, in case something else took the name between the look
	// and the open; the status of what was opened decides.
	const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
	if(fd < 0)
		return Fail(errno == ENOENT ? READ_MISSING : READ_FAILED, strerror(errno));
	if(fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
	{
		close(fd);
		return Fail(READ_NOT_REGULAR, "not a regular file");
	}
	fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
	*file = fdopen(fd, "rb");
	if(!*file)
	{
		const int error = errno;
		close(fd);
		return Fail(READ_FAILED, strerror(error));
	}
	return READ_OK;
}

}//namespace

const char* LastFailure()
{
	return last_failure;
}

FILE* OpenForReading(const char* path)
{
	FILE* f;
	OpenRegular(path, &f);
	return f;
}

eReadResult ReadWholeFile(const char* path, size_t limit, std::vector<uint8_t>& data)
{
	data.clear();
	FILE* f;
	const eReadResult opened = OpenRegular(path, &f);
	if(opened != READ_OK)
		return opened;
	struct stat st;
	if(fstat(fileno(f), &st) != 0)
	{
		const int error = errno;
		fclose(f);
		return Fail(READ_FAILED, strerror(error));
	}
	if(uint64_t(st.st_size) > limit)
	{
		fclose(f);
		return Fail(READ_TOO_LARGE, "the file is too large");
	}
	// The size may have changed since the look: a file that is not the
	// size it said is not taken.
	data.resize(size_t(st.st_size));
	const size_t done = data.empty() ? 0 : fread(data.data(), 1, data.size(), f);
	const bool error = ferror(f) != 0;
	const bool grew = !error && done == data.size() && fgetc(f) != EOF;
	fclose(f);
	if(error || done != data.size())
	{
		data.clear();
		return Fail(READ_FAILED, error ? strerror(EIO) : "the file shrank while it was read");
	}
	if(grew)
	{
		data.clear();
		return Fail(READ_TOO_LARGE, "the file grew while it was read");
	}
	return READ_OK;
}

}//namespace xRegularFile
