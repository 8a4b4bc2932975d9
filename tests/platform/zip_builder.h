// Writes zip archives for tests through minizip.
#pragma once

#include <zip.h>

#include <string>
#include <utility>
#include <vector>

namespace xTestFiles
{

struct eZipEntry
{
	std::string name;
	std::vector<unsigned char> data;
};

// Entries in the given order, deflated; an empty list gives an empty archive.
inline bool WriteZip(const std::string& path, const std::vector<eZipEntry>& entries, int level = Z_DEFAULT_COMPRESSION)
{
	zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
	if(!zip)
		return false;
	bool ok = true;
	for(const eZipEntry& e : entries)
	{
		zip_fileinfo info = {};
		ok = ok && zipOpenNewFileInZip(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
		                               level) == ZIP_OK;
		ok = ok && zipWriteInFileInZip(zip, e.data.data(), unsigned(e.data.size())) == ZIP_OK;
		ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
	}
	return zipClose(zip, nullptr) == ZIP_OK && ok;
}

// The archive with its central directory listing the record of entry 0 the
// given number of times, every copy naming the same stored bytes, before the
// records of the other entries. Empty when the archive is not a single-disk
// one with a plain end record.
inline std::vector<unsigned char> RepeatFirstRecord(const std::vector<unsigned char>& zip, unsigned times)
{
	auto get16 = [&](size_t at) { return unsigned(zip[at] | zip[at + 1] << 8); };
	auto get32 = [&](size_t at) { return unsigned(get16(at) | get16(at + 2) << 16); };
	auto put16 = [](std::vector<unsigned char>& b, size_t at, unsigned v) {
		b[at] = (unsigned char)v;
		b[at + 1] = (unsigned char)(v >> 8);
	};
	enum { END_SIZE = 22, RECORD_SIZE = 46 };
	if(zip.size() < END_SIZE || times == 0 || times > 0xFFFF)
		return {};
	const size_t end = zip.size() - END_SIZE;
	if(get32(end) != 0x06054b50)
		return {};
	const size_t directory = get32(end + 16);
	const unsigned entries = get16(end + 10);
	if(entries == 0 || times + entries - 1 > 0xFFFF)
		return {};
	const size_t record = RECORD_SIZE + get16(directory + 28) + get16(directory + 30) + get16(directory + 32);
	const std::vector<unsigned char> one(zip.begin() + directory, zip.begin() + directory + record);
	std::vector<unsigned char> out(zip.begin(), zip.begin() + directory);
	for(unsigned i = 0; i < times; ++i)
		out.insert(out.end(), one.begin(), one.end());
	out.insert(out.end(), zip.begin() + directory + record, zip.begin() + end);
	std::vector<unsigned char> tail(zip.begin() + end, zip.end());
	put16(tail, 8, times + entries - 1);
	put16(tail, 10, times + entries - 1);
	const size_t size = end - directory + record * (times - 1);
	put16(tail, 12, unsigned(size));
	put16(tail, 14, unsigned(size >> 16));
	out.insert(out.end(), tail.begin(), tail.end());
	return out;
}

inline std::vector<unsigned char> Bytes(const std::string& text)
{
	return std::vector<unsigned char>(text.begin(), text.end());
}

}//namespace xTestFiles
