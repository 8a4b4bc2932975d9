// RIFF/WAVE with one "fmt " chunk (PCM) and one "data" chunk.
#include "tools/wav_writer.h"

#include <cstring>

namespace xTools
{

// 2 channels * 16 bits / 8 = 4 bytes per stereo frame.
enum { WAVE_FORMAT_PCM = 1, BLOCK_ALIGN = eWavWriter::CHANNELS * eWavWriter::BITS / 8 };

// Shifting puts the low byte first on any host. The casts drop the higher bits, which lets Put32
// pass its whole value.
static void Put16(uint8_t* p, uint32_t v)
{
	p[0] = uint8_t(v);
	p[1] = uint8_t(v >> 8);
}

static void Put32(uint8_t* p, uint32_t v)
{
	Put16(p, v);
	Put16(p + 2, v >> 16);
}

eWavWriter::~eWavWriter()
{
	if(file)
		Close();
}

bool eWavWriter::Open(const std::string& path)
{
	failure = "";
	ok = replacement.Begin(path.c_str());
	file = replacement.File();
	data_bytes = 0;
	// Written with a data size of zero to reserve the 44 bytes; the samples follow it and Close
	// overwrites it.
	if(ok)
		Header();
	else
		failure = xReplaceFile::LastFailure();
	return ok;
}

void eWavWriter::Header()
{
	uint8_t h[HEADER_BYTES];
	memcpy(h, "RIFF", 4);
	// The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the data. 100 frames give
	// 400 data bytes and 436 here.
	Put32(h + 4, 36 + data_bytes);
	memcpy(h + 8, "WAVEfmt ", 8);
	Put32(h + 16, 16);
	Put16(h + 20, WAVE_FORMAT_PCM);
	Put16(h + 22, CHANNELS);
	Put32(h + 24, SAMPLE_RATE);
	Put32(h + 28, SAMPLE_RATE * BLOCK_ALIGN);
	Put16(h + 32, BLOCK_ALIGN);
	Put16(h + 34, BITS);
	memcpy(h + 36, "data", 4);
	Put32(h + 40, data_bytes);
	// fwrite stands before && ok so that it runs even after an earlier failure, while ok, once
	// false, stays false.
	ok = fwrite(h, 1, sizeof(h), file) == sizeof(h) && ok;
}

void eWavWriter::Write(const uint32_t* samples, size_t count)
{
	if(!file)
		return;
	enum { CHUNK = 1024 };
	uint8_t bytes[CHUNK * BLOCK_ALIGN];
	while(count)
	{
		const size_t n = count < size_t(CHUNK) ? count : size_t(CHUNK);
		for(size_t i = 0; i < n; ++i)
			Put32(bytes + i * BLOCK_ALIGN, samples[i]);
		ok = fwrite(bytes, BLOCK_ALIGN, n, file) == n && ok;
		data_bytes += uint32_t(n * BLOCK_ALIGN);
		samples += n;
		count -= n;
	}
}

void eWavWriter::Write(const int16_t* frames, size_t count)
{
	if(!file)
		return;
	enum { CHUNK = 1024 };
	uint32_t words[CHUNK];
	while(count)
	{
		const size_t n = count < size_t(CHUNK) ? count : size_t(CHUNK);
		// Without the uint16_t step a negative left sample would sign-extend over the right one.
		// Left -1 and right 1 give 0x0001FFFF.
		for(size_t i = 0; i < n; ++i)
			words[i] = uint32_t(uint16_t(frames[2 * i])) | uint32_t(uint16_t(frames[2 * i + 1])) << 16;
		Write(words, n);
		frames += 2 * n;
		count -= n;
	}
}

bool eWavWriter::Close()
{
	if(!file)
		return false;
	ok = fseek(file, 0, SEEK_SET) == 0 && ok;
	Header();
	// Cleared so that a later Write does nothing and the destructor does not close again.
	file = nullptr;
	ok = replacement.Commit(ok);
	if(!ok)
		failure = xReplaceFile::LastFailure();
	return ok;
}

}//namespace xTools
