// The settings file: every stored option as one element of "Options".
//
//   <?xml version="1.0" encoding="UTF-8" ?>
//   <Vantor><Options><last_file>/</last_file><joystick>kempston</joystick>...
//
// Element names are option names with blanks as underscores. The file is
// written beside itself and renamed into place, so a failed write never
// replaces good settings with a truncated file.
#include "options/option.h"

#include <tinyxml.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace xOptions
{

static const char SETTINGS_FILE[] = "vantor.xml";
static const char ROOT_ELEMENT[] = "Vantor";
static const char OPTIONS_ELEMENT[] = "Options";
static const char NEW_SUFFIX[] = ".new";

static char profile_dir[PATH_BUFFER] = "";

bool ProfileDir(const char* dir)
{
	if(!dir)
		dir = "";
	if(strlen(dir) >= sizeof(profile_dir))
		return false;
	strcpy(profile_dir, dir);
	return true;
}

const char* ProfilePath(const char* name)
{
	static char path[PATH_BUFFER];
	const int n = snprintf(path, sizeof(path), "%s%s", profile_dir, name ? name : "");
	if(n < 0 || size_t(n) >= sizeof(path))
		return nullptr;
	return path;
}

// Element name to option name: underscores become blanks. False when the name
// does not fit the buffer (no option has such a name).
static bool OptionNameOf(const char* element, char (&name)[ELEMENT_NAME_BUFFER])
{
	const size_t len = strlen(element);
	if(len >= sizeof(name))
		return false;
	for(size_t i = 0; i <= len; ++i)
		name[i] = element[i] == '_' ? ' ' : element[i];
	return true;
}

bool LoadOptions()
{
	SortOptions();
	const char* path = ProfilePath(SETTINGS_FILE);
	if(!path)
		return false;
	TiXmlDocument doc;
	if(!doc.LoadFile(path))
		return false;
	// The root's name is not checked: any first element is read.
	TiXmlElement* root = doc.FirstChildElement();
	if(!root)
		return false;
	TiXmlElement* options = root->FirstChildElement(OPTIONS_ELEMENT);
	if(!options || !options->FirstChildElement())
		return false;
	for(TiXmlElement* e = options->FirstChildElement(); e; e = e->NextSiblingElement())
	{
		char name[ELEMENT_NAME_BUFFER];
		if(!OptionNameOf(e->Value(), name))
			continue;
		eOptionB* o = FindOption(name);
		if(!o)
			continue;
		const char* text = e->GetText();
		o->SetValue(text ? text : "");
	}
	for(eOptionB* o = eOptionB::First(); o; o = o->Next())
		o->Apply();
	return true;
}

static bool WriteDocument(TiXmlDocument& doc, const char* path)
{
	FILE* f = fopen(path, "w");
	if(!f)
		return false;
	bool ok = doc.SaveFile(f);
	ok = fflush(f) == 0 && ok && !ferror(f);
	// Make the bytes durable before the rename makes them the settings.
	ok = fsync(fileno(f)) == 0 && ok;
	ok = fclose(f) == 0 && ok;
	return ok;
}

bool SaveOptions()
{
	const char* profile_path = ProfilePath(SETTINGS_FILE);
	if(!profile_path)
		return false;
	char path[PATH_BUFFER];
	char new_path[PATH_BUFFER];
	strcpy(path, profile_path);
	const int n = snprintf(new_path, sizeof(new_path), "%s%s", path, NEW_SUFFIX);
	if(n < 0 || size_t(n) >= sizeof(new_path))
		return false;

	TiXmlDocument doc;
	doc.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
	TiXmlElement* root = new TiXmlElement(ROOT_ELEMENT);
	doc.LinkEndChild(root);
	TiXmlElement* options = new TiXmlElement(OPTIONS_ELEMENT);
	root->LinkEndChild(options);
	for(eOptionB* o = eOptionB::First(); o; o = o->Next())
	{
		if(!o->Stored())
			continue;
		char name[ELEMENT_NAME_BUFFER];
		const char* src = o->Name();
		size_t i = 0;
		for(; src[i] && i + 1 < sizeof(name); ++i)
			name[i] = src[i] == ' ' ? '_' : src[i];
		name[i] = '\0';
		TiXmlElement* e = new TiXmlElement(name);
		const char* value = o->Value();
		e->LinkEndChild(new TiXmlText(value ? value : ""));
		options->LinkEndChild(e);
	}
	if(!WriteDocument(doc, new_path))
	{
		remove(new_path);
		return false;
	}
	if(rename(new_path, path) != 0)
	{
		remove(new_path);
		return false;
	}
	return true;
}

}//namespace xOptions
