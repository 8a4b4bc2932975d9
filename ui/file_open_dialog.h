// The file browser: one directory as a list, ".." first (except at the root
// "/"), then its subdirectories marked with a trailing '/', then the files
// the handler can open, each group sorted with case ignored and every name
// in its own case. It opens on the file named to it (the last one opened).
// Choosing a directory enters it, ".." goes up with the directory just left
// selected, and choosing a file reports its full path to the main dialog.
//
// Paths live in a 1024-byte buffer. Entering a directory or choosing a file
// whose full path would not fit is refused: the browser stays where it is.
#pragma once

#include <cstddef>

#include "ui/dialog.h"
#include "ui/list.h"

namespace xUi
{

class eFileOpenDialog : public eDialog
{
public:
	enum { BROWSER_ID = 0, PATH_BUFFER = 1024 };

	// The directory should end with a separator; one is added when missing,
	// and a path that cannot hold it (or an empty one) starts at the root.
	// focus names the entry selected at first (null or absent: the first).
	explicit eFileOpenDialog(const char* directory, const char* focus = nullptr);

	void Init() override;
	void OnNotify(int value, uint8_t from_id) override;
	void Rescan();

	const char* Path() const { return path; }
	// The full path of the file chosen, or null before a choice.
	const char* Chosen() const { return chosen; }
	eList* List() const { return list; }
	bool IsDir(int item) const { return item >= 0 && item < eList::MAX_ITEMS && is_dir[item]; }
	// The entry's name as the directory has it: without the directory mark.
	// size bytes at most, terminator included.
	void EntryName(int item, char* name, size_t size) const;

private:
	bool Add(const char* name, bool dir);
	void Enter(const char* name);
	void Leave();
	void Choose(const char* name);

	char path[PATH_BUFFER]; // always ends with a separator
	char focus_name[PATH_BUFFER]; // selected by the first scan
	eList* list;            // a child
	bool is_dir[eList::MAX_ITEMS];
	const char* chosen;     // points at path once a file is chosen
};

}//namespace xUi
