// Protects the option value kinds: choice lists, booleans, owned strings, stepping with wrap-around, lookup by name and the order of the registration list.
#include "options/option.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

// Exercises the option kinds through five small global objects: two choice lists, two booleans and
// a string. Constructing them is enough to put them in the list that FindOption searches and
// SortOptions orders, and the sort test expects exactly these five there. The objects keep their
// values from one test to the next, so the tests set the value they start from. The last test is
// separate and checks the length limits of the profile directory and of paths built from it.
class eChoice : public xOptions::eOptionInt
{
public:
	const char* Name() const override { return "colour"; }
	int Order() const override { return 30; }
	const char* const* Values() const override
	{
		// The null entry ends the list, since Values() returns no count.
		static const char* const values[] = { "red", "green", "blue", nullptr };
		return values;
	}
	// The upper bound is exclusive: the indices 0 to 2 are visited, and a step on from 2 returns
	// to 0.
	void Change(bool next) override { Cycle(0, 3, next); }
} colour;

// Steps within a sub-range, like a choice whose first entries are not offered.
class eRange : public xOptions::eOptionInt
{
public:
	const char* Name() const override { return "range"; }
	int Order() const override { return 10; }
	const char* const* Values() const override
	{
		static const char* const values[] = { "v0", "v1", "v2", "v3", "v4", nullptr };
		return values;
	}
	// Steps through v1, v2 and v3 only; v0 and v4 are in the list but stepping does not reach
	// them.
	void Change(bool next) override { Cycle(1, 4, next); }
} range;

// Has no Values() of its own, so the texts "on" and "off" that the tests expect come from the base
// class.
class eFlag : public xOptions::eOptionBool
{
public:
	const char* Name() const override { return "flag"; }
	// The same key as the silent flag's, which gives the sort test a pair of equal keys.
	int Order() const override { return 20; }
} flag;

// A boolean without a value list: shows nothing and ignores texts.
class eSilentFlag : public xOptions::eOptionBool
{
public:
	const char* Name() const override { return "silent flag"; }
	int Order() const override { return 20; }
	const char* const* Values() const override { return nullptr; }
} silent_flag;

class eText : public xOptions::eOptionString
{
public:
	eText() : eOptionString(4) {}
	const char* Name() const override { return "text"; }
	int Order() const override { return 5; }
} text;

TEST(OptionKinds, ChoiceTextSelectsExactEntryOnly)
{
	struct Case { const char* text; const char* expected; };
	// The cases run as a chain: a refused text must leave the value of the case before it, so ""
	// and "blu" still show "blue". A prefix is no match.
	const Case cases[] = {
		{ "green", "green" },
		{ "GREEN", "green" },  // case-sensitive: unchanged
		{ "blue", "blue" },
		{ "", "blue" },
		{ "blu", "blue" },
		{ "red", "red" },
	};
	for(const Case& c : cases)
	{
		colour.SetValue(c.text);
		ASSERT_STREQ(colour.Value(), c.expected) << "after \"" << c.text << "\"";
	}
}

TEST(OptionKinds, CycleWrapsWithinItsRange)
{
	colour.Set(0);
	// Starting at red, the third step wraps from the last entry to the first and the fourth goes
	// on from there.
	const char* forward[] = { "green", "blue", "red", "green" };
	for(const char* expected : forward)
	{
		colour.Change(true);
		EXPECT_STREQ(colour.Value(), expected);
	}
	colour.Set(0);
	colour.Change(false);
	EXPECT_STREQ(colour.Value(), "blue");

	// Index 3 is the last inside the bounds 1 to 4, so forward gives v1 rather than v4, and
	// backward from v1 gives v3 rather than v0.
	range.Set(3);
	range.Change(true);
	EXPECT_STREQ(range.Value(), "v1");
	range.Change(false);
	EXPECT_STREQ(range.Value(), "v3");
}

TEST(OptionKinds, ChoiceOutsideItsListShowsNothing)
{
	// Set() takes an index without checking it against the list; Value() must answer null for 7 or
	// -1 instead of reading outside the three entries.
	colour.Set(7);
	EXPECT_EQ(colour.Value(), nullptr);
	colour.Set(-1);
	EXPECT_EQ(colour.Value(), nullptr);
	// Leaves a valid index behind, as the object outlives this test.
	colour.Set(0);
}

TEST(OptionKinds, BooleanTextsAndToggle)
{
	struct Case { bool before; const char* text; bool after; };
	// The starting state is chosen so that a wrong reading shows: "ON" and "1" start from false,
	// where accepting them would switch the flag on, and "" and "true" start from true, where
	// taking them as off would clear it.
	const Case cases[] = {
		{ false, "on", true },
		{ true, "off", false },
		{ false, "ON", false },
		{ false, "1", false },
		{ true, "", true },
		{ true, "true", true },
	};
	for(const Case& c : cases)
	{
		flag.Set(c.before);
		flag.SetValue(c.text);
		EXPECT_EQ(flag.Get(), c.after) << "\"" << c.text << "\"";
		EXPECT_STREQ(flag.Value(), c.after ? "on" : "off");
	}
	flag.Set(false);
	flag.Change(true);
	EXPECT_TRUE(flag.Get());
	flag.Change(false);
	EXPECT_FALSE(flag.Get());
}

