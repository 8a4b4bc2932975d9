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
inline bool WriteZip(const std::string& path, const std::vector<eZipEntry>& entries)
{
	zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
	if(!zip)
		return false;
	bool ok = true;
	for(const eZipEntry& e : entries)
	{
		zip_fileinfo info = {};
		ok = ok && zipOpenNewFileInZip(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
		                               Z_DEFAULT_COMPRESSION) == ZIP_OK;
		ok = ok && zipWriteInFileInZip(zip, e.data.data(), unsigned(e.data.size())) == ZIP_OK;
		ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
	}
	return zipClose(zip, nullptr) == ZIP_OK && ok;
}

inline std::vector<unsigned char> Bytes(const std::string& text)
{
	return std::vector<unsigned char>(text.begin(), text.end());
}

}//namespace xTestFiles
