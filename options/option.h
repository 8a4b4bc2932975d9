// Options: named settings and menu commands that register themselves.
//
// The menu, the settings file and lookups by name are all driven from the one
// list of options; adding an option is adding one static object. Name() is
// unique, shown in the menu and, with blanks as underscores, is the element
// name in the settings file. Order() places an option in menu and file.
#pragma once

#include "options/registry.h"

#include <cstddef>

namespace xOptions
{

class eOptionB : public eRegistry<eOptionB>
{
public:
	virtual ~eOptionB() {}

	virtual const char* Name() const = 0;
	// The value as text, or null when the option shows none.
	virtual const char* Value() const { return nullptr; }
	virtual void SetValue(const char* text) { (void)text; }
	// Null-terminated list of the texts Value() can take, or null.
	virtual const char* const* Values() const { return nullptr; }
	// One press of the option's menu button; next = forward.
	virtual void Change(bool next = true) { (void)next; }
	// Makes a value set from outside (the settings file) take effect.
	virtual void Apply() {}
	virtual int Order() const { return 0; }

	bool InMenu() const { return in_menu; }
	// Shown on the menu's "more settings" page, which keeps the menu itself
	// to what players change often.
	bool InSettingsPage() const { return in_settings_page; }
	bool Stored() const { return stored; }

protected:
	eOptionB() : eRegistry<eOptionB>(this), in_menu(true), in_settings_page(false), stored(false) {}

	bool in_menu;
	bool in_settings_page;
	bool stored;
};

template<class T>
class eOption : public eOptionB
{
public:
	virtual void Set(const T& v) { value = v; }
	const T& Get() const { return value; }
	operator const T&() const { return value; }

protected:
	eOption() : value() {}
	T value;
};

// A choice among Values(); value is the index of the current text.
class eOptionInt : public eOption<int>
{
public:
	const char* Value() const override;
	void SetValue(const char* text) override;

protected:
	// Steps the value by one within [first, end), wrapping at both ends.
	void Cycle(int first, int end, bool next);
};

class eOptionBool : public eOption<bool>
{
public:
	const char* Value() const override;
	void SetValue(const char* text) override;
	const char* const* Values() const override;
	void Change(bool next = true) override;
};

// A text option owning its buffer.
class eOptionString : public eOption<const char*>
{
public:
	~eOptionString() override;
	const char* Value() const override { return value; }
	void SetValue(const char* text) override;
	// Copies the text: the buffer is always owned, never a foreign pointer.
	void Set(const char* const& text) override { SetValue(text); }
	virtual void Assign(const char* const& text) { SetValue(text); }

protected:
	// Starts with an owned buffer of the given size holding the empty text.
	explicit eOptionString(size_t initial_capacity = 32);

private:
	size_t capacity;
};

// The first option in list order whose Name() is exactly name, or null.
eOptionB* FindOption(const char* name);

// Sorts the list by Order(); LoadOptions does this first, and programs that
// run without a settings file call it alone.
void SortOptions();
// Sorts, reads the settings file and, when it held options, applies them all.
// False when the file was missing or unusable (nothing applied); a file
// that is there but unusable leaves a SettingsProblem.
bool LoadOptions();
// Writes the stored options; false, with a SettingsProblem, when the file
// could not be replaced. A settings file that was there but could not be
// read is never replaced: its contents were not seen.
bool SaveOptions();
// Whether SaveOptions could write the file as things stand (nothing is
// written); false, with a SettingsProblem, when a save is bound to fail.
bool SettingsSavable();
// What went wrong with the settings file in the last LoadOptions,
// SaveOptions or SettingsSavable, as a line for the player; empty when nothing did (a missing
// file is no problem).
const char* SettingsProblem();

// The profile directory followed by name, in a buffer the next call
// overwrites; null when the result would not fit.
const char* ProfilePath(const char* name);
// Sets the profile directory (empty = the working directory). It must end
// with a separator when not empty; false when too long.
bool ProfileDir(const char* dir);

enum { PATH_BUFFER = 1024, ELEMENT_NAME_BUFFER = 256 };

}//namespace xOptions
