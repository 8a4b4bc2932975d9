// The settings file: every stored option as one element of "Options".
//
//   <?xml version="1.0" encoding="UTF-8" ?>
//   <Vantor><Options><last_file>/</last_file><joystick>kempston</joystick>...
//
// Element names are option names with blanks as underscores. The file is
// written beside itself and renamed into place, so a failed write never
// replaces good settings with a truncated file.
//
// The file is read only when it is a regular file of at most SETTINGS_LIMIT
// bytes with few enough tags and attributes: the parser descends once per
// nested element and checks each attribute against all before it, so a
// small hostile file could otherwise overflow the stack or take minutes.
#include "options/option.h"

#include "files/regular_file.h"
#include "files/replace_file.h"

#include <tinyxml.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace xOptions
{

static const char SETTINGS_FILE[] = "vantor.xml";
static const char ROOT_ELEMENT[] = "Vantor";
static const char OPTIONS_ELEMENT[] = "Options";

enum
{
	// A real file is a few hundred bytes.
	SETTINGS_LIMIT = 64 * 1024,
	// Every element starts at a '<', so this bounds both the nesting the
	// parser recurses through and the number of elements.
	MARKUP_LIMIT = 1024,
	// Every attribute needs an '=': this bounds the attributes of an element,
	// and so the parser's duplicate checks, to a few million comparisons.
	EQUALS_LIMIT = 4096,
};

static char profile_dir[PATH_BUFFER] = "";

// The file was there but could not be read: it must not be replaced.
static bool settings_unread = false;
static char settings_problem[256] = "";

static void Problem(const char* format, ...)
#if defined(__GNUC__)
	__attribute__((format(printf, 1, 2)))
#endif
	;

static void Problem(const char* format, ...)
{
	va_list args;
	va_start(args, format);
	vsnprintf(settings_problem, sizeof(settings_problem), format, args);
	va_end(args);
}

const char* SettingsProblem()
{
	return settings_problem;
}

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

// Counts what bounds the parser's work; false when there is too much.
static bool WithinParserBounds(const std::vector<uint8_t>& text)
{
	size_t markup = 0, equals = 0;
	for(uint8_t c : text)
	{
		markup += c == '<';
		equals += c == '=';
	}
	return markup <= MARKUP_LIMIT && equals <= EQUALS_LIMIT;
}

// Line ends as the parser's own file reading makes them: CR LF and lone CR
// become LF. The text ends at its first NUL, as it would there too, and is
// followed by PARSER_PADDING NULs: the parser steps over a UTF-8 character
// by the length its first byte announces, so a lead byte just before the
// end carries it up to three bytes past the terminator, and from there on
// through whatever memory follows until it meets a zero. Within the padding
// it meets one at once.
enum { PARSER_PADDING = 16 };

static void NormaliseLineEnds(std::vector<uint8_t>& text)
{
	size_t out = 0;
	for(size_t i = 0; i < text.size() && text[i]; ++i)
	{
		if(text[i] == '\r')
		{
			text[out++] = '\n';
			if(i + 1 < text.size() && text[i + 1] == '\n')
				++i;
		}
		else
			text[out++] = text[i];
	}
	text.resize(out);
	text.resize(out + PARSER_PADDING, 0);
	// No spare room past the padding: a read beyond it is a read beyond the
	// allocation, which the sanitizers see.
	text.shrink_to_fit();
}

// Reads and parses the settings file into doc; false, with a problem noted
// when the file was there, when it cannot be used.
static bool ReadSettings(const char* path, TiXmlDocument& doc)
{
	std::vector<uint8_t> text;
	switch(xRegularFile::ReadWholeFile(path, SETTINGS_LIMIT, text))
	{
	case xRegularFile::READ_OK:
		break;
	case xRegularFile::READ_MISSING:
		return false;
	case xRegularFile::READ_TOO_LARGE:
		Problem("%s is over %d KB: defaults used", SETTINGS_FILE, SETTINGS_LIMIT / 1024);
		return false;
	case xRegularFile::READ_NOT_REGULAR:
	case xRegularFile::READ_FAILED:
		settings_unread = true;
		Problem("cannot read %s (%s): defaults used, the file is kept", SETTINGS_FILE, xRegularFile::LastFailure());
		return false;
	}
	if(!WithinParserBounds(text))
	{
		Problem("%s has too many tags: defaults used", SETTINGS_FILE);
		return false;
	}
	NormaliseLineEnds(text);
	// Texts are taken as written: the parser would otherwise fold runs of
	// blanks and trim the ends, and a path holding such blanks would come back
	// as another path.
	const bool condensed = TiXmlBase::IsWhiteSpaceCondensed();
	TiXmlBase::SetCondenseWhiteSpace(false);
	doc.Parse(reinterpret_cast<const char*>(text.data()));
	TiXmlBase::SetCondenseWhiteSpace(condensed);
	if(doc.Error())
	{
		Problem("%s is damaged (line %d): defaults used", SETTINGS_FILE, doc.ErrorRow());
		return false;
	}
	return true;
}

bool LoadOptions()
{
	SortOptions();
	settings_unread = false;
	settings_problem[0] = '\0';
	const char* path = ProfilePath(SETTINGS_FILE);
	if(!path)
	{
		Problem("the path of %s is too long", SETTINGS_FILE);
		return false;
	}
	TiXmlDocument doc;
	if(!ReadSettings(path, doc))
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

bool SettingsSavable()
{
	settings_problem[0] = '\0';
	const char* path = ProfilePath(SETTINGS_FILE);
	if(!path)
	{
		Problem("settings will not be saved: the path of %s is too long", SETTINGS_FILE);
		return false;
	}
	if(settings_unread)
	{
		Problem("settings will not be saved: %s could not be read", SETTINGS_FILE);
		return false;
	}
	if(xReplaceFile::MayReplaceFile(path))
		return true;
	Problem("settings will not be saved: %s", xReplaceFile::LastFailure());
	return false;
}

bool SaveOptions()
{
	settings_problem[0] = '\0';
	const char* path = ProfilePath(SETTINGS_FILE);
	if(!path)
	{
		Problem("settings not saved: the path of %s is too long", SETTINGS_FILE);
		return false;
	}
	if(settings_unread)
	{
		Problem("settings not saved: %s could not be read and is kept", SETTINGS_FILE);
		return false;
	}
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
	if(xReplaceFile::ReplaceFile(path, WriteDocument, &doc))
		return true;
	Problem("settings not saved: %s", xReplaceFile::LastFailure());
	return false;
}

}//namespace xOptions
