// The file browser: one directory as a list, ".." first (except at the root
// "/"), then its subdirectories, then the files the handler can open, each
// group in the order the directory yields them. Choosing a directory enters
// it, ".." goes up with the directory just left selected, and choosing a file
// reports its full path to the main dialog.
//
// Paths live in a 1024-byte buffer. Entering a directory or choosing a file
// whose full path would not fit is refused: the browser stays where it is.
#pragma once

#include "ui/dialog.h"
#include "ui/list.h"

namespace xUi
{

class eFileOpenDialog : public eDialog
{
public:
	enum { kBrowserId = 0, kPathBuffer = 1024 };

	// The directory should end with a separator; one is added when missing,
	// and a path that cannot hold it (or an empty one) starts at the root.
	explicit eFileOpenDialog(const char* directory);

	void Init() override;
	void OnNotify(int value, uint8_t from_id) override;
	void Rescan();

	const char* Path() const { return path; }
	// The full path of the file chosen, or null before a choice.
	const char* Chosen() const { return chosen; }
	eList* List() const { return list; }
	bool IsDir(int item) const { return item >= 0 && item < eList::kMaxItems && is_dir[item]; }

private:
	bool Add(const char* name, bool dir);
	void Enter(const char* name);
	void Leave();
	void Choose(const char* name);

	char path[kPathBuffer]; // always ends with a separator
	eList* list;            // a child
	bool is_dir[eList::kMaxItems];
	const char* chosen;     // points at path once a file is chosen
};

}//namespace xUi
