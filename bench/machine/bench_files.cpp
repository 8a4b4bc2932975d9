// Writes the files the whole-machine benchmarks run: 128K SNA snapshots of
// the benchmark programs, a long TZX of standard-speed data blocks and four
// TRD disk images, and a disk the disk system boots (an SCL archive) whose
// boot program loads a picture from it again and again. Snapshots and tapes
// are plain formats that any Spectrum emulator opens, so the same files serve
// the peer comparison.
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

void Append(Bytes& to, const Bytes& from)
{
	to.insert(to.end(), from.begin(), from.end());
}

// A number in a BASIC line: its digits, then the hidden 5-byte integer form.
Bytes BasicNumber(int n)
{
	const std::string digits = std::to_string(n);
	Bytes b(digits.begin(), digits.end());
	const byte hidden[] = { 0x0E, 0, 0, byte(n), byte(n >> 8), 0 };
	b.insert(b.end(), hidden, hidden + sizeof(hidden));
	return b;
}

// One program line: number (high byte first), length, body, ENTER.
Bytes BasicLine(int number, const Bytes& body)
{
	Bytes line = { byte(number >> 8), byte(number), byte(body.size() + 1), byte((body.size() + 1) >> 8) };
	Append(line, body);
	line.push_back(0x0D);
	return line;
}

// An SCL file header: name, type, start, length, sectors.
Bytes SclHeader(const char* name, char type, word start, word length, int sectors)
{
	Bytes h(14, ' ');
	for(int i = 0; name[i] && i < 8; ++i)
		h[i] = byte(name[i]);
	h[8] = byte(type);
	PutWord(h, 9, start);
	PutWord(h, 11, length);
	h[13] = byte(sectors);
	return h;
}

// The boot disk: "boot" (BASIC, starts at line 10) runs
//   10 RANDOMIZE USR 15619: REM: LOAD "screen" CODE 16384
//   20 GOTO 10
// so the disk system reads the 27 sectors of "screen" into the picture
// without end, through the ROM's own sector loop.
Bytes BootDisk()
{
	enum { T_GOTO = 0xEC, T_RANDOMIZE = 0xF9, T_USR = 0xC0, T_REM = 0xEA, T_LOAD = 0xEF, T_CODE = 0xAF };
	enum { DOS_ENTRY = 15619, SCREEN = 0x4000, SCREEN_BYTES = 6912, SECTOR = 256 };
	Bytes load = { T_RANDOMIZE, T_USR };
	Append(load, BasicNumber(DOS_ENTRY));
	const char command[] = "\"screen\"";
	load.push_back(':');
	load.push_back(T_REM);
	load.push_back(':');
	load.push_back(T_LOAD);
	load.insert(load.end(), command, command + sizeof(command) - 1);
	load.push_back(T_CODE);
	Append(load, BasicNumber(SCREEN));
	Bytes program = BasicLine(10, load);
	Bytes jump = { T_GOTO };
	Append(jump, BasicNumber(10));
	Append(program, BasicLine(20, jump));
	const word program_length = word(program.size());
	// The variables' end marker, then the disk system's autostart mark and line.
	const byte tail[] = { 0x80, 0x80, 0xAA, 10, 0 };
	program.insert(program.end(), tail, tail + sizeof(tail));

	Bytes screen(SCREEN_BYTES);
	dword seed = 4242;
	for(byte& b : screen)
		b = Noise(seed);

	const int boot_sectors = int(program.size() + SECTOR - 1) / SECTOR;
	const int screen_sectors = SCREEN_BYTES / SECTOR;
	const char signature[] = "SINCLAIR";
	Bytes scl(signature, signature + 8);
	scl.push_back(2);
	Append(scl, SclHeader("boot", 'B', word(program_length + 1), program_length, boot_sectors));
	Append(scl, SclHeader("screen", 'C', SCREEN, SCREEN_BYTES, screen_sectors));
	program.resize(size_t(boot_sectors) * SECTOR);
	Append(scl, program);
	Append(scl, screen);
	dword sum = 0;
	for(byte b : scl)
		sum += b;
	for(int i = 0; i < 4; ++i)
		scl.push_back(byte(sum >> (8 * i)));
	return scl;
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
	ok = ok && WriteFile(out + "boot_disk.scl", BootDisk());
	if(!ok)
	{
		fprintf(stderr, "machine_bench_files: cannot write to %s\n", out.c_str());
		return 1;
	}
	return 0;
}
