// Writes the files the whole-machine benchmarks run: 128K SNA snapshots of
// the benchmark programs, a long TZX of standard-speed data blocks and four
// TRD disk images. Snapshots and tapes are plain formats that any Spectrum
// emulator opens, so the same files serve the peer comparison.
//
// usage: machine_bench_files BIN_DIR OUT_DIR
//   BIN_DIR holds the assembled programs (NAME.bin, origin 0x8000).
#include "bench/machine/bench_files.h"

#include <cstdio>
#include <string>
#include <vector>

namespace
{
typedef std::vector<byte> Bytes;

enum
{
	BANK = 0x4000,
	HEADER = 27,
	PROGRAM_ORIGIN = 0x8000,
	PROGRAM_STACK = 0xBE00,
	// 48K BASIC in the lower window, RAM page 0 at 0xC000, normal screen.
	PAGING_48K_ROM = 0x10,
	ATTRIBUTE_WHITE_PAPER = 0x38,
	BLOCK_PAUSE_MS = 1000,
	TZX_STANDARD_BLOCK = 0x10,
	TRD_SIZE = 2560 * 256,
};

bool ReadFile(const std::string& path, Bytes& out)
{
	FILE* f = fopen(path.c_str(), "rb");
	if(!f)
		return false;
	int c;
	while((c = fgetc(f)) != EOF)
		out.push_back(byte(c));
	fclose(f);
	return !out.empty();
}

bool WriteFile(const std::string& path, const Bytes& data)
{
	const std::string temp = path + ".part";
	FILE* f = fopen(temp.c_str(), "wb");
	if(!f)
		return false;
	const bool ok = fwrite(data.data(), 1, data.size(), f) == data.size();
	if(fclose(f) != 0 || !ok)
	{
		remove(temp.c_str());
		return false;
	}
	return rename(temp.c_str(), path.c_str()) == 0;
}

void PutWord(Bytes& b, size_t at, word v)
{
	b[at] = byte(v);
	b[at + 1] = byte(v >> 8);
}

// A 128K SNA: registers cleared, interrupts off, IM 1, PC at the program's
// start; banks 5, 2 and 0, then PC, paging, TR-DOS flag and banks 1, 3, 4, 6, 7.
Bytes Snapshot(const Bytes& program)
{
	Bytes banks[8];
	for(Bytes& b : banks)
		b.assign(BANK, 0);
	// Black ink on white paper: a program's screen writes show.
	for(int i = 0x1800; i < 0x1B00; ++i)
		banks[5][i] = ATTRIBUTE_WHITE_PAPER;
	for(size_t i = 0; i < program.size() && i < BANK; ++i)
		banks[2][i] = program[i];

	Bytes sna(HEADER, 0);
	PutWord(sna, 23, PROGRAM_STACK);   // SP
	sna[25] = 1;                       // IM 1
	sna[26] = 7;                       // border white
	const int order[] = { 5, 2, 0 };
	for(int n : order)
		sna.insert(sna.end(), banks[n].begin(), banks[n].end());
	sna.push_back(byte(PROGRAM_ORIGIN));
	sna.push_back(byte(PROGRAM_ORIGIN >> 8));
	sna.push_back(PAGING_48K_ROM);
	sna.push_back(0);                  // TR-DOS not paged
	const int rest[] = { 1, 3, 4, 6, 7 };
	for(int n : rest)
		sna.insert(sna.end(), banks[n].begin(), banks[n].end());
	return sna;
}

// Data that does not repeat within a block, so every byte's bits differ.
byte Noise(dword& seed)
{
	seed = seed * 1103515245u + 12345u;
	return byte(seed >> 16);
}

Bytes LongTape()
{
	const char signature[] = "ZXTape!\x1A";
	Bytes tzx(signature, signature + 8);
	tzx.push_back(1);    // version 1.20
	tzx.push_back(20);
	dword seed = 1;
	for(int block = 0; block < xMachineBench::TAPE_BLOCKS; ++block)
	{
		const int length = xMachineBench::TAPE_BLOCK_BYTES + 2;   // flag and checksum
		tzx.push_back(TZX_STANDARD_BLOCK);
		tzx.push_back(byte(BLOCK_PAUSE_MS));
		tzx.push_back(byte(BLOCK_PAUSE_MS >> 8));
		tzx.push_back(byte(length));
		tzx.push_back(byte(length >> 8));
		byte check = xMachineBench::TAPE_DATA_FLAG;
		tzx.push_back(check);
		for(int i = 0; i < xMachineBench::TAPE_BLOCK_BYTES; ++i)
		{
			const byte b = Noise(seed);
			check ^= b;
			tzx.push_back(b);
		}
		tzx.push_back(check);
	}
	return tzx;
}

Bytes Disk(int n)
{
	Bytes trd(TRD_SIZE);
	dword seed = dword(n + 1) * 7919u;
	for(byte& b : trd)
		b = Noise(seed);
	return trd;
}
}//namespace

int main(int argc, char** argv)
{
	if(argc != 3)
	{
		fprintf(stderr, "usage: machine_bench_files BIN_DIR OUT_DIR\n");
		return 2;
	}
	const std::string bin = argv[1], out = std::string(argv[2]) + "/";
	const char* const programs[] = { "cpu_busy", "ay_music", "beeper_tune", "tape_blocks", "endurance", "ay_stress" };
	for(const char* name : programs)
	{
		Bytes code;
		if(!ReadFile(bin + "/" + name + ".bin", code) || code.size() > BANK)
		{
			fprintf(stderr, "machine_bench_files: cannot read %s/%s.bin\n", bin.c_str(), name);
			return 1;
		}
		if(!WriteFile(out + name + ".sna", Snapshot(code)))
		{
			fprintf(stderr, "machine_bench_files: cannot write %s%s.sna\n", out.c_str(), name);
			return 1;
		}
	}
	bool ok = WriteFile(out + "long_tape.tzx", LongTape());
	for(int d = 0; d < 4; ++d)
		ok = ok && WriteFile(out + "disk_" + char('a' + d) + ".trd", Disk(d));
	if(!ok)
	{
		fprintf(stderr, "machine_bench_files: cannot write to %s\n", out.c_str());
		return 1;
	}
	return 0;
}
