// The tape deck as the menu, the tape browser and the status line see it:
// its state, its blocks with their descriptions, where it plays, and the
// commands to play from a block, stop and rewind. Every call is harmless
// without a machine or a tape.
#pragma once

#include <cstddef>

namespace xPlatform
{

enum eTapeState
{
	TS_NONE = 0,    // no tape inserted
	TS_STOPPED = 1,
	TS_PLAYING = 2,
	TS_END = 3,     // stopped by running off its end
};

eTapeState TapeState();

int TapeBlockCount();
// The block's description; "" outside the tape.
const char* TapeBlockText(int block);
// The block playing, or the one the next start plays from.
int TapeCurrentBlock();
// How far into the current block it plays, 0-100.
int TapeBlockPercent();

// Plays from the block (stopping first if it plays); false without a tape.
bool PlayTapeFrom(int block);
// Stops and goes back to block 0; false without a tape.
bool RewindTape();

// "tape 3/12 45% <block text>" while the tape plays; false (nothing
// written) otherwise. Never more than size - 1 characters.
bool TapeProgressText(char* text, size_t size);

}//namespace xPlatform
