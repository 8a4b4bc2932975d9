// A 16-bit stereo PCM WAV file written as the samples arrive; the header's
// sizes are filled in by Close. The recording goes to a file beside the
// target that Close renames into place, so a full disk, a failed write or a
// kill during the run leaves any old file of that name whole.
#pragma once

#include "files/replace_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace xTools
{

class eWavWriter
{
public:
	enum { SAMPLE_RATE = 44100, CHANNELS = 2, BITS = 16, HEADER_BYTES = 44 };

	eWavWriter() : file(nullptr), data_bytes(0), ok(false), failure("") {}
	~eWavWriter();

	// False, with Failure() saying why, when the file cannot be written.
	bool Open(const std::string& path);
	// Sample words as the sound devices produce them: left in bits 0-15,
	// right in bits 16-31. Written little-endian whatever the host order.
	void Write(const uint32_t* samples, size_t count);
	// count stereo frames of signed samples, left then right.
	void Write(const int16_t* frames, size_t count);
	// Completes the header and puts the file in place; false, the old file
	// kept, when any write failed.
	bool Close();
	const char* Failure() const { return failure; }

private:
	eWavWriter(const eWavWriter&) = delete;
	eWavWriter& operator=(const eWavWriter&) = delete;
	void Header();

	xReplaceFile::eReplacement replacement;
	FILE* file;
	uint32_t data_bytes;
	bool ok;
	const char* failure;
};

}//namespace xTools
