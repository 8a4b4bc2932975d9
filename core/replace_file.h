// Replacing a whole file so that a failure never leaves it half written: the
// new contents go to a file beside the target (the target's name plus
// ".new"), which is flushed to the disk and only then renamed over the target.
// A full disk, an I/O error or a writer that gives up leaves any old file as
// it was and removes the one beside it.
#pragma once

#include <cstdio>

namespace xReplaceFile
{

// The suffix of the file written beside the target.
static const char NEW_SUFFIX[] = ".new";

// Writes the new contents to an open binary stream; false when it failed.
typedef bool (*tWriter)(FILE* f, const void* context);

// Opens the file beside path, calls write(f, context), makes the bytes
// durable and renames the file over path. False, with path untouched, when
// any step failed.
bool ReplaceFile(const char* path, tWriter write, const void* context);

}//namespace xReplaceFile
