// Protects the TR-DOS disk layouts: the empty system sector, TRD sector mapping, SCL file placement and refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "disk/floppy_drive.h"

namespace
{
typedef std::vector<byte> Bytes;

Bytes Sector(eFloppyDrive& d, int cylinder, int side, int number)
{
	Bytes s(256);
	EXPECT_TRUE(d.ReadSector(cylinder, side, number, s.data())) << cylinder << "/" << side << "/" << number;
	return s;
}

Bytes System(eFloppyDrive& d)
{
	return Sector(d, 0, 0, 9);
}

int FreeSectors(const Bytes& sys)
{
	return sys[0xE5] | (sys[0xE6] << 8);
}

// The bytes of logical sector s: logical track s / 16, sector s % 16 + 1.
Bytes Logical(eFloppyDrive& d, int s)
{
	const int track = s / 16;
	return Sector(d, track / 2, track & 1, s % 16 + 1);
}

// A header "name" of type 'C' with the given sector count.
Bytes Header(const char* name, int sectors)
{
	Bytes h(14, ' ');
	memcpy(h.data(), name, strlen(name) < 8 ? strlen(name) : 8);
	h[8] = 'C';
	h[9] = h[10] = h[11] = h[12] = 0;
	h[13] = byte(sectors);
	return h;
}

// An SCL archive; file i's sector j is filled with the value (i * 16 + j + 1).
Bytes Scl(const std::vector<int>& sizes)
{
	Bytes img = {'S', 'I', 'N', 'C', 'L', 'A', 'I', 'R', byte(sizes.size())};
	for(size_t i = 0; i < sizes.size(); ++i)
	{
		char name[9];
		snprintf(name, sizeof(name), "f%d", int(i));
		const Bytes h = Header(name, sizes[i]);
		img.insert(img.end(), h.begin(), h.end());
	}
	for(size_t i = 0; i < sizes.size(); ++i)
	{
		for(int j = 0; j < sizes[i]; ++j)
			img.insert(img.end(), 256, byte(i * 16 + j + 1));
	}
	return img;
}

// A TRD image whose every sector is filled with a pattern that names it.
Bytes Trd(size_t size)
{
	Bytes img(size);
	for(size_t o = 0; o < size; ++o)
		img[o] = byte((o >> 8) * 7 + (o & 0xFF));
	return img;
}
}

TEST(TrdosDisk, EmptySystemSector)
{
	eFloppyDrive d;
	d.NewTrdosDisk();
	const Bytes sys = System(d);
	const byte expect[7] = {0x00, 0x01, 0x16, 0x00, 0xF0, 0x09, 0x10};
	for(int i = 0; i < 7; ++i)
		EXPECT_EQ(sys[0xE1 + i], expect[i]) << std::hex << 0xE1 + i;
	for(int i = 0; i < 256; ++i)
	{
		if(i < 0xE1 || i > 0xE7)
		{
			EXPECT_EQ(sys[i], 0) << i;
		}
	}
	// Every track, the six spare cylinders included, holds 16 empty sectors.
	for(int c : {0, 40, 79, 80, 85})
	{
		for(int s : {0, 1})
		{
			for(int n = 1; n <= 16; ++n)
			{
				if(c == 0 && s == 0 && n == 9)
					continue;
				EXPECT_EQ(Sector(d, c, s, n), Bytes(256, 0)) << c << "/" << s << "/" << n;
			}
		}
	}
	EXPECT_EQ(d.FindSector(86, 0, 1), nullptr);
	EXPECT_EQ(d.FindSector(0, 2, 1), nullptr);
	EXPECT_EQ(d.FindSector(0, 0, 17), nullptr);
}

TEST(TrdosDisk, TrdBytesBecomeSectorsInLogicalOrder)
{
	const Bytes img = Trd(655360);
	eFloppyDrive d;
	ASSERT_TRUE(d.OpenTrd(img.data(), img.size()));
	struct Case
	{
		size_t offset;
		int cylinder, side, number;
	};
	const Case cases[] = {
		{0x0000, 0, 0, 1}, {0x0800, 0, 0, 9}, {0x0F00, 0, 0, 16}, {0x1000, 0, 1, 1},
		{0x2000, 1, 0, 1}, {0x9FF00, 79, 1, 16},
	};
	for(const Case& c : cases)
		EXPECT_EQ(Sector(d, c.cylinder, c.side, c.number), Bytes(img.begin() + c.offset, img.begin() + c.offset + 256))
			<< std::hex << c.offset;
	// The image's own system sector replaces the empty one.
	EXPECT_EQ(System(d), Bytes(img.begin() + 0x800, img.begin() + 0x900));
	EXPECT_EQ(Sector(d, 80, 0, 1), Bytes(256, 0));
}

