#include "core/memory.h"

#include <cstring>

eMemory::eMemory()
{
	base = new byte[P_AMOUNT * PAGE_SIZE];
	memset(base, 0, P_AMOUNT * PAGE_SIZE);
	for(int i = 0; i < 4; ++i)
		read[i] = write[i] = nullptr;
}

eMemory::~eMemory()
{
	delete[] base;
}

int eMemory::PageOf(int window) const
{
	for(int p = 0; p < P_AMOUNT; ++p)
		if(read[window] == Get(p))
			return p;
	return -1;
}
