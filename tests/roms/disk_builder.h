// TR-DOS disks for the tests, built with the project's own disk code:
// tokenised BASIC lines, file headers and whole images.
#pragma once

#include "core/ula.h"
#include "disk/floppy_drive.h"
#include "disk/wd1793.h"
#include "machine/dazuzo.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace xRomTest
{

typedef std::vector<byte> eBytes;

enum
{
	T_RANDOMIZE = 0xF9, T_USR = 0xC0, T_REM = 0xEA, T_LOAD = 0xEF, T_CODE = 0xAF,
	T_SAVE = 0xF8, T_CLEAR = 0xFD, T_POKE = 0xF4, T_PRINT = 0xF5, T_RUN = 0xF7,
	T_ERASE = 0xD2, T_LINE = 0xCA, T_STOP = 0xE2, T_CAT = 0xCF,
};

// A number as BASIC stores it in a line: its digits, then the hidden
// 5-byte integer form.
inline eBytes Number(int n)
{
	std::string digits = std::to_string(n);
	eBytes b(digits.begin(), digits.end());
	byte hidden[6] = { 0x0E, 0, 0, byte(n & 0xFF), byte(n >> 8), 0 };
	b.insert(b.end(), hidden, hidden + 6);
	return b;
}

inline eBytes Text(const std::string& s)
{
	return eBytes(s.begin(), s.end());
}

inline eBytes operator+(eBytes a, const eBytes& b)
{
	a.insert(a.end(), b.begin(), b.end());
	return a;
}

inline eBytes Tok(byte t)
{
	return eBytes(1, t);
}

// One program line: number (high byte first), length, body, ENTER.
inline eBytes Line(int number, const eBytes& body)
{
	eBytes line;
	line.push_back(byte(number >> 8));
	line.push_back(byte(number));
	int length = int(body.size()) + 1;
	line.push_back(byte(length));
	line.push_back(byte(length >> 8));
	line.insert(line.end(), body.begin(), body.end());
	line.push_back(0x0D);
	return line;
}

// RANDOMIZE USR 15619: REM: <command>
inline eBytes DosCommand(const eBytes& command)
{
	return Tok(T_RANDOMIZE) + Tok(T_USR) + Number(15619) + Text(":") + Tok(T_REM) + Text(":") + command;
}

inline eBytes Quoted(const std::string& name)
{
	return Text("\"" + name + "\"");
}

struct eDiskFile
{
	std::string name;
	char type;
	word start;
	word length;
	eBytes data;
	int sectors = 0;     // claimed in the entry; 0: as many as the data fills
};

// A BASIC file as TR-DOS stores it: program and variables, then 0x80,
// 0xAA and the autostart line. Offset 9 of the entry holds the length of
// program and variables, offset 11 the program's alone.
inline eDiskFile BasicFile(const std::string& name, const eBytes& program, const eBytes& variables, int autostart)
{
	eDiskFile f{ name, 'B', word(program.size() + variables.size()), word(program.size()), program };
	f.data.insert(f.data.end(), variables.begin(), variables.end());
	f.data.push_back(0x80);
	f.data.push_back(0xAA);
	f.data.push_back(byte(autostart));
	f.data.push_back(byte(autostart >> 8));
	return f;
}

// The same without variables.
inline eDiskFile BasicFile(const std::string& name, const eBytes& program, int autostart)
{
	return BasicFile(name, program, eBytes(), autostart);
}

inline eDiskFile CodeFile(const std::string& name, word address, const eBytes& code)
{
	return eDiskFile{ name, 'C', address, word(code.size()), code };
}

// The 14-byte header of a file.
inline eBytes Header(const eDiskFile& f)
{
	eBytes h(14, ' ');
	for(size_t i = 0; i < f.name.size() && i < 8; ++i)
		h[i] = byte(f.name[i]);
	h[8] = byte(f.type);
	h[9] = byte(f.start);
	h[10] = byte(f.start >> 8);
	h[11] = byte(f.length);
	h[12] = byte(f.length >> 8);
	h[13] = byte(f.sectors ? f.sectors : (f.data.size() + 255) / 256);
	return h;
}

// A fresh TR-DOS disk in drive 0 holding the files.
inline bool MakeDisk(eDazuzo& m, const std::vector<eDiskFile>& files, int drive = 0)
{
	eFloppyDrive& d = m.Get<eWD1793>()->Drive(drive);
	d.NewTrdosDisk();
	for(const eDiskFile& f : files)
	{
		eBytes padded = f.data;
		padded.resize(std::max<size_t>((padded.size() + 255) / 256, size_t(f.sectors)) * 256);
		if(!d.AddFile(Header(f).data(), padded.data()))
			return false;
	}
	return true;
}

// An SCL image of the files.
inline eBytes SclImage(const std::vector<eDiskFile>& files)
{
	eBytes image = Text("SINCLAIR");
	image.push_back(byte(files.size()));
	for(const eDiskFile& f : files)
		image = image + Header(f);
	for(const eDiskFile& f : files)
	{
		eBytes padded = f.data;
		padded.resize((padded.size() + 255) / 256 * 256);
		image = image + padded;
	}
	return image;
}

// A file's catalogue entry on the disk in a drive (type 0: any type);
// false when it is not there.
inline bool FindCatalogueEntry(eFloppyDrive& d, const std::string& name, char type, byte found[16])
{
	std::string padded = name;
	padded.resize(8, ' ');
	for(int s = 1; s <= 8; ++s)
	{
		byte sector[256];
		if(!d.ReadSector(0, 0, s, sector))
			return false;
		for(int e = 0; e < 16; ++e)
		{
			const byte* entry = sector + e * 16;
			if(!entry[0])
				return false;
			if(memcmp(entry, padded.data(), 8) || (type && entry[8] != type))
				continue;
			memcpy(found, entry, 16);
			return true;
		}
	}
	return false;
}

// The whole sectors a catalogue entry claims; empty when one cannot be read.
inline eBytes ReadClaimedSectors(eFloppyDrive& d, const byte* entry)
{
	int logical = entry[14] + entry[15] * 16;
	eBytes data;
	for(int k = 0; k < entry[13]; ++k, ++logical)
	{
		const int track = logical / 16;
		byte bytes[256];
		if(!d.ReadSector(track / 2, track % 2, logical % 16 + 1, bytes))
			return eBytes();
		data.insert(data.end(), bytes, bytes + 256);
	}
	return data;
}

// A file's bytes read straight from the disk in drive `drive` through its
// catalogue; empty when it is not there.
inline eBytes ReadFileFromDisk(eDazuzo& m, const std::string& name, char type, int drive = 0)
{
	eFloppyDrive& d = m.Get<eWD1793>()->Drive(drive);
	byte entry[16];
	if(!FindCatalogueEntry(d, name, type, entry))
		return eBytes();
	eBytes data = ReadClaimedSectors(d, entry);
	if(entry[13] && data.empty())
		return data;
	data.resize(entry[11] | (entry[12] << 8));
	return data;
}

}//namespace xRomTest

