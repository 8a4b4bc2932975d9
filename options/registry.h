// Self-registering objects: every constructed T joins one static list.
//
// The list is intrusive and singly linked, newest first; objects are long-lived
// statics and never leave it. The head is constant-initialised, so objects
// built during static construction of other files always find it ready.
#pragma once

template<class T>
class eRegistry
{
public:
	static T* First() { return head; }
	T* Next() const { return next_in_list; }

	// Stable reordering by an integer key, ascending; equal keys keep their
	// relative order, so the result never depends on a tie-break.
	template<class Key>
	static void SortBy(Key key)
	{
		T* sorted = nullptr;
		T* rest = head;
		while(rest)
		{
			T* item = rest;
			rest = rest->next_in_list;
			const int k = key(item);
			T** place = &sorted;
			while(*place && key(*place) <= k)
				place = &(*place)->next_in_list;
			item->next_in_list = *place;
			*place = item;
		}
		head = sorted;
	}

protected:
	// Derived classes pass themselves: the object is not yet a T here.
	explicit eRegistry(T* self) : next_in_list(head) { head = self; }
	~eRegistry() = default;

private:
	eRegistry(const eRegistry&) = delete;
	eRegistry& operator=(const eRegistry&) = delete;

	T* next_in_list;
	static inline T* head = nullptr;
};
