// CSW version 1: a square wave stored as run lengths of samples between
// edges. A run byte 0 escapes a 32-bit run length.
#include "tape/tape_image.h"

enum
{
	CSW_SAMPLE_RATE = 0x19,
	CSW_COMPRESSION = 0x1B,
	CSW_FLAGS = 0x1C,
	CSW_DATA = 0x20,
	CSW_RLE = 1,
	CSW_FLAG_HIGH = 0x01,
	CSW_HEADER_SIZE = 24,         // the reservation counts runs from here on
	CPU_CLOCK = 3500000,
	LONG_RUN_SIZE = 5,
};

bool ParseCsw(eTapeImage& image, const byte* data, size_t size)
{
	image.Clear();
	image.AddBlockEntry("CSW tape image");
	// A header cut short is read as a wrong compression type.
	if(size < size_t(CSW_DATA) || data[CSW_COMPRESSION] != CSW_RLE)
		return false;
	const dword rate = dword(data[CSW_SAMPLE_RATE] | (data[CSW_SAMPLE_RATE + 1] << 8));
	const dword tacts = rate ? CPU_CLOCK / rate : 0;
	if(!tacts)
		return false;
	if(!image.Reserve(dword(size - CSW_HEADER_SIZE)))
		return false;
	// The deck starts every tape high: a one-T-state pulse makes a low start.
	if(!(data[CSW_FLAGS] & CSW_FLAG_HIGH))
		image.AppendPulse(1);
	size_t pos = CSW_DATA;
	bool ok = true;
	while(pos < size)
	{
		dword samples = data[pos];
		if(samples)
			++pos;
		else if(size - pos >= size_t(LONG_RUN_SIZE))
		{
			samples = dword(data[pos + 1] | (data[pos + 2] << 8) | (data[pos + 3] << 16) |
				(dword(data[pos + 4]) << 24));
			pos += LONG_RUN_SIZE;
		}
		else
		{
			// A long run cut short by the end of the file: the runs before it stay.
			ok = false;
			break;
		}
		// A run beyond 2^32 T-states (20 minutes) is held at the longest
		// pulse rather than wrapped into a short one or the stop marker.
		const qword length = qword(samples) * tacts;
		if(!image.AppendPulse(length < eTapeImage::STOP_MARKER ? dword(length) : eTapeImage::STOP_MARKER - 1))
		{
			ok = false;
			break;
		}
	}
	image.AppendPulse(eTapeImage::CLOSING_PULSE);
	image.FinishBlocks();
	return ok;
}
