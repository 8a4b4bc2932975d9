/*
 * Saves the machine into numbered slot files and brings it back. A save gathers the machine state,
 * the time with the game's name, and a reduced picture as tagged sections, then packs them and
 * writes one file. A load checks the file before it touches the machine, and puts the game's own
 * tape or disk in first when the machine holds none. File names contain the game's name, so the
 * same slot number leads to different files for different games.
 */
#include "platform/state_slots.h"

#include "files/replace_file.h"
#include "machine/dazuzo.h"
#include "machine/machine_state.h"
#include "machine/state_file.h"
#include "options/option.h"
#include "disk/wd1793.h"
#include "platform/dazuzo_handler.h"
#include "platform/platform_options.h"
#include "platform/states_folder.h"
#include "platform/status.h"
#include "tape/tape.h"

#include <cstdio>
#include <cstring>
#include <ctime>

namespace xPlatform
{
namespace
{
const char SLOT_EXTENSION[] = ".vst";
const word SECTION_VERSION = 1;
const dword TAG_MACHINE = xStateFile::Tag("MACH");
const dword TAG_INFO = xStateFile::Tag("INFO");
const dword TAG_SHOT = xStateFile::Tag("SHOT");

bool ValidSlot(int slot)
{
	return slot >= 1 && slot <= SLOT_COUNT;
}

// Takes the top left pixel of each THUMB_STEP square. The pixels are colour indexes, so averaging
// them would give unrelated colours.
void Thumbnail(const uint8_t* picture, uint8_t* thumb)
{
	for(int y = 0; y < THUMB_HEIGHT; ++y)
		for(int x = 0; x < THUMB_WIDTH; ++x)
			thumb[y * THUMB_WIDTH + x] = picture[(y * THUMB_STEP) * SCREEN_WIDTH + x * THUMB_STEP];
}

// Stores the low byte first whatever the host's byte order: 0x0102 becomes 02 01 and six zeros.
// ReadSlotInfo rebuilds the value the same way.
void Put64(xStateFile::eBytes& b, uint64_t v)
{
	for(int i = 0; i < 8; ++i)
		b.push_back(uint8_t(v >> (8 * i)));
}

// The text is in local time, or "?" when the time cannot be converted.
void FormatTime(long long seconds, char* text, size_t size)
{
	const time_t t = time_t(seconds);
	struct tm local;
	if(!localtime_r(&t, &local) || !strftime(text, size, "%Y-%m-%d %H:%M", &local))
		snprintf(text, size, "?");
}

bool HoldsMedium(eDazuzo& machine)
{
	if(machine.Get<eTape>()->IsInserted())
		return true;
	eWD1793& beta = *machine.Get<eWD1793>();
	for(int d = 0; d < eWD1793::DRIVES; ++d)
		if(beta.Drive(d).disk)
			return true;
	return false;
}

// Takes out every tape and disk, which a machine that held none was given.
void RemoveMedia(eDazuzo& machine)
{
	machine.Get<eTape>()->Eject();
	eWD1793& beta = *machine.Get<eWD1793>();
	for(int d = 0; d < eWD1793::DRIVES; ++d)
		beta.Eject(d);
}

// A slot of a game loaded into a machine with no tape and no disk, as after
// starting the program: the game's tape or disk (the last file, whose name
// the slots go by) goes in first, so that the state finds it and the game
// can go on loading from it. True when it went in; before then holds the
// machine as it was. A file that opens as neither, or fails part way,
// leaves the machine as it was.
bool InsertTheGame(eDazuzo& machine, xStateFile::eBytes& before)
{
	eDazuzoHandler* handler = DazuzoHandler();
	const char* game = LastFile();
	// The test for held media also matters to the undo below: RemoveMedia empties the deck and
	// every drive, which restores the machine only if they were empty before.
	if(!handler || HoldsMedium(machine) || !game || !*game)
		return false;
	// The snapshot comes before InsertMedium, which may fail with its work half done; without a
	// snapshot nothing is inserted.
	before.resize(xState::StateSize(machine));
	if(!xState::SaveState(machine, before.data(), before.size()))
		return false;
	if(handler->InsertMedium(game))
		return true;
	// Media go out before the state goes back, so that the state meets the empty deck and drives
	// it was saved with.
	RemoveMedia(machine);
	machine.LoadState(before.data(), before.size());
	return false;
}
}

bool SlotPath(int slot, char* path, size_t size)
{
	if(!ValidSlot(slot) || !size)
		return false;
	char folder[xOptions::PATH_BUFFER];
	if(!StatesFolder(folder, sizeof(folder)))
		return false;
	char game[xOptions::PATH_BUFFER];
	GameName(game, sizeof(game));
	const int n = snprintf(path, size, "%s%s-%d%s", folder, game, slot, SLOT_EXTENSION);
	// snprintf returns the length it needed, without the terminator, so a result equal to size
	// already means a cut path and is refused.
	return n > 0 && size_t(n) < size;
}

bool SaveSlot(int slot)
{
	eDazuzo* machine = Machine();
	char path[xOptions::PATH_BUFFER];
	if(!machine || !ValidSlot(slot))
		return false;
	if(!SlotPath(slot, path, sizeof(path)))
	{
		ShowStatus(SK_ERROR, "cannot save slot %d: no states folder", slot);
		return false;
	}
	xStateFile::eBytes state(xState::StateSizeWithDisks(*machine));
	if(!xState::SaveStateWithDisks(*machine, state.data(), state.size()))
	{
		ShowStatus(SK_ERROR, "cannot save slot %d: the state does not fit", slot);
		return false;
	}
	xStateFile::eBytes contents;
	xStateFile::AddSection(contents, TAG_MACHINE, SECTION_VERSION, state.data(), state.size());
	xStateFile::eBytes info;
	// The time takes a fixed eight bytes; the name follows without a terminator and runs to the
	// end of the section.
	Put64(info, uint64_t(time(nullptr)));
	char game[xOptions::PATH_BUFFER];
	GameName(game, sizeof(game));
	info.insert(info.end(), game, game + strlen(game));
	xStateFile::AddSection(contents, TAG_INFO, SECTION_VERSION, info.data(), info.size());
	// The picture is optional: without one the slot is saved with no SHOT section and still loads.
	if(const uint8_t* picture = Handler()->VideoData())
	{
		uint8_t thumb[THUMB_WIDTH * THUMB_HEIGHT];
		Thumbnail(picture, thumb);
		xStateFile::AddSection(contents, TAG_SHOT, SECTION_VERSION, thumb, sizeof(thumb));
	}
	xStateFile::eBytes file;
	// The slot's file is first touched after packing has succeeded, so any failure up to here
	// leaves an earlier save as it was.
	if(!xStateFile::Pack(contents, file))
	{
		ShowStatus(SK_ERROR, "cannot save slot %d: compression failed", slot);
		return false;
	}
	if(!xStateFile::WriteFile(path, file))
	{
		ShowStatus(SK_ERROR, "cannot save slot %d: %s", slot, xReplaceFile::LastFailure());
		return false;
	}
	ShowStatus(SK_INFO, "state saved in slot %d", slot);
	return true;
}

bool LoadSlot(int slot)
{
	eDazuzo* machine = Machine();
	char path[xOptions::PATH_BUFFER];
	if(!machine || !ValidSlot(slot))
		return false;
	xStateFile::eBytes file, contents;
	if(!SlotPath(slot, path, sizeof(path)) ||
	   !xStateFile::ReadFile(path, file, xStateFile::HEADER_SIZE + xStateFile::MAX_CONTENTS))
	{
		ShowStatus(SK_ERROR, "slot %d is empty", slot);
		return false;
	}
	const uint8_t* state = nullptr;
	size_t size = 0;
	// Both checks come before InsertTheGame, so a damaged file changes neither the machine nor its
	// media.
	if(!xStateFile::Unpack(file.data(), file.size(), contents) ||
	   !xStateFile::FindSection(contents, TAG_MACHINE, &state, &size))
	{
		ShowStatus(SK_ERROR, "cannot load slot %d: the file is damaged", slot);
		return false;
	}
	xStateFile::eBytes before;
	// before is a usable snapshot only when this returns true.
	const bool inserted = InsertTheGame(*machine, before);
	if(!machine->LoadState(state, size))
	{
		// Only a medium inserted by this call is taken out again; a tape or disk that was already
		// there stays in.
		if(inserted)
		{
			RemoveMedia(*machine);
			machine->LoadState(before.data(), before.size());
		}
		ShowStatus(SK_ERROR, "cannot load slot %d: another version, or not the tape or disk it was saved with", slot);
		return false;
	}
	ShowStatus(SK_INFO, "slot %d loaded", slot);
	return true;
}

void ReadSlotInfo(int slot, eSlotInfo* info)
{
	*info = eSlotInfo();
	char path[xOptions::PATH_BUFFER];
	xStateFile::eBytes file, contents;
	if(!SlotPath(slot, path, sizeof(path)) ||
	   !xStateFile::ReadFile(path, file, xStateFile::HEADER_SIZE + xStateFile::MAX_CONTENTS) ||
	   !xStateFile::Unpack(file.data(), file.size(), contents))
		return;
	const uint8_t* p = nullptr;
	size_t n = 0;
	// A slot counts as used only with a machine section; the time and the thumbnail may be absent
	// and then keep their defaults.
	if(!xStateFile::FindSection(contents, TAG_MACHINE, &p, &n))
		return;
	info->used = true;
	if(xStateFile::FindSection(contents, TAG_INFO, &p, &n) && n >= 8)
	{
		uint64_t t = 0;
		// Each byte is widened before the shift, since an int could not take shifts of 32 and
		// more.
		for(int i = 0; i < 8; ++i)
			t |= uint64_t(p[i]) << (8 * i);
		info->saved_at = (long long)t;
		FormatTime(info->saved_at, info->when, sizeof(info->when));
	}
	// The size must match exactly, so the copy can neither overrun the thumbnail nor fill just
	// part of it.
	if(xStateFile::FindSection(contents, TAG_SHOT, &p, &n) && n == sizeof(info->thumb))
		memcpy(info->thumb, p, n);
}

}//namespace xPlatform
