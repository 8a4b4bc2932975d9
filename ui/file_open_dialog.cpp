#include "ui/file_open_dialog.h"

#include <cstring>

#include "platform/handler.h"
#include "ui/directory_reader.h"

namespace xUi
{

static const char kParent[] = "..";

// The browser's place on the overlay and its list inside it: 26 lines of up
// to 16 characters.
static const eRect kBrowserBound(8, 8, 120, 180);
static const eRect kListBound(6, 6, 106, 166);

static bool IsSeparator(char c)
{
	return c == '/' || c == '\\';
}

eFileOpenDialog::eFileOpenDialog(const char* directory) : list(nullptr), chosen(nullptr)
{
	memset(is_dir, 0, sizeof(is_dir));
	const size_t len = strlen(directory);
	const bool ends_with_separator = len && IsSeparator(directory[len - 1]);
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
}

bool eFileOpenDialog::Add(const char* name, bool dir)
{
	const int index = list->Count();
	if(!list->Insert(name))
		return false;
	is_dir[index] = dir;
	return true;
}

void eFileOpenDialog::Rescan()
{
	list->Clear();
	memset(is_dir, 0, sizeof(is_dir));
	if(!eDirectoryReader::IsRoot(path))
		Add(kParent, true);
	// Two passes put the directories before the files without sorting.
	for(eDirectoryReader r(path); r.Valid(); r.Next())
	{
		const char* name = r.Name();
		if(r.IsDir() && strcmp(name, ".") && strcmp(name, kParent) && !Add(name, true))
			break;
	}
	xPlatform::eHandler* handler = xPlatform::Handler();
	for(eDirectoryReader r(path); r.Valid(); r.Next())
		if(r.IsFile() && handler && handler->IsOpenableFile(r.Name()) && !Add(r.Name(), false))
			break;
	list->Select(0);
}

void eFileOpenDialog::Enter(const char* name)
{
	const size_t len = strlen(path);
	const size_t name_len = strlen(name);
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
	size_t cut = len;
	while(cut && !IsSeparator(path[cut - 1]))
		--cut;
	char left[kPathBuffer];
	strcpy(left, path + cut);
	path[cut] = '\0';
	Rescan();
	list->Select(left);
}

void eFileOpenDialog::Choose(const char* name)
{
	const size_t len = strlen(path);
	const size_t name_len = strlen(name);
	if(len + name_len >= sizeof(path))
		return;
	memcpy(path + len, name, name_len + 1);
	chosen = path;
	if(parent)
		parent->OnNotify(eList::kChosenValue, id);
}

void eFileOpenDialog::OnNotify(int value, uint8_t from_id)
{
	(void)from_id;
	// Once a file is chosen the browser only waits to be closed.
	if(value != eList::kChosenValue || chosen || !list)
		return;
	const int item = list->Selected();
	const char* name = list->SelectedItem();
	if(!name)
		return;
	// Copied: a rescan frees the list's texts.
	char entry[kPathBuffer];
	strncpy(entry, name, sizeof(entry) - 1);
	entry[sizeof(entry) - 1] = '\0';
	if(!IsDir(item))
		Choose(entry);
	else if(item == 0 && !strcmp(entry, kParent))
		Leave();
	else
		Enter(entry);
}

}//namespace xUi