TEST(OptionKinds, BooleanWithoutValueListShowsAndTakesNothing)
{
	silent_flag.Set(false);
	silent_flag.SetValue("on");
	EXPECT_FALSE(silent_flag.Get());
	EXPECT_EQ(silent_flag.Value(), nullptr);
	// Toggling works on the stored boolean and needs no texts.
	silent_flag.Change(true);
	EXPECT_TRUE(silent_flag.Get());
}

TEST(OptionKinds, StringGrowsItsBufferAndKeepsOwnership)
{
	const std::string long_text(5000, 'x');
	// The lengths go 3, 8, 5000, 0, 5, so the buffer has to grow and a short text must also
	// replace a long one without leaving its tail.
	const char* texts[] = { "abc", "abcdefgh", long_text.c_str(), "", "short" };
	for(const char* t : texts)
	{
		text.SetValue(t);
		EXPECT_STREQ(text.Value(), t);
		// Compares the addresses, not the characters.
		EXPECT_NE(text.Value(), t) << "the option keeps its own copy";
	}
	// Set through the base interface copies too: the caller's buffer may go away.
	{
		std::string temporary = "temporary";
		const char* p = temporary.c_str();
		static_cast<xOptions::eOption<const char*>&>(text).Set(p);
		// The caller's text changes here and is destroyed at the end of the block, so a kept
		// pointer would not show "temporary" below.
		temporary.assign("overwritten");
	}
	EXPECT_STREQ(text.Value(), "temporary");
	// Its own text, or a tail of it, assigned back.
	text.SetValue("path/name");
	// The source points five characters into the option's own buffer, past "path/", so the text
	// must not be freed or overwritten before it is copied.
	text.SetValue(text.Value() + 5);
	EXPECT_STREQ(text.Value(), "name");
	// Null counts as an empty text; Value() is then "" and not null.
	text.SetValue(nullptr);
	EXPECT_STREQ(text.Value(), "");
}

TEST(OptionKinds, FindOptionMatchesWholeNamesOnly)
{
	EXPECT_EQ(xOptions::FindOption("colour"), &colour);
	EXPECT_EQ(xOptions::FindOption("silent flag"), &silent_flag);
	// The underscore form used for element names in the settings file is not accepted here.
	EXPECT_EQ(xOptions::FindOption("silent_flag"), nullptr);
	EXPECT_EQ(xOptions::FindOption("flag "), nullptr);
	EXPECT_EQ(xOptions::FindOption("Colour"), nullptr);
	EXPECT_EQ(xOptions::FindOption(""), nullptr);
	EXPECT_EQ(xOptions::FindOption(nullptr), nullptr);
}

TEST(OptionKinds, SortOrdersByKeyAndKeepsEveryOption)
{
	xOptions::SortOptions();
	std::vector<std::string> names;
	// Below the smallest key, 5, so the first comparison passes.
	int last = -1;
	for(xOptions::eOptionB* o = xOptions::eOptionB::First(); o; o = o->Next())
	{
		// Less or equal, because two of the options share the key 20.
		EXPECT_LE(last, o->Order()) << o->Name();
		last = o->Order();
		names.push_back(o->Name());
	}
	ASSERT_EQ(names.size(), 5u);
	EXPECT_EQ(names.front(), "text");
	EXPECT_EQ(names[1], "range");
	EXPECT_EQ(names.back(), "colour");
	// The two equal keys keep their order from before the sort, newest first.
	EXPECT_EQ(names[2], "silent flag");
	EXPECT_EQ(names[3], "flag");
	// Sorting a sorted list changes nothing.
	xOptions::SortOptions();
	std::vector<std::string> again;
	for(xOptions::eOptionB* o = xOptions::eOptionB::First(); o; o = o->Next())
		again.push_back(o->Name());
	EXPECT_EQ(again, names);
}

TEST(OptionKinds, ProfilePathRefusesWhatDoesNotFit)
{
	ASSERT_TRUE(xOptions::ProfileDir(""));
	EXPECT_STREQ(xOptions::ProfilePath("vantor.xml"), "vantor.xml");
	ASSERT_TRUE(xOptions::ProfileDir("/home/user/"));
	EXPECT_STREQ(xOptions::ProfilePath("vantor.xml"), "/home/user/vantor.xml");
	const std::string dir(1000, 'd');
	ASSERT_TRUE(xOptions::ProfileDir((dir + "/").c_str()));
	// 1000 characters of directory, the slash and 22 of name make 1023, which with the terminator
	// is 1024. One more character is refused with null instead of being cut off.
	const std::string fits(1022 - dir.size(), 'n');
	EXPECT_EQ(std::string(xOptions::ProfilePath(fits.c_str())), dir + "/" + fits);
	EXPECT_EQ(xOptions::ProfilePath((fits + "n").c_str()), nullptr);
	// 1024 characters leave no room for the terminator.
	EXPECT_FALSE(xOptions::ProfileDir(std::string(1024, 'd').c_str()));
	// The directory is global, so it is emptied again for whatever runs next.
	ASSERT_TRUE(xOptions::ProfileDir(""));
}

}//namespace
