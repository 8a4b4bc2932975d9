// The three value kinds of options and the lookup by name.
#include "options/option.h"

#include <cstdlib>
#include <cstring>

namespace xOptions
{

const char* eOptionInt::Value() const
{
	const char* const* values = Values();
	if(!values)
		return nullptr;
	// Guard against a value outside the list (set through Set from code).
	for(int i = 0; values[i]; ++i)
	{
		if(i == value)
			return values[i];
	}
	return nullptr;
}

void eOptionInt::SetValue(const char* text)
{
	const char* const* values = Values();
	if(!values || !text)
		return;
	// A text that matches no entry leaves the value as it was.
	for(int i = 0; values[i]; ++i)
	{
		if(!strcmp(values[i], text))
		{
			Set(i);
			return;
		}
	}
}

void eOptionInt::Cycle(int first, int end, bool next)
{
	// Steps first and wraps after, each through Set: with first 0 and end 3, going forward from 2
	// calls Set(3), then Set(0), so an override of Set sees the value outside the range too.
	if(next)
	{
		Set(value + 1);
		if(value >= end)
			Set(first);
	}
	else
	{
		Set(value - 1);
		if(value < first)
			Set(end - 1);
	}
}

static const char* const bool_values[] = { "off", "on", nullptr };

const char* const* eOptionBool::Values() const
{
	return bool_values;
}

const char* eOptionBool::Value() const
{
	const char* const* values = Values();
	if(!values)
		return nullptr;
	// A list from an override needs at least two texts, the one for false first.
	return values[value ? 1 : 0];
}

void eOptionBool::SetValue(const char* text)
{
	const char* const* values = Values();
	if(!values || !text)
		return;
	if(!strcmp(text, values[0]))
		Set(false);
	else if(!strcmp(text, values[1]))
		Set(true);
}

void eOptionBool::Change(bool next)
{
	(void)next;
	Set(!value);
}

eOptionString::eOptionString(size_t initial_capacity) : capacity(initial_capacity ? initial_capacity : 1)
{
	char* buffer = static_cast<char*>(malloc(capacity));
	buffer[0] = '\0';
	value = buffer;
}

eOptionString::~eOptionString()
{
	free(const_cast<char*>(value));
}

void eOptionString::SetValue(const char* text)
{
	if(!text)
		text = "";
	if(text == value)
		return;
	const size_t need = strlen(text) + 1;
	char* buffer = const_cast<char*>(value);
	// The buffer only grows: capacity 32 holds 31 characters and the terminator, and a shorter
	// text later keeps it.
	if(need > capacity)
	{
		// text may point into the old buffer only when it fits, so freeing is safe here.
		free(buffer);
		buffer = static_cast<char*>(malloc(need));
		capacity = need;
	}
	// memmove because text may be a tail of the current value, as in SetValue(Get() + 2), and then
	// the ranges overlap.
	memmove(buffer, text, need);
	value = buffer;
}

eOptionB* FindOption(const char* name)
{
	if(!name)
		return nullptr;
	for(eOptionB* o = eOptionB::First(); o; o = o->Next())
	{
		if(!strcmp(o->Name(), name))
			return o;
	}
	return nullptr;
}

void SortOptions()
{
	// Order() is asked again at each comparison, so it must stay the same during the sort.
	eOptionB::SortBy([](const eOptionB* o) { return o->Order(); });
}

}//namespace xOptions
