// Disks of every TR-DOS type (80 or 40 tracks, one side or two) read the
// same under both disk systems: a file on logical tracks 1 to 3 of a TRD
// image made here loads whole, and the head goes where the type puts the
// tracks in the 80-track drive.
#include "tests/roms/dos_reference.h"

#include <gtest/gtest.h>

#include <set>

using namespace xRomTest;

namespace
{

enum { LOAD_AT = 45000, DATA_SECTORS = 40 };

struct eShape
{
	byte type;
	int tracks;   // logical tracks of the TRD image
	int sides;
	int pitch;    // head steps per cylinder of the disk
	// TR-DOS 5.03 writes the disk in the 80-track drive. It does not write
	// a double-stepped 40-track disk at all: a SAVE there ends with "OK"
	// and leaves the disk as it was.
	bool reference_writes;
};

const eShape kShapes[] = {
	{ 0x16, 160, 2, 1, true },
	{ 0x17, 80, 2, 2, false },
	{ 0x18, 80, 1, 1, true },
	{ 0x19, 40, 1, 2, false },
};

// 40 sectors of a pattern no two sectors share: they fill logical tracks
// 1 (after the boot program's sector) to 3.
eBytes Data()
{
	eBytes d(DATA_SECTORS * 256);
	for(size_t i = 0; i < d.size(); ++i)
		d[i] = byte((i >> 8) * 13 + i + 1);
	return d;
}

// The head steps where logical track t lies on the disk of that shape.
int HeadFor(const eShape& s, int t)
{
	return (s.sides == 2 ? t / 2 : t) * s.pitch;
}

// Remakes the disk in drive 0 as a TRD image of the shape: its type in the
// system sector, its free count, cut to its size, opened again.
bool Reshape(eDazuzo& m, const eShape& s)
{
	eFloppyDrive& d = m.Get<eWD1793>()->Drive(0);
	eBytes image;
	if(!d.SaveTrd(image))
		return false;
	image.resize(size_t(s.tracks) * 4096);
	byte* sys = image.data() + 0x800;
	const int used = sys[0xE1] + 16 * sys[0xE2];
	const int free_sectors = s.tracks * 16 - used;
	sys[0xE3] = s.type;
	sys[0xE5] = byte(free_sectors);
	sys[0xE6] = byte(free_sectors >> 8);
	return d.OpenTrd(image.data(), image.size()) && d.TrdTracks() == s.tracks;
}

class DiskShape : public ::testing::TestWithParam<eShape> {};

TEST_P(DiskShape, AFileOnTracksOneToThreeLoadsUnderBothDiskSystems)
{
	const eShape& s = GetParam();
	const eBytes data = Data();
	const std::vector<eDiskFile> files = {
		BasicFile("boot", Line(5, Tok(T_POKE) + Number(RESULT_BYTES) + Text(",") + Number(1)) +
			Line(10, DosCommand(Tok(T_LOAD) + Quoted("data") + Tok(T_CODE))) +
			Line(20, Tok(T_POKE) + Number(RESULT_DONE) + Text(",") + Number(DONE_MARK)), 5),
		CodeFile("data", LOAD_AT, data),
	};
	bool ran_reference = false;
	for(eDos dos : { DOS_REFERENCE, DOS_BUILT_IN })
	{
		eDosRun run(dos, files);
		if(!run.ready)
			continue;
		ran_reference |= dos == DOS_REFERENCE;
		ASSERT_TRUE(Reshape(run.m, s)) << DosName(dos);
		eFloppyDrive& d = run.m.Get<eWD1793>()->Drive(0);
		run.ColdStart();
		std::set<int> heads;
		bool was_busy = false;
		int last_place = -1;
		bool done = false;
		for(int frame = 0; frame < 1500 && !done; ++frame)
		{
			run.m.Update();
			// Where the head stands while a sector is read for the LOAD:
			// busy, and not moved since the last frame (a seek steps every
			// 6 ms).
			const bool busy = run.m.Get<eWD1793>()->Busy();
			const int place = d.cylinder * 2 + d.side;
			const bool loading = run.m.Memory()->Read(RESULT_BYTES) == 1;
			if(loading && busy && was_busy && place == last_place)
				heads.insert(place);
			was_busy = busy;
			last_place = place;
			done = run.m.Memory()->Read(RESULT_DONE) == DONE_MARK;
		}
		ASSERT_TRUE(done) << DosName(dos) << "\n" << run.Screen();
		eBytes loaded(data.size());
		for(size_t i = 0; i < loaded.size(); ++i)
			loaded[i] = run.m.Memory()->Read(word(LOAD_AT + i));
		EXPECT_EQ(loaded, data) << DosName(dos) << " type " << int(s.type);
		// Sectors are read only on the steps and sides where tracks 0 to 3
		// lie, and on every one of them.
		std::set<int> expect;
		for(int t = 0; t <= 3; ++t)
			expect.insert(HeadFor(s, t) * 2 + (s.sides == 2 ? t % 2 : 0));
		std::string seen;
		for(int h : heads)
			seen += " " + std::to_string(h / 2) + "/" + std::to_string(h % 2);
		EXPECT_EQ(heads, expect) << DosName(dos) << " type " << int(s.type) << ": steps/sides" << seen;
	}
	if(!ran_reference)
		GTEST_SKIP() << "the reference ROMs are missing: checked the built-in disk system alone";
}

TEST_P(DiskShape, ASavedFileLiesWhereTheCatalogueSays)
{
	const eShape& s = GetParam();
	const eBytes data = Data();
	const std::vector<eDiskFile> files = {
		BasicFile("boot", Line(10, DosCommand(Tok(T_LOAD) + Quoted("data") + Tok(T_CODE))) +
			Line(20, DosCommand(Tok(T_SAVE) + Quoted("copy") + Tok(T_CODE) + Text("45000,10240"))) +
			Line(30, Tok(T_POKE) + Number(RESULT_DONE) + Text(",") + Number(DONE_MARK)), 10),
		CodeFile("data", LOAD_AT, data),
	};
	eBytes images[DOS_KINDS];
	bool ran_reference = false;
	for(eDos dos : { DOS_REFERENCE, DOS_BUILT_IN })
	{
		eDosRun run(dos, files);
		if(!run.ready)
			continue;
		ran_reference |= dos == DOS_REFERENCE;
		ASSERT_TRUE(Reshape(run.m, s)) << DosName(dos);
		eFloppyDrive& d = run.m.Get<eWD1793>()->Drive(0);
		eBytes before;
		ASSERT_TRUE(d.SaveTrd(before));
		run.ColdStart();
		ASSERT_TRUE(run.RunToDone(2500)) << DosName(dos) << "\n" << run.Screen();
		eBytes& image = images[dos];
		ASSERT_TRUE(d.SaveTrd(image));
		ASSERT_EQ(image.size(), size_t(s.tracks) * 4096) << DosName(dos);
		if(dos == DOS_REFERENCE && !s.reference_writes)
		{
			EXPECT_FALSE(d.changed) << "type " << int(s.type);
			EXPECT_TRUE(image == before) << "type " << int(s.type);
			continue;
		}
		// The third catalogue entry: the copy, 40 sectors, after the data.
		const byte* e = image.data() + 32;
		ASSERT_EQ(eBytes(e, e + 9), eBytes({ 'c', 'o', 'p', 'y', ' ', ' ', ' ', ' ', 'C' })) << DosName(dos);
		EXPECT_EQ(e[13], DATA_SECTORS) << DosName(dos);
		const size_t at = (size_t(e[15]) * 16 + e[14]) * 256;
		ASSERT_LE(at + data.size(), image.size()) << DosName(dos);
		EXPECT_EQ(eBytes(image.begin() + at, image.begin() + at + data.size()), data)
			<< DosName(dos) << " type " << int(s.type);
	}
	if(!ran_reference)
		GTEST_SKIP() << "the reference ROMs are missing: checked the built-in disk system alone";
	// The same disk comes out of both where TR-DOS writes it.
	if(s.reference_writes)
	{
		EXPECT_TRUE(images[DOS_REFERENCE] == images[DOS_BUILT_IN]) << "type " << int(s.type);
	}
}

std::string ShapeName(const ::testing::TestParamInfo<eShape>& info)
{
	char name[16];
	snprintf(name, sizeof(name), "type%02X", info.param.type);
	return name;
}

INSTANTIATE_TEST_SUITE_P(Types, DiskShape, ::testing::ValuesIn(kShapes), ShapeName);

}//namespace
