// Protects the PNG screenshot: a 320 x 240 RGB file in the host palette's colours, the overlay blend, and a failed write that leaves an older file alone.
#include "platform/dazuzo_handler.h"
#include "platform/screenshot.h"
#include "tests/platform/quiet_session.h"
#include "tests/platform/snapshot_builder.h"
#include "tests/platform/test_files.h"

#include <gtest/gtest.h>
#include <png.h>

#include <sys/stat.h>

#include <vector>

namespace
{

using namespace xPlatform;

struct eDecoded
{
	bool ok = false;
	unsigned width = 0, height = 0;
	bool rgb8 = false;
	std::vector<unsigned char> pixels;
	const unsigned char* At(int x, int y) const { return &pixels[(y * width + x) * 3]; }
};

eDecoded Decode(const std::string& path)
{
	eDecoded d;
	png_image image = {};
	image.version = PNG_IMAGE_VERSION;
	if(!png_image_begin_read_from_file(&image, path.c_str()))
		return d;
	d.width = image.width;
	d.height = image.height;
	// The file's own format: colour, no alpha, no palette, 8 bits.
	d.rgb8 = image.format == PNG_FORMAT_RGB;
	image.format = PNG_FORMAT_RGB;
	d.pixels.resize(PNG_IMAGE_SIZE(image));
	d.ok = png_image_finish_read(&image, nullptr, d.pixels.data(), 0, nullptr) != 0;
	return d;
}

class Screenshot : public ::testing::Test
{
protected:
	void SetUp() override
	{
		h->Session(xTestHandler::QuietSession(nullptr));
		h->OnInit();
	}
	void TearDown() override { h->OnDone(); }

	eDazuzoHandler* h = DazuzoHandler();
	xTestFiles::eTempDir dir;
};

TEST_F(Screenshot, SavedPictureDecodesWithPaletteColours)
{
	// Border red; the first paper cell bright with blue ink on white paper and
	// its top pixel row set; the second cell plain red paper with green ink.
	std::vector<unsigned char> ram = xTestFiles::ParkedRam();
	ram[0x0000] = 0xF0;                        // pixels of row 0, cell 0: 4 ink, 4 paper
	ram[0x1800] = 0x40 | (7 << 3) | 1;         // bright, paper white, ink blue
	ram[0x1801] = (2 << 3) | 4;                // paper red, ink green
	ram[0x0001] = 0x01;                        // last pixel of cell 1 ink
	const std::string sna = dir / "picture.sna";
	ASSERT_TRUE(xTestFiles::WriteFile(sna, xTestFiles::Sna48(ram, 2)));
	ASSERT_TRUE(h->OnOpenFile(sna.c_str()));

	const std::string png = dir / "picture.png";
	ASSERT_TRUE(h->OnSaveFile(png.c_str()));
	const eDecoded d = Decode(png);
	ASSERT_TRUE(d.ok);
	EXPECT_EQ(d.width, 320u);
	EXPECT_EQ(d.height, 240u);
	EXPECT_TRUE(d.rgb8);

	struct Case { int x, y; unsigned char r, g, b; };
	const Case cases[] = {
		{ 0, 0, 200, 0, 0 },        // border
		{ 319, 239, 200, 0, 0 },
		{ 31, 24, 200, 0, 0 },
		{ 32, 24, 0, 0, 255 },      // bright ink
		{ 35, 24, 0, 0, 255 },
		{ 36, 24, 255, 255, 255 },  // bright paper
		{ 32, 25, 255, 255, 255 },
		{ 40, 24, 200, 0, 0 },      // plain paper
		{ 47, 24, 0, 200, 0 },      // plain ink
		{ 48, 24, 0, 0, 0 },        // black paper and ink elsewhere
	};
	for(const Case& c : cases)
	{
		const unsigned char* p = d.At(c.x, c.y);
		EXPECT_EQ(p[0], c.r) << c.x << "," << c.y;
		EXPECT_EQ(p[1], c.g) << c.x << "," << c.y;
		EXPECT_EQ(p[2], c.b) << c.x << "," << c.y;
	}
	EXPECT_FALSE(xTestFiles::Exists(png + ".new"));
}

TEST_F(Screenshot, PaletteOfAllSixteenIndices)
{
	for(int i = 0; i < 16; ++i)
	{
		unsigned char rgb[3];
		PaletteColour(uint8_t(i), rgb);
		const unsigned char level = i & 8 ? 255 : 200;
		EXPECT_EQ(rgb[0], i & 2 ? level : 0) << i;
		EXPECT_EQ(rgb[1], i & 4 ? level : 0) << i;
		EXPECT_EQ(rgb[2], i & 1 ? level : 0) << i;
	}
}

TEST_F(Screenshot, OverlayBlendShiftsThenAdds)
{
	std::vector<uint8_t> picture(SCREEN_WIDTH * SCREEN_HEIGHT, 0);
	std::vector<uint32_t> overlay(SCREEN_WIDTH * SCREEN_HEIGHT, 0);
	struct Case { uint8_t index; uint32_t overlay; unsigned char r, g, b; };
	const Case cases[] = {
		{ 7, 0x00000000, 200, 200, 200 },   // transparent
		{ 7, 0x08FFFFFF, 255, 255, 255 },   // text replaces
		{ 15, 0x08008000, 0, 128, 0 },      // focus green
		{ 2, 0x01202020, 132, 32, 32 },     // menu background: halved plus grey
		{ 15, 0x00400000, 255, 255, 63 },   // sums wrap modulo 256
		{ 5, 0x20000000, 0, 0, 0 },         // a shift past the width clears
	};
	for(size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
	{
		picture[i] = cases[i].index;
		overlay[i] = cases[i].overlay;
	}
	std::vector<uint8_t> rgb(SCREENSHOT_BYTES);
	PictureToRgb(picture.data(), overlay.data(), rgb.data());
	for(size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
	{
		EXPECT_EQ(rgb[i * 3], cases[i].r) << i;
		EXPECT_EQ(rgb[i * 3 + 1], cases[i].g) << i;
		EXPECT_EQ(rgb[i * 3 + 2], cases[i].b) << i;
	}
}

TEST_F(Screenshot, FailedWriteLeavesTheOldFile)
{
	const std::string png = dir / "old.png";
	ASSERT_TRUE(xTestFiles::WriteFile(png, "old picture"));
	// The disk fills up after a few bytes of the new picture.
	{
		xTestFiles::eFileSizeLimit full(64);
		EXPECT_FALSE(h->OnSaveFile(png.c_str()));
	}
	EXPECT_EQ(xTestFiles::ReadText(png), "old picture");
	EXPECT_FALSE(h->OnSaveFile((dir / "no/dir/x.png").c_str()));
}

}//namespace
