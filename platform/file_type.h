// File types: what the program can open or save, chosen by extension.
//
// Every type is a static object in one registration list. The extension is
// the text after the last '.' of the name's last path component (the whole
// component when it has none), with 'A'-'Z' lowered; it is compared exactly.
// Dots in directory names therefore never make an extension, and a file
// named just "sna" opens as a snapshot wherever it lies. The file browser
// asks about the bare names it lists and opens their full paths: both must
// come to the same extension, or a listed file could fail to open.
#pragma once

#include "options/registry.h"

#include <cstddef>

namespace xPlatform
{

class eFileType : public eRegistry<eFileType>
{
public:
	// The content was accepted; types copy what they keep.
	virtual bool Open(const void* data, size_t size) = 0;
	virtual bool Save(const char* name) { (void)name; return false; }
	virtual bool AbleOpen() const { return true; }
	// Lower case, without the dot.
	virtual const char* Extension() const = 0;

	static eFileType* Find(const char* extension);

protected:
	eFileType() : eRegistry<eFileType>(this) {}
	~eFileType() = default;
};

enum { EXTENSION_BUFFER = 1024 };

// What the last file opened was, for starting it (see eAutoLoad).
enum eOpenedKind { OPENED_OTHER, OPENED_TAPE, OPENED_DISK };
extern eOpenedKind opened_kind;

// The lower-cased extension of name. False when it does not fit the buffer:
// such a name matches no type.
bool FileExtension(const char* name, char (&extension)[EXTENSION_BUFFER]);

// The largest file or archive entry that is read into memory: well above
// any disk, tape or snapshot image the machine can use.
enum { MAX_FILE_SIZE = 16 * 1024 * 1024 };

}//namespace xPlatform