TEST(TrdosDisk, TrdOfOtherSizes)
{
	struct Case
	{
		size_t size;
		bool opens;
	};
	// Short images leave the rest blank; a partial last sector is padded
	// with zeros; an image without the system sector is refused.
	const Case cases[] = {{0, false}, {2303, false}, {2304, true}, {0x1000 + 100, true}, {655360 + 4096, true}};
	for(const Case& c : cases)
	{
		eFloppyDrive d;
		d.NewDisk();
		const eFloppyDisk* before = d.disk;
		const Bytes img = Trd(c.size);
		ASSERT_EQ(d.OpenTrd(c.size ? img.data() : nullptr, c.size), c.opens) << c.size;
		if(!c.opens)
		{
			EXPECT_EQ(d.disk, before) << c.size;
			continue;
		}
		EXPECT_EQ(System(d), Bytes(img.begin() + 0x800, img.begin() + 0x900)) << c.size;
		const size_t full = c.size < 655360 ? c.size / 256 : 2560;
		for(size_t s = 0; s < 2560; s += 37)
		{
			Bytes expect(256, 0);
			if(s < full)
				expect.assign(img.begin() + s * 256, img.begin() + s * 256 + 256);
			else if(s * 256 < c.size && c.size < 655360)
				std::copy(img.begin() + s * 256, img.end(), expect.begin());
			EXPECT_EQ(Logical(d, int(s)), expect) << c.size << " sector " << s;
		}
		if(c.size == 0x1000 + 100)
		{
			Bytes expect(256, 0);
			std::copy(img.begin() + 0x1000, img.end(), expect.begin());
			EXPECT_EQ(Sector(d, 0, 1, 1), expect);
		}
	}
}

TEST(TrdosDisk, SclFilesAreLaidOutAfterEachOther)
{
	const Bytes img = Scl({3, 5});
	eFloppyDrive d;
	ASSERT_TRUE(d.OpenScl(img.data(), img.size()));
	const Bytes dir = Sector(d, 0, 0, 1);
	EXPECT_EQ(Bytes(dir.begin(), dir.begin() + 14), Header("f0", 3));
	EXPECT_EQ(dir[14], 0);
	EXPECT_EQ(dir[15], 1);
	EXPECT_EQ(Bytes(dir.begin() + 16, dir.begin() + 30), Header("f1", 5));
	EXPECT_EQ(dir[30], 3);
	EXPECT_EQ(dir[31], 1);
	EXPECT_EQ(dir[32], 0);   // no third entry
	const Bytes sys = System(d);
	EXPECT_EQ(sys[0xE1], 8);
	EXPECT_EQ(sys[0xE2], 1);
	EXPECT_EQ(sys[0xE4], 2);
	EXPECT_EQ(FreeSectors(sys), 2536);
	// Logical sectors 16.. hold the files' sectors in order.
	for(int j = 0; j < 3; ++j)
		EXPECT_EQ(Logical(d, 16 + j), Bytes(256, byte(j + 1)));
	for(int j = 0; j < 5; ++j)
		EXPECT_EQ(Logical(d, 19 + j), Bytes(256, byte(16 + j + 1)));
	EXPECT_EQ(Logical(d, 24), Bytes(256, 0));
}

TEST(TrdosDisk, SclLargerThanTheStandardCapacityUsesTheSpareCylinders)
{
	// Files totalling 2600 sectors, more than the 2544 a TR-DOS disk offers.
	std::vector<int> sizes(10, 255);
	sizes.push_back(50);
	const Bytes img = Scl(sizes);
	eFloppyDrive d;
	ASSERT_TRUE(d.OpenScl(img.data(), img.size()));
	const Bytes sys = System(d);
	EXPECT_EQ(FreeSectors(sys), 0);
	EXPECT_EQ(sys[0xE4], 11);
	// The last file ends in logical sector 16 + 2600 - 1 on logical track 163.
	const int last = 16 + 2600 - 1;
	EXPECT_EQ(last / 16, 163);
	EXPECT_EQ(sys[0xE2] * 16 + sys[0xE1], last + 1);
	EXPECT_EQ(Logical(d, last), Bytes(256, byte(10 * 16 + 49 + 1)));
	EXPECT_EQ(Sector(d, 81, 1, (last % 16) + 1), Bytes(256, byte(10 * 16 + 49 + 1)));
}

