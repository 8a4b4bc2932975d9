// Loading a snapshot into the machine and saving its state as SNA.
#include "machine/dazuzo.h"

#include "files/replace_file.h"
#include "machine/snapshot.h"
#include "z80/z80.h"

#include <cstdio>
#include <cstring>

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
	else if(bytes && !strcmp(type, "szx"))
		ok = xSnapshot::LoadSzx(*this, bytes, size);
	// Close the frame the load happened in, as a real frame would, without advancing time.
	devices.FrameUpdate();
	devices.FrameEnd(dword(cpu->T() + cpu->FrameTacts()));
	return ok;
}

namespace
{

struct eImage
{
	const byte* data;
	size_t size;
};

bool WriteImage(FILE* f, const void* context)
{
	const eImage* image = static_cast<const eImage*>(context);
	return fwrite(image->data, 1, image->size, f) == image->size;
}

}//namespace

bool eDazuzo::SaveSnapshot(const char* path, const char* type)
{
	if(type && !strcmp(type, "szx"))
	{
		std::vector<byte> szx;
		if(!xSnapshot::BuildSzx(*this, szx))
			return false;
		const eImage image = { szx.data(), szx.size() };
		return xReplaceFile::ReplaceFile(path, WriteImage, &image);
	}
	byte* buffer = new byte[xSnapshot::SNA_BUFFER_SIZE];
	memset(buffer, 0, xSnapshot::SNA_BUFFER_SIZE);
	const eImage image = { buffer, xSnapshot::BuildSna(*this, buffer) };
	// A full disk or an I/O error never destroys a good existing file.
	const bool ok = xReplaceFile::ReplaceFile(path, WriteImage, &image);
	delete[] buffer;
	return ok;
}
