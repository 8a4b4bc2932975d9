// Scratch directories and whole-file helpers for the tests.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace xTestFiles
{

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
class eTempDir
{
public:
	eTempDir()
	{
		char name[] = "/tmp/vantor-test-XXXXXX";
		if(mkdtemp(name))
			path = name;
	}
	~eTempDir()
	{
		if(!path.empty())
			std::system(("rm -rf '" + path + "'").c_str());
	}
	// The path of a name inside the directory.
	std::string operator/(const std::string& name) const { return path + "/" + name; }
	const std::string& Path() const { return path; }

private:
	std::string path;
};

inline bool WriteFile(const std::string& path, const std::vector<unsigned char>& data)
{
	FILE* f = fopen(path.c_str(), "wb");
	if(!f)
		return false;
	const bool ok = data.empty() || fwrite(data.data(), 1, data.size(), f) == data.size();
	return fclose(f) == 0 && ok;
}

inline bool WriteFile(const std::string& path, const std::string& text)
{
	return WriteFile(path, std::vector<unsigned char>(text.begin(), text.end()));
}

inline bool ReadFile(const std::string& path, std::vector<unsigned char>* data)
{
	FILE* f = fopen(path.c_str(), "rb");
	if(!f)
		return false;
	data->clear();
	unsigned char buffer[4096];
	size_t n;
	while((n = fread(buffer, 1, sizeof(buffer), f)) > 0)
		data->insert(data->end(), buffer, buffer + n);
	fclose(f);
	return true;
}

// The whole file; empty when it cannot be opened.
inline std::vector<unsigned char> ReadBytes(const std::string& path)
{
	std::vector<unsigned char> data;
	ReadFile(path, &data);
	return data;
}

inline std::string ReadText(const std::string& path)
{
	std::vector<unsigned char> data;
	if(!ReadFile(path, &data))
		return std::string();
	return std::string(data.begin(), data.end());
}

inline bool Exists(const std::string& path)
{
	return access(path.c_str(), F_OK) == 0;
}

// While it lives, no file of this process can grow past the given size: a
// write beyond it fails as on a full disk (EFBIG, its signal ignored).
class eFileSizeLimit
{
public:
	explicit eFileSizeLimit(rlim_t bytes)
	{
		getrlimit(RLIMIT_FSIZE, &old_limit);
		old_signal = signal(SIGXFSZ, SIG_IGN);
		rlimit limit = old_limit;
		limit.rlim_cur = bytes;
		setrlimit(RLIMIT_FSIZE, &limit);
	}
	~eFileSizeLimit()
	{
		setrlimit(RLIMIT_FSIZE, &old_limit);
		signal(SIGXFSZ, old_signal);
	}

private:
	eFileSizeLimit(const eFileSizeLimit&) = delete;
	eFileSizeLimit& operator=(const eFileSizeLimit&) = delete;
	rlimit old_limit;
	void (*old_signal)(int);
};

}//namespace xTestFiles