TEST(TrdosDisk, SclRefusals)
{
	struct Case
	{
		const char* what;
		Bytes image;
		bool opens;
		bool disk_replaced;
	};
	Bytes bad_tag = Scl({1});
	bad_tag[0] = 's';
	Bytes short_one = {'S', 'I', 'N', 'C', 'L', 'A', 'I', 'R', 1};
	short_one.resize(278);
	Bytes exact_one = short_one;
	exact_one.resize(279);
	// Headers claiming 3 sectors for a file whose archive holds 2.
	Bytes truncated = Scl({3});
	truncated.resize(truncated.size() - 256);
	const Bytes empty = Scl({});
	const Bytes eight(empty.begin(), empty.begin() + 8);
	Bytes too_many = Scl(std::vector<int>(129, 1));
	Bytes full_directory = Scl(std::vector<int>(128, 1));
	// More than the disk's 171 tracks after track 0 can take.
	Bytes overflow = Scl(std::vector<int>(11, 255));
	const Case cases[] = {
		{"eight bytes", eight, false, false},
		{"empty archive", empty, true, true},
		{"wrong signature", bad_tag, false, false},
		{"one file, 278 bytes", short_one, false, false},
		{"one file, 279 bytes: a zero-sector file fits", exact_one, true, true},
		{"data shorter than the headers claim", truncated, false, false},
		{"129 files", too_many, false, false},
		{"128 files", full_directory, true, true},
		{"files past the last cylinder", overflow, false, true},
	};
	for(const Case& c : cases)
	{
		eFloppyDrive d;
		d.NewDisk();
		const byte marker[256] = {0x5A};
		ASSERT_TRUE(d.WriteSector(5, 1, 5, marker));
		EXPECT_EQ(d.OpenScl(c.image.data(), c.image.size()), c.opens) << c.what;
		const bool replaced = Sector(d, 5, 1, 5)[0] != 0x5A;
		EXPECT_EQ(replaced, c.disk_replaced) << c.what;
	}
}

TEST(TrdosDisk, SclFileThatRunsPastTheLastCylinderIsNotCatalogued)
{
	// Ten files of 255 sectors fill logical sectors 16 to 2565; the eleventh
	// would end past the 2752 sectors of 86 cylinders.
	const Bytes img = Scl(std::vector<int>(11, 255));
	eFloppyDrive d;
	EXPECT_FALSE(d.OpenScl(img.data(), img.size()));
	const Bytes sys = System(d);
	EXPECT_EQ(sys[0xE4], 10);
	EXPECT_EQ(sys[0xE2] * 16 + sys[0xE1], 16 + 2550);
	EXPECT_EQ(FreeSectors(sys), 11 * 255 - 2550);
	// No directory entry points at a file the disk cannot hold.
	const Bytes dir = Sector(d, 0, 0, 1);
	EXPECT_EQ(Bytes(dir.begin() + 144, dir.begin() + 158), Header("f9", 255));
	EXPECT_EQ(Bytes(dir.begin() + 160, dir.begin() + 176), Bytes(16, 0));
	EXPECT_EQ(Logical(d, 2565), Bytes(256, byte(9 * 16 + 254 + 1)));
	EXPECT_EQ(Logical(d, 2566), Bytes(256, 0));
}

TEST(TrdosDisk, SclWithTheDirectoryFull)
{
	const Bytes img = Scl(std::vector<int>(128, 1));
	eFloppyDrive d;
	ASSERT_TRUE(d.OpenScl(img.data(), img.size()));
	Bytes sys = System(d);
	EXPECT_EQ(sys[0xE4], 128);
	EXPECT_EQ(FreeSectors(sys), 2544 - 128);
	// The last entry fills the end of directory sector 8; the system sector
	// keeps its fields and a further file is refused without touching it.
	const Bytes dir8 = Sector(d, 0, 0, 8);
	EXPECT_EQ(Bytes(dir8.begin() + 240, dir8.begin() + 254), Header("f127", 1));
	const Bytes h = Header("extra", 1);
	const Bytes data(256, 0xEE);
	EXPECT_FALSE(d.AddFile(h.data(), data.data()));
	EXPECT_EQ(System(d), sys);
}

TEST(TrdosDisk, AddFileNeedsFreeSpaceAndASystemSector)
{
	eFloppyDrive d;
	d.NewTrdosDisk();
	Bytes sys = System(d);
	sys[0xE5] = 2;
	sys[0xE6] = 0;
	ASSERT_TRUE(d.WriteSector(0, 0, 9, sys.data()));
	const Bytes big = Header("big", 3), data(3 * 256, 0x11);
	EXPECT_FALSE(d.AddFile(big.data(), data.data()));
	EXPECT_EQ(System(d), sys);
	const Bytes small = Header("small", 2);
	EXPECT_TRUE(d.AddFile(small.data(), data.data()));
	EXPECT_EQ(FreeSectors(System(d)), 0);

	eFloppyDrive empty;
	EXPECT_FALSE(empty.AddFile(small.data(), data.data()));
	empty.NewDisk();   // formatted, but no file system: the sector is there
	EXPECT_TRUE(empty.AddFile(Header("zero", 0).data(), data.data()));
}

TEST(TrdosDisk, OpenDispatchesOnTheExactType)
{
	const Bytes trd = Trd(655360);
	const Bytes scl = Scl({1});
	eFloppyDrive d;
	EXPECT_TRUE(d.Open("trd", trd.data(), trd.size()));
	EXPECT_TRUE(d.Open("scl", scl.data(), scl.size()));
	EXPECT_FALSE(d.Open("TRD", trd.data(), trd.size()));
	EXPECT_FALSE(d.Open("scl", trd.data(), trd.size()));
	EXPECT_FALSE(d.Open("tap", trd.data(), trd.size()));
	EXPECT_FALSE(d.Open(nullptr, trd.data(), trd.size()));
}
