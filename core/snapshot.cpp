// SNA and Z80 snapshots: written by the snapshot work, see tape/snapshot issue.
#include "core/dazuzo.h"

bool eDazuzo::LoadSnapshot(const char* type, const void* data, size_t size)
{
	(void)type;
	(void)data;
	(void)size;
	return false;
}

bool eDazuzo::SaveSnapshot(const char* path)
{
	(void)path;
	return false;
}
