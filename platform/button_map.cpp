/*
 * Keeps the key that each of four buttons sends, game by game, in one settings string. A lookup
 * takes the current game's name, scans the string for its entry and lays that entry's keys over
 * the buttons' own. A change reads the four keys the same way, replaces one and rewrites the
 * string. The mappings live only in that string and are looked up afresh on each call, so another
 * game's keys apply as soon as the name changes. The four button options hold no key themselves
 * and go through the same lookup and change.
 */
#include "platform/button_map.h"

#include "options/option.h"
#include "platform/console_buttons.h"
#include "platform/states_folder.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace xPlatform
{

// A button's position here is also the position of its key in a stored entry, so reordering would
// hand saved keys to other buttons.
static const int kMappedButtons[MAPPED_BUTTON_COUNT] = { BUTTON_A, BUTTON_B, BUTTON_X, BUTTON_Y };

// What a button can be made to send, and the names the dialog shows.
struct eTarget
{
	char key;
	const char* name;
};

// Case matters: 'e' is ENTER while 'E' is the letter. The options step through the targets in this
// order.
static const eTarget kTargets[] = {
	{ 'f', "fire" }, { 'u', "up" }, { 'd', "down" }, { 'l', "left" }, { 'r', "right" },
	{ 'e', "ENTER" }, { ' ', "SPACE" }, { 'c', "CAPS SHIFT" }, { 's', "SYMBOL SHIFT" },
	{ 'A', "A" }, { 'B', "B" }, { 'C', "C" }, { 'D', "D" }, { 'E', "E" }, { 'F', "F" }, { 'G', "G" },
	{ 'H', "H" }, { 'I', "I" }, { 'J', "J" }, { 'K', "K" }, { 'L', "L" }, { 'M', "M" }, { 'N', "N" },
	{ 'O', "O" }, { 'P', "P" }, { 'Q', "Q" }, { 'R', "R" }, { 'S', "S" }, { 'T', "T" }, { 'U', "U" },
	{ 'V', "V" }, { 'W', "W" }, { 'X', "X" }, { 'Y', "Y" }, { 'Z', "Z" },
	{ '0', "0" }, { '1', "1" }, { '2', "2" }, { '3', "3" }, { '4', "4" }, { '5', "5" }, { '6', "6" },
	{ '7', "7" }, { '8', "8" }, { '9', "9" },
};
enum { kTargetCount = sizeof(kTargets) / sizeof(kTargets[0]) };

// Entries "game=ABXY;" with a space stored as '_'; the settings stay
// bounded: past this size the oldest entries go.
static const char kEntryEnd = ';';
static const char kNameEnd = '=';
// No target has '_' as its key, so reading it back as a space is unambiguous.
static const char kStoredSpace = '_';
enum { kMapsLimit = 8192, kNameLimit = 128 };

static int TargetIndex(char key)
{
	for(int i = 0; i < kTargetCount; ++i)
		if(kTargets[i].key == key)
			return i;
	return -1;
}

static int MappedIndex(int button)
{
	for(int i = 0; i < MAPPED_BUTTON_COUNT; ++i)
		if(kMappedButtons[i] == button)
			return i;
	return -1;
}

static class eOptionButtonMaps : public xOptions::eOptionString
{
public:
	eOptionButtonMaps() : eOptionString(64)
	{
		in_menu = false;
		stored = true;
	}
	const char* Name() const override { return "button maps"; }
	int Order() const override { return 12; }
} op_maps;

// The game's name as a key of the maps: without the two separators.
static std::string GameKey()
{
	char name[kNameLimit];
	GameName(name, sizeof(name));
	// A name "a=b;c" becomes "a_b_c"; left in, the separators would split the entry in the scans
	// below.
	for(char* c = name; *c; ++c)
		if(*c == kEntryEnd || *c == kNameEnd)
			*c = '_';
	return name;
}

// The current game's four target keys, the buttons' own where none is kept.
static void CurrentTargets(char keys[MAPPED_BUTTON_COUNT])
{
	for(int i = 0; i < MAPPED_BUTTON_COUNT; ++i)
		keys[i] = ButtonKey(kMappedButtons[i]);
	const std::string entry = GameKey() + kNameEnd;
	const char* maps = op_maps.Value();
	for(const char* e = maps; *e;)
	{
		const char* end = strchr(e, kEntryEnd);
		const size_t len = end ? size_t(end - e) : strlen(e);
		// The length must be exactly name, '=' and four keys: for "Game", "Game=fQ1_" has 5 + 4
		// characters and gives A fire, B the letter Q, X 1 and Y SPACE.
		if(len == entry.size() + MAPPED_BUTTON_COUNT && !strncmp(e, entry.c_str(), entry.size()))
		{
			for(int i = 0; i < MAPPED_BUTTON_COUNT; ++i)
			{
				const char k = e[entry.size() + i] == kStoredSpace ? ' ' : e[entry.size() + i];
				// A hand-edited entry with a key that is no target keeps the default.
				if(TargetIndex(k) >= 0)
					keys[i] = k;
			}
			return;
		}
		if(!end)
			break;
		e = end + 1;
	}
}

static void StoreTargets(const char keys[MAPPED_BUTTON_COUNT])
{
	const std::string name = GameKey();
	const std::string prefix = name + kNameEnd;
	// Every other game's entry, then this game's last.
	std::string kept;
	const char* maps = op_maps.Value();
	for(const char* e = maps; *e;)
	{
		const char* end = strchr(e, kEntryEnd);
		const std::string one(e, end ? size_t(end - e) : strlen(e));
		// The prefix ends in '=', so storing "Game" leaves "Game2=..." alone. An entry of this
		// game with the wrong length is dropped here too.
		if(!one.empty() && one.compare(0, prefix.size(), prefix) != 0)
			kept += one + kEntryEnd;
		if(!end)
			break;
		e = end + 1;
	}
	bool defaults = true;
	std::string mine = prefix;
	for(int i = 0; i < MAPPED_BUTTON_COUNT; ++i)
	{
		mine += keys[i] == ' ' ? kStoredSpace : keys[i];
		defaults &= keys[i] == ButtonKey(kMappedButtons[i]);
	}
	// Four default keys need no entry: without one, CurrentTargets gives the same result.
	if(!defaults)
		kept += mine + kEntryEnd;
	// Whole entries are cut from the front. The game just stored stands last, so it is the last to
	// go.
	while(kept.size() > kMapsLimit)
	{
		const size_t end = kept.find(kEntryEnd);
		kept.erase(0, end == std::string::npos ? kept.size() : end + 1);
	}
	op_maps.SetValue(kept.c_str());
}

char MappedButtonKey(int button)
{
	const int i = MappedIndex(button);
	if(i < 0)
		return ButtonKey(button);
	char keys[MAPPED_BUTTON_COUNT];
	CurrentTargets(keys);
	return keys[i];
}

bool MapButton(int button, char key)
{
	const int i = MappedIndex(button);
	if(i < 0)
		return false;
	if(!key)
		key = ButtonKey(button);
	if(TargetIndex(key) < 0)
		return false;
	char keys[MAPPED_BUTTON_COUNT];
	// An entry holds all four keys, so the other three are read first to be written back
	// unchanged.
	CurrentTargets(keys);
	keys[i] = key;
	StoreTargets(keys);
	return true;
}

// One mapped button as an option: its value is the current game's target.
class eOptionMappedButton : public xOptions::eOptionInt
{
public:
	eOptionMappedButton(const char* option_name, int button) : name(option_name), which(button)
	{
		in_menu = false;
		stored = false;
	}
	const char* Name() const override { return name; }
	int Order() const override { return 13; }
	const char* const* Values() const override
	{
		// Filled on the first call; the extra last slot stays null and ends the list.
		static const char* values[kTargetCount + 1] = { nullptr };
		if(!values[0])
			for(int i = 0; i < kTargetCount; ++i)
				values[i] = kTargets[i].name;
		return values;
	}
	const char* Value() const override
	{
		const int t = TargetIndex(MappedButtonKey(which));
		return t >= 0 ? kTargets[t].name : "";
	}
	void Change(bool next) override
	{
		int t = TargetIndex(MappedButtonKey(which));
		// Adding the count before taking one off keeps the index from going negative: with 45
		// targets, back from 0 gives 44, and on from 44 gives 0.
		t = next ? (t + 1) % kTargetCount : (t + kTargetCount - 1) % kTargetCount;
		MapButton(which, kTargets[t].key);
	}

private:
	const char* name;
	int which;
};

static eOptionMappedButton op_button_a("button A", BUTTON_A);
static eOptionMappedButton op_button_b("button B", BUTTON_B);
static eOptionMappedButton op_button_x("button X", BUTTON_X);
static eOptionMappedButton op_button_y("button Y", BUTTON_Y);

const char* MappedButtonOption(int index)
{
	// Spelled and ordered as the four option objects above, since callers get only the name.
	static const char* const names[MAPPED_BUTTON_COUNT] = { "button A", "button B", "button X", "button Y" };
	return index >= 0 && index < MAPPED_BUTTON_COUNT ? names[index] : nullptr;
}

}//namespace xPlatform
