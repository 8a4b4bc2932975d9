// The same disk under two disk systems: the built-in one, and TR-DOS 5.03
// with the original 128K ROMs as the reference (from ../shared/peers, used
// in tests only; without them the reference runs are skipped).
#pragma once

#include "tests/platform/test_files.h"
#include "tests/roms/disk_builder.h"
#include "tests/roms/machine_rig.h"

#include <cstring>
#include <string>

namespace xRomTest
{

// The built-in disk system with the built-in BASIC, TR-DOS 5.03 with the
// original 128K ROMs, and the built-in disk system with those same BASIC
// ROMs: what the last two do differently is the disk systems' doing alone.
enum eDos { DOS_BUILT_IN, DOS_REFERENCE, DOS_BUILT_IN_ORIGINAL_BASIC, DOS_KINDS };

inline const char* DosName(eDos dos)
{
	return dos == DOS_BUILT_IN ? "built-in disk system" : dos == DOS_REFERENCE ? "TR-DOS 5.03" :
		"built-in disk system, original BASIC";
}

// Puts the reference ROMs into pages 0, 1 and (unless only BASIC is
// wanted) 3; false when they are missing.
inline bool UseReferenceRoms(eDazuzo& m, bool with_dos = true)
{
	const std::string dir = std::string(VANTOR_SOURCE_DIR) + "/../shared/peers/roms/";
	const struct { const char* file; int page; } roms[] = {
		{ "128-0.rom", eMemory::P_ROM_128 }, { "128-1.rom", eMemory::P_ROM_48 }, { "trdos503.rom", eMemory::P_ROM_DOS },
	};
	for(const auto& r : roms)
	{
		if(!with_dos && r.page == eMemory::P_ROM_DOS)
			continue;
		const std::vector<unsigned char> image = xTestFiles::ReadBytes(dir + r.file);
		if(image.size() != 16384)
			return false;
		memcpy(m.Memory()->Get(r.page), image.data(), image.size());
	}
	return true;
}

// Where the test programs leave their results: a flag set last, and bytes.
enum { RESULT_DONE = 40000, RESULT_BYTES = 40001, DONE_MARK = 0x5A };

// A machine with a disk, started into its disk system at reset (the
// service ROM's "disk" choice: a cold start that runs "boot").
struct eDosRun
{
	eDazuzo m;
	bool ready = false;
	eDosRun(eDos dos, const std::vector<eDiskFile>& files)
	{
		if(dos != DOS_BUILT_IN && !UseReferenceRoms(m, dos == DOS_REFERENCE))
			return;
		if(!MakeDisk(m, files))
			return;
		ready = true;
	}
	void ColdStart()
	{
		m.Reset();
		RunFrames(m, 5);
		Press(m, '3');
	}
	// Runs until the program marks its end, at most `limit` frames.
	bool RunToDone(int limit)
	{
		for(int i = 0; i < limit; ++i)
		{
			if(m.Memory()->Read(RESULT_DONE) == DONE_MARK)
				return true;
			m.Update();
		}
		return m.Memory()->Read(RESULT_DONE) == DONE_MARK;
	}
	// A direct command at the BASIC prompt: the built-in BASIC reads whole
	// words, 48K BASIC one keyword a key (TypeKeys48). ENTER follows.
	void TypeCommand(eDos dos, const std::string& keys48, const std::string& words)
	{
		if(dos == DOS_BUILT_IN)
			Type(m, (words + "\n").c_str());
		else
			TypeKeys48(m, (keys48 + "\n").c_str());
	}
	byte Result(int i) const { return m.Memory()->Read(word(RESULT_BYTES + i)); }
	std::string Screen() { return PictureText(m, Basic48Font(m)); }
};

}//namespace xRomTest
