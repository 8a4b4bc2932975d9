// TAP: the ROM's blocks as they are saved, each preceded by its 16-bit
// length, played with the standard ROM timings and a second of silence after.
#include "tape/tape_image.h"

bool ParseTap(eTapeImage& image, const byte* data, size_t size)
{
	image.Clear();
	size_t pos = 0;
	bool ok = true;
	while(pos < size)
	{
		// A length cut short or a block running past the end fails the image;
		// the whole blocks before it stay loaded.
		if(size - pos < 2)
		{
			ok = false;
			break;
		}
		const dword n = dword(data[pos] | (data[pos + 1] << 8));
		pos += 2;
		if(!n)
		{
			// A zero length ends the tape; only as the last two bytes is it clean.
			ok = pos == size;
			break;
		}
		if(n > size - pos)
		{
			ok = false;
			break;
		}
		const byte* block = data + pos;
		char text[eTapeImage::TEXT_SIZE];
		DescribeDataBlock(block, n, text);
		image.AddBlockEntry(text);
		const dword pilots = block[0] <= eTapeImage::HEADER_FLAG_LAST ? eTapeImage::HEADER_PILOT_COUNT
			: eTapeImage::DATA_PILOT_COUNT;
		if(!image.AppendBlockPulses(block, n, eTapeImage::PILOT_PULSE, eTapeImage::SYNC1_PULSE,
			   eTapeImage::SYNC2_PULSE, eTapeImage::ZERO_PULSE, eTapeImage::ONE_PULSE, pilots,
			   eTapeImage::TAP_PAUSE_MS, 8))
		{
			ok = false;
			break;
		}
		pos += n;
	}
	image.FinishBlocks();
	// A tape of more blocks than the entry table holds plays, but is reported.
	return ok && !image.EntriesDropped();
}
