// CSW: a square wave stored as run lengths of samples between edges. A run
// byte 0 escapes a 32-bit run length.
//
// Version 1 has a 16-bit sample rate and plain runs from offset 0x20.
// Version 2 has a 32-bit rate, a header extension of its own length and the
// runs either plain (RLE) or deflated as one zlib stream (Z-RLE). The Z-RLE
// stream is inflated in slices and its runs converted as they come, so a
// small file that inflates hugely costs no more memory than the pulses it
// makes, and those are bounded by the image's stream limit.
#include "tape/tape_image.h"

#include <zlib.h>

#include <cstring>

enum
{
	CSW_MAJOR = 0x17,
	CSW1_SAMPLE_RATE = 0x19,
	CSW1_COMPRESSION = 0x1B,
	CSW1_FLAGS = 0x1C,
	CSW1_DATA = 0x20,
	CSW2_SAMPLE_RATE = 0x19,
	CSW2_COMPRESSION = 0x21,
	CSW2_FLAGS = 0x22,
	CSW2_EXTENSION_SIZE = 0x23,
	CSW2_EXTENSION = 0x34,
	CSW_RLE = 1,
	CSW_Z_RLE = 2,
	CSW_FLAG_HIGH = 0x01,
	CSW_HEADER_SIZE = 24,         // the reservation counts runs from here on
	CPU_CLOCK = 3500000,
	LONG_RUN_SIZE = 5,
	INFLATE_SLICE = 16384,
};

namespace {

// Converts runs to pulses at a whole number of T-states a sample.
struct eRunReader
{
	eTapeImage& image;
	dword tacts;
	bool ok;

	// Appends the runs in data[0, size) and returns how many bytes they took:
	// a long run cut by the end of the data is left for the caller.
	size_t Append(const byte* data, size_t size)
	{
		size_t pos = 0;
		while(ok && pos < size)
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
				break;
			// A run beyond 2^32 T-states (20 minutes) is held at the longest
			// pulse rather than wrapped into a short one or the stop marker.
			const qword length = qword(samples) * tacts;
			if(!image.AppendPulse(length < eTapeImage::STOP_MARKER ? dword(length) : eTapeImage::STOP_MARKER - 1))
				ok = false;
		}
		return pos;
	}
};

dword Read32(const byte* p)
{
	return dword(p[0] | (p[1] << 8) | (p[2] << 16) | (dword(p[3]) << 24));
}

// The runs of a Z-RLE stream. Runs before a fault in the stream stay.
bool InflateRuns(eRunReader& runs, const byte* data, size_t size)
{
	z_stream z;
	memset(&z, 0, sizeof(z));
	if(inflateInit(&z) != Z_OK)
		return false;
	byte slice[INFLATE_SLICE];
	size_t kept = 0;              // bytes of a long run carried into the next slice
	z.next_in = const_cast<byte*>(data);
	bool finished = false;
	bool failed = false;
	size_t left = size;
	while(runs.ok && !finished && !failed)
	{
		// zlib counts input in 32-bit units: feed a big file in parts.
		if(!z.avail_in && left)
		{
			const uInt part = left > 0x40000000u ? 0x40000000u : uInt(left);
			z.avail_in = part;
			left -= part;
		}
		z.next_out = slice + kept;
		z.avail_out = uInt(sizeof(slice) - kept);
		const int r = inflate(&z, Z_NO_FLUSH);
		if(r == Z_STREAM_END)
			finished = true;
		else if(r != Z_OK)
			failed = true;   // corrupt data, or the file ends inside the stream
		const size_t have = sizeof(slice) - z.avail_out;
		const size_t used = runs.Append(slice, have);
		kept = have - used;
		memmove(slice, slice + used, kept);
	}
	inflateEnd(&z);
	// A long run cut by the end of the stream is a fault too.
	return runs.ok && finished && !kept;
}

}//namespace

bool ParseCsw(eTapeImage& image, const byte* data, size_t size)
{
	image.Clear();
	image.AddBlockEntry("CSW tape image");
	if(size <= size_t(CSW_MAJOR))
		return false;
	const bool version2 = data[CSW_MAJOR] == 2;
	if(!version2 && data[CSW_MAJOR] != 1)
		return false;
	// A header cut short is read as a wrong compression type.
	size_t start;
	dword rate;
	byte compression, flags;
	if(version2)
	{
		if(size < size_t(CSW2_EXTENSION))
			return false;
		start = size_t(CSW2_EXTENSION) + data[CSW2_EXTENSION_SIZE];
		rate = Read32(data + CSW2_SAMPLE_RATE);
		compression = data[CSW2_COMPRESSION];
		flags = data[CSW2_FLAGS];
		if(size < start || (compression != CSW_RLE && compression != CSW_Z_RLE))
			return false;
	}
	else
	{
		if(size < size_t(CSW1_DATA) || data[CSW1_COMPRESSION] != CSW_RLE)
			return false;
		start = CSW1_DATA;
		rate = dword(data[CSW1_SAMPLE_RATE] | (data[CSW1_SAMPLE_RATE + 1] << 8));
		compression = CSW_RLE;
		flags = data[CSW1_FLAGS];
	}
	const dword tacts = rate ? CPU_CLOCK / rate : 0;
	if(!tacts)
		return false;
	// Plain runs are at most one pulse a byte: room for all of them at once.
	if(compression == CSW_RLE && !image.Reserve(dword(size - CSW_HEADER_SIZE)))
		return false;
	// The deck starts every tape high: a one-T-state pulse makes a low start.
	if(!(flags & CSW_FLAG_HIGH))
		image.AppendPulse(1);
	eRunReader runs{ image, tacts, true };
	bool ok;
	if(compression == CSW_RLE)
		// A long run cut short by the end of the file fails; the runs before it stay.
		ok = runs.Append(data + start, size - start) == size - start && runs.ok;
	else
		// No deflated data at all is an empty recording, as no plain runs are.
		ok = size == start || InflateRuns(runs, data + start, size - start);
	image.AppendPulse(eTapeImage::CLOSING_PULSE);
	image.FinishBlocks();
	return ok;
}
