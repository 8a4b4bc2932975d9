// Names that TZX information blocks refer to by number.
#pragma once

#include "core/device.h"

// Archive info string type: "Title", "Publisher" ... or "info".
const char* TzxArchiveName(byte type);
// Hardware relation: "compatible with", "uses" ... or "??".
const char* TzxRelationName(byte relation);
// Hardware type and id names; "??" for a type or id beyond the list.
void TzxHardwareNames(byte type, byte id, const char** type_name, const char** id_name);
