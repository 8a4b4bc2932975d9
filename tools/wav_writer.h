// A 16-bit stereo PCM WAV file written as the samples arrive; the header's
// sizes are filled in by Close.
#pragma once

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

	eWavWriter() : file(nullptr), data_bytes(0), ok(false) {}
	~eWavWriter();

	bool Open(const std::string& path);
	// Sample words as the sound devices produce them: left in bits 0-15,
	// right in bits 16-31. Written little-endian whatever the host order.
	void Write(const uint32_t* samples, size_t count);
	// count stereo frames of signed samples, left then right.
	void Write(const int16_t* frames, size_t count);
	// Completes the header; false when any write failed.
	bool Close();

private:
	eWavWriter(const eWavWriter&) = delete;
	eWavWriter& operator=(const eWavWriter&) = delete;
	void Header();

	FILE* file;
	uint32_t data_bytes;
	bool ok;
};

}//namespace xTools
