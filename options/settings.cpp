// The settings file: every stored option as one element of "Options".
//
//   <?xml version="1.0" encoding="UTF-8" ?>
//   <Vantor><Options><last_file>/</last_file><joystick>kempston</joystick>...
//
// Element names are option names with blanks as underscores. The file is
// written beside itself and renamed into place, so a failed write never
// replaces good settings with a truncated file.
#include "options/option.h"

#include "files/replace_file.h"

#include <tinyxml.h>

#include <cstdio>
#include <cstring>

namespace xOptions
{

static const char SETTINGS_FILE[] = "vantor.xml";
static const char ROOT_ELEMENT[] = "Vantor";
static const char OPTIONS_ELEMENT[] = "Options";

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
	// Texts are taken as written: the parser would otherwise fold runs of
	// blanks and trim the ends, and a path holding such blanks would come back
	// as another path.
	const bool condensed = TiXmlBase::IsWhiteSpaceCondensed();
	TiXmlBase::SetCondenseWhiteSpace(false);
	TiXmlDocument doc;
	const bool loaded = doc.LoadFile(path);
	TiXmlBase::SetCondenseWhiteSpace(condensed);
	if(!loaded)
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

static bool WriteDocument(FILE* f, const void* doc)
{
	return static_cast<const TiXmlDocument*>(doc)->SaveFile(f);
}

bool SaveOptions()
{
	const char* path = ProfilePath(SETTINGS_FILE);
	if(!path)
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
	return xReplaceFile::ReplaceFile(path, WriteDocument, &doc);
}

}//namespace xOptions
