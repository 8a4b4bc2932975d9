// Loading a snapshot into the machine and saving its state as SNA.
#include "core/dazuzo.h"

#include "core/snapshot.h"
#include "z80/z80.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

bool eDazuzo::LoadSnapshot(const char* type, const void* data, size_t size)
{
	Reset();
	// A loaded state has no EI pending: its first interrupt may come at once.
	cpu->ei_tact = -1;
	devices.FrameStart();
	const byte* bytes = static_cast<const byte*>(data);
	bool ok = false;
	if(bytes && !strcmp(type, "sna"))
		ok = xSnapshot::LoadSna(*this, bytes, size);
	else if(bytes && !strcmp(type, "z80"))
		ok = xSnapshot::LoadZ80(*this, bytes, size);
	// Close the frame the load happened in, as a real frame would, without advancing time.
	devices.FrameUpdate();
	devices.FrameEnd(dword(cpu->T() + cpu->FrameTacts()));
	return ok;
}

// Writes size bytes to path as one file. The image goes to a temporary file
// beside the target and is renamed over it only when every byte is on disk,
// so a full disk or an I/O error never destroys a good existing file.
static bool WriteFileAtomically(const char* path, const byte* data, size_t size)
{
	char temp[1024 + 8];
	if(snprintf(temp, sizeof(temp), "%s.tmp~", path) >= int(sizeof(temp)))
		return false;
	FILE* f = fopen(temp, "wb");
	if(!f)
		return false;
	bool ok = fwrite(data, 1, size, f) == size;
	ok = fflush(f) == 0 && ok;
	ok = fsync(fileno(f)) == 0 && ok;
	ok = fclose(f) == 0 && ok;
	if(ok && rename(temp, path) == 0)
		return true;
	remove(temp);
	return false;
}

bool eDazuzo::SaveSnapshot(const char* path)
{
	byte* buffer = new byte[xSnapshot::SNA_BUFFER_SIZE];
	memset(buffer, 0, xSnapshot::SNA_BUFFER_SIZE);
	const size_t size = xSnapshot::BuildSna(*this, buffer);
	const bool ok = WriteFileAtomically(path, buffer, size);
	delete[] buffer;
	return ok;
}