namespace xRomTest
{

// Code that clears the screen's pixels, paints every attribute and stops:
// the picture turns one colour, the paper of `attr`. Runs at any address.
inline eBytes MarkerCode(byte attr)
{
	return eBytes{
		0x21, 0x00, 0x40, 0x11, 0x01, 0x40, 0x01, 0xFF, 0x17, 0x36, 0x00, 0xED, 0xB0,
		0x21, 0x00, 0x58, 0x11, 0x01, 0x58, 0x01, 0xFF, 0x02, 0x36, attr, 0xED, 0xB0,
		0x18, 0xFE,
	};
}

// True when the whole 256 x 192 paper area of the picture is `colour`.
inline bool PictureIs(eDazuzo& m, int colour)
{
	const byte* picture = m.Get<eUla>()->Screen();
	for(int y = 0; y < 192; ++y)
		for(int x = 0; x < 256; ++x)
			if((picture[(24 + y) * 320 + 32 + x] & 15) != colour)
				return false;
	return true;
}

inline int FramesUntilPicture(eDazuzo& m, int colour, int limit)
{
	for(int i = 1; i <= limit; ++i)
	{
		m.Update();
		if(PictureIs(m, colour))
			return i;
	}
	return -1;
}

// The whole disk in drive `drive` as a TRD image: 2560 sectors in logical
// order.
inline eBytes TrdImage(eDazuzo& m, int drive = 0)
{
	eFloppyDrive& d = m.Get<eWD1793>()->Drive(drive);
	eBytes image(eFloppyDrive::TRD_SIZE, 0);
	for(int s = 0; s < eFloppyDrive::TRD_SECTORS; ++s)
	{
		int track = s / 16;
		d.ReadSector(track / 2, track % 2, s % 16 + 1, image.data() + s * 256);
	}
	return image;
}

}//namespace xRomTest
