// TZX block 0x19, generalized data, and block 0x2B, signal level: the two
// blocks that set tape levels rather than only toggle them.
#pragma once

#include "tape/tape_image.h"

// Converts the n bytes of a generalized data block after its length field
// (pause, the two alphabets, the pilot/sync stream and the data stream) into
// an entry and its pulses. A damaged block (fields not filling its length
// exactly, a symbol outside its alphabet, too many pulses) converts to
// nothing and returns false.
bool AppendGeneralizedData(eTapeImage& image, const byte* body, dword n);

// Block 0x2B: from here on the level is high (level 1) or low (level 0).
bool SetSignalLevel(eTapeImage& image, byte level);
