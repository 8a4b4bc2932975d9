/*
 * Keeps one directory path and shows that directory's entries in a child list. Entering or leaving
 * a directory edits the path and scans again, so path and list stay in step, while is_dir runs
 * parallel to the list by item index. The list reports a choice through OnNotify, which goes up,
 * goes down or completes the path with a file name and tells the parent. Init has to run before
 * any scan, as it creates the list.
 */
#include "ui/file_open_dialog.h"

#include <cstdio>
#include <cstring>

#include "platform/handler.h"
#include "ui/directory_reader.h"

namespace xUi
{

static const char kParent[] = "..";
static const char kDirMark = '/';

// The browser's place on the overlay, clear of the status line, and its list
// inside it: 33 lines of 48 characters.
static const eRect kBrowserBound(8, 8, 312, 218);
static const eRect kListBound(6, 6, 298, 204);

static bool IsSeparator(char c)
{
	return c == '/' || c == '\\';
}

eFileOpenDialog::eFileOpenDialog(const char* directory, const char* focus_file) : list(nullptr), chosen(nullptr)
{
	memset(is_dir, 0, sizeof(is_dir));
	focus_name[0] = '\0';
	// A name too long for the buffer is dropped whole, so the first entry stays selected.
	if(focus_file && strlen(focus_file) < sizeof(focus_name))
		strcpy(focus_name, focus_file);
	const size_t len = strlen(directory);
	const bool ends_with_separator = len && IsSeparator(directory[len - 1]);
	// The length with its separator: "/games" has len 6 and need 7, so the '/' goes to path[6] and
	// the terminator to path[7].
	const size_t need = len + (ends_with_separator ? 0 : 1);
	if(!len || need >= sizeof(path))
	{
		strcpy(path, "/");
		return;
	}
	memcpy(path, directory, len);
	if(!ends_with_separator)
		path[len] = '/';
	path[need] = '\0';
}

void eFileOpenDialog::Init()
{
	bound = kBrowserBound;
	background = kColourDialog;
	list = new eList;
	list->bound = kListBound;
	Insert(list);
	Rescan();
	if(focus_name[0])
		list->Select(focus_name);
}

bool eFileOpenDialog::Add(const char* name, bool dir)
{
	// Taken before the insertion, which appends at exactly this index.
	const int index = list->Count();
	char shown[PATH_BUFFER];
	// snprintf returns the length it wanted to write, so a result of 1024 or more means the text
	// was cut. True lets the scan go on; false is kept for a full list, which ends it.
	if(snprintf(shown, sizeof(shown), dir && strcmp(name, kParent) ? "%s/" : "%s", name) >= int(sizeof(shown)))
		return true; // a name too long to enter or choose is left out
	if(!list->Insert(shown))
		return false;
	is_dir[index] = dir;
	return true;
}

void eFileOpenDialog::EntryName(int item, char* name, size_t size) const
{
	if(!size)
		return;
	name[0] = '\0';
	const char* shown = list ? list->Item(item) : nullptr;
	if(!shown)
		return;
	size_t len = strlen(shown);
	// Undoes the mark Add appended: "games/" gives "games", while ".." was stored without one.
	if(IsDir(item) && len && shown[len - 1] == kDirMark && strcmp(shown, kParent))
		--len;
	if(len >= size)
		len = size - 1;
	memcpy(name, shown, len);
	name[len] = '\0';
}

void eFileOpenDialog::Rescan()
{
	list->Clear();
	memset(is_dir, 0, sizeof(is_dir));
	if(!eDirectoryReader::IsRoot(path))
		Add(kParent, true);
	// Two passes put the directories before the files; each group is sorted.
	const int first_dir = list->Count();
	for(eDirectoryReader r(path); r.Valid(); r.Next())
	{
		const char* name = r.Name();
		if(r.IsDir() && strcmp(name, ".") && strcmp(name, kParent) && !Add(name, true))
			break;
	}
	const int first_file = list->Count();
	// Sorting moves the texts but not is_dir. The flags stay right because each sorted range holds
	// entries of one kind, and ".." lies before the first range.
	list->Sort(first_dir, first_file);
	xPlatform::eHandler* handler = xPlatform::Handler();
	for(eDirectoryReader r(path); r.Valid(); r.Next())
		if(r.IsFile() && handler && handler->IsOpenableFile(r.Name()) && !Add(r.Name(), false))
			break;
	list->Sort(first_file, list->Count());
	list->Select(0);
}

void eFileOpenDialog::Enter(const char* name)
{
	const size_t len = strlen(path);
	const size_t name_len = strlen(name);
	// The 1 is for the separator: 1000 characters plus a name of 22 make 1023, which leaves the
	// last byte for the terminator.
	if(len + name_len + 1 >= sizeof(path))
		return;
	memcpy(path + len, name, name_len);
	path[len + name_len] = '/';
	path[len + name_len + 1] = '\0';
	Rescan();
}

void eFileOpenDialog::Leave()
{
	size_t len = strlen(path);
	if(len && IsSeparator(path[len - 1]))
		path[--len] = '\0';
	// From "/games/rpg/" the last separator is already gone; cut stops at 7, so left becomes
	// "rpg/" and path "/games/".
	size_t cut = len;
	while(cut && !IsSeparator(path[cut - 1]))
		--cut;
	char left[PATH_BUFFER + 1];
	snprintf(left, sizeof(left), "%s%c", path + cut, kDirMark);
	path[cut] = '\0';
	Rescan();
	// Has to follow the rescan, which selects item 0; that stays selected when the directory is no
	// longer listed.
	list->Select(left);
}

void eFileOpenDialog::Choose(const char* name)
{
	const size_t len = strlen(path);
	const size_t name_len = strlen(name);
	if(len + name_len >= sizeof(path))
		return;
	memcpy(path + len, name, name_len + 1);
	// Points into path, so path must not change from here on; OnNotify ignores further choices
	// once this is set.
	chosen = path;
	if(parent)
		parent->OnNotify(eList::CHOSEN_VALUE, id);
}

void eFileOpenDialog::OnNotify(int value, uint8_t from_id)
{
	(void)from_id;
	// Once a file is chosen the browser only waits to be closed.
	if(value != eList::CHOSEN_VALUE || chosen || !list)
		return;
	const int item = list->Selected();
	if(!list->SelectedItem())
		return;
	// Copied: a rescan frees the list's texts.
	char entry[PATH_BUFFER];
	EntryName(item, entry, sizeof(entry));
	if(!IsDir(item))
		Choose(entry);
	else if(item == 0 && !strcmp(entry, kParent))
		Leave();
	else
		Enter(entry);
}

}//namespace xUi
