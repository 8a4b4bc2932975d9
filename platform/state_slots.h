// Save slots: nine full machine states per game, each with the moment it
// was taken and a small picture of the screen.
//
// Slot n of a game lives in the states folder (platform/states_folder.h) as
// "<game>-<n>.vst", a state file (machine/state_file.h) holding MACH (the
// machine with the contents of changed disks), INFO (u64 seconds since 1970,
// then the game's name) and SHOT (THUMB_WIDTH x THUMB_HEIGHT colour indices,
// every fourth pixel of every fourth line of the picture). The name comes
// from the last file's name alone, so no path in the settings makes a state
// land anywhere but in a states folder. A save replaces the slot's file
// atomically: when it fails, the slot keeps what it had.
#pragma once

#include <cstddef>
#include <cstdint>

namespace xPlatform
{

enum
{
	SLOT_COUNT = 9,
	THUMB_WIDTH = 80,
	THUMB_HEIGHT = 60,
	THUMB_STEP = 4,
};

struct eSlotInfo
{
	bool used = false;
	long long saved_at = 0;          // seconds since 1970
	char when[20] = {};              // "2026-12-20 18:03", local time; empty when unused
	uint8_t thumb[THUMB_WIDTH * THUMB_HEIGHT] = {};
};

// The slot's file, slot 1 to SLOT_COUNT; false when the folder cannot be made.
bool SlotPath(int slot, char* path, size_t size);
// Save and load through the handler's machine; either says on screen how
// it went and returns whether it worked.
bool SaveSlot(int slot);
bool LoadSlot(int slot);
// What the slot list shows; info->used false for an empty or unreadable slot.
void ReadSlotInfo(int slot, eSlotInfo* info);

}//namespace xPlatform
