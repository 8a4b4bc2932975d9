// Protects the shapes of TRD disks: 40-track and one-sided types are laid out as such disks, the rest as 80x2.
#include <gtest/gtest.h>

#include <vector>

#include "core/state_stream.h"
#include "disk/floppy_drive.h"

namespace
{
typedef std::vector<byte> Bytes;

// A TRD image of `size` bytes whose sectors name themselves, with a TR-DOS
// system sector of the given type (and the TR-DOS id when `id` is set).
Bytes Image(size_t size, byte type, bool id = true)
{
	Bytes img(size);
	for(size_t o = 0; o < size; ++o)
		img[o] = byte((o >> 8) * 5 + (o & 0xFF) + 3);
	img[0x8E3] = type;
	img[0x8E7] = id ? 0x10 : 0x00;
	return img;
}

struct Shape
{
	byte type;
	size_t size;     // of the image
	int cylinders;   // of the disk as TR-DOS counts them
	int sides;
	int pitch;       // head steps per cylinder of the disk
};

// Where logical track t lies: the disk's cylinder and the side.
void Place(const Shape& s, int t, int& cylinder, int& side)
{
	cylinder = s.sides == 2 ? t / 2 : t;
	side = s.sides == 2 ? t % 2 : 0;
}

const Shape shapes[] = {
	{0x16, 655360, 80, 2, 1},
	{0x17, 327680, 40, 2, 2},
	{0x18, 327680, 80, 1, 1},
	{0x19, 163840, 40, 1, 2},
	// Short images of the smaller types still take their shape.
	{0x17, 4096 * 9, 40, 2, 2},
	{0x19, 4096 * 5 + 512, 40, 1, 2},
	// Too large for its type, or not a TR-DOS disk: the standard layout.
	{0x18, 655360, 80, 2, 1},
	{0x19, 163840 + 256, 80, 2, 1},
	{0x17, 327680 + 4096, 80, 2, 1},
};
}

TEST(TrdosGeometry, LogicalTracksLieWhereTheirTypeSays)
{
	for(const Shape& s : shapes)
	{
		const Bytes img = Image(s.size, s.type);
		eFloppyDrive d;
		ASSERT_TRUE(d.OpenTrd(img.data(), img.size())) << int(s.type);
		ASSERT_NE(d.disk, nullptr);
		EXPECT_EQ(d.disk->sides, s.sides) << int(s.type) << " " << s.size;
		EXPECT_EQ(d.disk->pitch, s.pitch) << int(s.type) << " " << s.size;
		const int tracks = s.cylinders * s.sides;
		EXPECT_EQ(d.TrdTracks(), tracks) << int(s.type) << " " << s.size;
		for(int t = 0; t < tracks; t += (t < 4 ? 1 : 7))
		{
			int c, side;
			Place(s, t, c, side);
			for(int n : {1, 2, 9, 16})
			{
				const size_t o = size_t(t) * 4096 + size_t(n - 1) * 256;
				Bytes expect(256, 0);
				for(size_t i = 0; i < 256 && o + i < img.size(); ++i)
					expect[i] = img[o + i];
				// Every step of the head over the disk's cylinder finds it,
				// and the ID names the disk's own cylinder and the side.
				for(int step = 0; step < s.pitch; ++step)
				{
					Bytes got(256);
					const int head = c * s.pitch + step;
					ASSERT_TRUE(d.ReadSector(head, side, n, got.data())) << int(s.type) << " t" << t << " head " << head;
					EXPECT_EQ(got, expect) << int(s.type) << " " << s.size << " t" << t << " n" << n;
					const eSectorRef* ref = d.FindSector(head, side, n);
					ASSERT_NE(ref, nullptr);
					EXPECT_EQ(ref->id[0], c) << int(s.type) << " t" << t;
					EXPECT_EQ(ref->id[1], side) << int(s.type) << " t" << t;
				}
			}
		}
		// A one-sided disk has nothing on side 1.
		if(s.sides == 1)
		{
			EXPECT_EQ(d.FindSector(0, 1, 1), nullptr) << int(s.type);
		}
	}
}

TEST(TrdosGeometry, SaveTrdWritesTheShapeItOpened)
{
	for(const Shape& s : shapes)
	{
		const Bytes img = Image(s.size, s.type);
		eFloppyDrive d;
		ASSERT_TRUE(d.OpenTrd(img.data(), img.size()));
		Bytes saved;
		ASSERT_TRUE(d.SaveTrd(saved));
		const size_t full = size_t(s.cylinders) * size_t(s.sides) * 4096;
		ASSERT_EQ(saved.size(), full) << int(s.type) << " " << s.size;
		// What the image held comes back; what it left out reads as zeros.
		for(size_t o = 0; o < full; ++o)
		{
			const byte expect = o < img.size() ? img[o] : 0;
			if(saved[o] != expect)
			{
				ADD_FAILURE() << int(s.type) << " " << s.size << " differs at " << o;
				break;
			}
		}
		// A sector written to the last logical track is in the next save.
		int c, side;
		Place(s, s.cylinders * s.sides - 1, c, side);
		const Bytes mark(256, 0xA5);
		ASSERT_TRUE(d.WriteSector(c * s.pitch, side, 16, mark.data()));
		ASSERT_TRUE(d.SaveTrd(saved));
		EXPECT_EQ(Bytes(saved.end() - 256, saved.end()), mark) << int(s.type);
		// And the saved image opens as the same disk again.
		eFloppyDrive again;
		ASSERT_TRUE(again.OpenTrd(saved.data(), saved.size()));
		Bytes twice;
		ASSERT_TRUE(again.SaveTrd(twice));
		EXPECT_EQ(twice, saved) << int(s.type);
	}
}

TEST(TrdosGeometry, WithoutTheTrdosIdTheTypeIsNotBelieved)
{
	for(byte type : {0x17, 0x18, 0x19})
	{
		const Bytes img = Image(163840, type, false);
		eFloppyDrive d;
		ASSERT_TRUE(d.OpenTrd(img.data(), img.size()));
		EXPECT_EQ(d.disk->sides, 2);
		EXPECT_EQ(d.disk->pitch, 1);
		// Logical track 1 is side 1 of cylinder 0, as on the standard disk.
		Bytes got(256);
		ASSERT_TRUE(d.ReadSector(0, 1, 1, got.data()));
		EXPECT_EQ(got, Bytes(img.begin() + 4096, img.begin() + 4096 + 256)) << int(type);
	}
}

TEST(TrdosGeometry, NewAndSclDisksAfterASmallOneAreStandardAgain)
{
	// The drive reuses its disk's memory only for a disk of the same shape.
	eFloppyDrive d;
	const Bytes small = Image(163840, 0x19);
	ASSERT_TRUE(d.OpenTrd(small.data(), small.size()));
	ASSERT_EQ(d.disk->pitch, 2);
	d.NewTrdosDisk();
	EXPECT_EQ(d.disk->sides, 2);
	EXPECT_EQ(d.disk->pitch, 1);
	EXPECT_EQ(d.disk->cylinders, eFloppyDisk::CYLINDERS);
	EXPECT_EQ(d.TrdTracks(), 160);
	Bytes saved;
	ASSERT_TRUE(d.SaveTrd(saved));
	EXPECT_EQ(saved.size(), size_t(eFloppyDrive::TRD_SIZE));
	// So is a disk made from an SCL archive.
	ASSERT_TRUE(d.OpenTrd(small.data(), small.size()));
	ASSERT_EQ(d.disk->sides, 1);
	const Bytes scl = {'S', 'I', 'N', 'C', 'L', 'A', 'I', 'R', 0};
	ASSERT_TRUE(d.OpenScl(scl.data(), scl.size()));
	EXPECT_EQ(d.disk->sides, 2);
	EXPECT_EQ(d.disk->pitch, 1);
	EXPECT_EQ(d.TrdTracks(), 160);
}

TEST(TrdosGeometry, MachineStateKeepsTheShape)
{
	for(const Shape& s : shapes)
	{
		const Bytes img = Image(s.size, s.type);
		eFloppyDrive d;
		ASSERT_TRUE(d.OpenTrd(img.data(), img.size()));
		eStateWriter count(nullptr, 0);
		d.disk->SaveState(count);
		Bytes state(count.Size());
		eStateWriter out(state.data(), state.size());
		d.disk->SaveState(out);
		eStateReader in(state.data(), state.size());
		eFloppyDisk* back = eFloppyDisk::LoadState(in);
		ASSERT_NE(back, nullptr) << int(s.type);
		EXPECT_EQ(back->cylinders, d.disk->cylinders);
		EXPECT_EQ(back->sides, s.sides);
		EXPECT_EQ(back->pitch, s.pitch);
		eFloppyDrive restored;
		restored.Insert(back, 0, 0, false);
		Bytes a, b;
		ASSERT_TRUE(d.SaveTrd(a));
		ASSERT_TRUE(restored.SaveTrd(b));
		EXPECT_EQ(a, b) << int(s.type);
	}
}
