// The core inside the real frontend: RetroArch under a virtual X display
// opens a file with vantor_libretro.so and takes a screenshot after N frames,
// which must be the picture vantor-headless gives of the same file at the same
// frame, our status line included (the tape's block while it loads). Skips
// where RetroArch or xvfb-run is not installed.
#include "tests/platform/tape_builder.h"
#include "tests/platform/test_files.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{

using xTestFiles::eTempDir;

// Runs RetroArch and vantor-headless as child processes through the shell, on one input file made
// for the case, and compares their screenshots pixel by pixel. The input, the RetroArch
// configuration, its log and both PNG files live in a temporary directory. Both images are reduced
// to RGB565 first, and each program must succeed before its result is used.
const char kCore[] = VANTOR_BINARY_DIR "/libretro/vantor_libretro.so";
const char kHeadless[] = VANTOR_BINARY_DIR "/tools/vantor-headless";

bool Installed(const char* program)
{
	return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

// Single quotes stop the shell expanding what is inside; a quote in the path itself would end them
// early, so paths must hold none.
std::string Quote(const std::string& s)
{
	return "'" + s + "'";
}

// The picture as RGB565 values: RetroArch saves the core's 16-bit frame
// widened to 8 bits a channel, vantor-headless the 8-bit palette itself.
bool ReadRgb565(const std::string& path, unsigned* width, unsigned* height, std::vector<uint16_t>* pixels)
{
	png_image image = {};
	image.version = PNG_IMAGE_VERSION;
	if(!png_image_begin_read_from_file(&image, path.c_str()))
		return false;
	// Set after the header is read, since that fills in the file's own format. It requests three
	// bytes a pixel, and PNG_IMAGE_SIZE below depends on it.
	image.format = PNG_FORMAT_RGB;
	std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
	if(!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
		return false;
	*width = image.width;
	*height = image.height;
	pixels->resize(size_t(image.width) * image.height);
	for(size_t i = 0; i < pixels->size(); ++i)
	{
		// Dropping the low bits undoes the widening: 255, 128, 8 becomes 31, 32, 1, packed as
		// 64513.
		const unsigned char* p = &rgb[i * 3];
		(*pixels)[i] = uint16_t((p[0] >> 3) << 11 | (p[1] >> 2) << 5 | p[2] >> 3);
	}
	return true;
}

struct eRunCase
{
	// Names the file to create and also selects how it is made.
	const char* name;
	int frames;
};

// GoogleTest finds this by argument lookup and uses it to show the parameter in messages.
void PrintTo(const eRunCase& c, std::ostream* os)
{
	*os << c.name << " at frame " << c.frames;
}

class RetroArchRun : public ::testing::TestWithParam<eRunCase>
{
};

TEST_P(RetroArchRun, ScreenshotMatchesTheHeadlessPicture)
{
#ifdef VANTOR_SANITIZED_CORE
	GTEST_SKIP() << "a core built with the sanitizers cannot be loaded by an uninstrumented RetroArch";
#endif
	if(!Installed("retroarch") || !Installed("xvfb-run"))
		GTEST_SKIP() << "retroarch or xvfb-run is not installed";
	const eRunCase& c = GetParam();
	eTempDir dir;
	const std::string file = dir / c.name;
	if(std::string(c.name) == "marker.tap")
	{
		ASSERT_TRUE(xTestFiles::WriteFile(file, xTestFiles::BorderProgramTap(2)));
	}
	else
	{
		// 48K BASIC from the service menu, its cursor flashing.
		ASSERT_EQ(0, std::system((Quote(kHeadless) + " --frames 150 --key 100:2 --save " + Quote(file) +
		                          " >/dev/null 2>&1").c_str()));
	}
	// The screenshot is taken from the core's own frame, not the scaled window, and with fonts and
	// widgets off no message is drawn over it.
	ASSERT_TRUE(xTestFiles::WriteFile(dir / "retroarch.cfg",
	                                  "audio_driver = \"null\"\n"
	                                  "video_gpu_screenshot = \"false\"\n"
	                                  "video_font_enable = \"false\"\n"
	                                  "menu_enable_widgets = \"false\"\n"
	                                  "config_save_on_exit = \"false\"\n"
	                                  "system_directory = \"" + dir.Path() + "\"\n"
	                                  "savefile_directory = \"" + dir.Path() + "\"\n"
	                                  "savestate_directory = \"" + dir.Path() + "\"\n"));
	const std::string frames = std::to_string(c.frames);
	const std::string ra_png = dir / "retroarch.png";
	const std::string headless_png = dir / "headless.png";
	// xvfb-run -a picks a free display number, and timeout turns a hang into a non-zero status,
	// which fails the assertion below.
	const std::string retroarch = "cd " + Quote(dir.Path()) + " && HOME=" + Quote(dir.Path()) +
	                              " timeout 120 xvfb-run -a -s '-screen 0 640x480x24' retroarch --config " +
	                              Quote(dir / "retroarch.cfg") + " -L " + Quote(kCore) + " " + Quote(file) +
	                              " --max-frames " + frames + " --max-frames-ss --max-frames-ss-path " +
	                              Quote(ra_png) + " >" + Quote(dir / "retroarch.log") + " 2>&1";
	ASSERT_EQ(0, std::system(retroarch.c_str()));
	ASSERT_EQ(0, std::system(("cd " + Quote(dir.Path()) + " && " + Quote(kHeadless) + " --open " + Quote(file) +
	                          " --frames " + frames + " --overlay --screenshot " + Quote(headless_png)).c_str()));
	unsigned rw = 0, rh = 0, hw = 0, hh = 0;
	std::vector<uint16_t> ra, headless;
	ASSERT_TRUE(ReadRgb565(ra_png, &rw, &rh, &ra));
	ASSERT_TRUE(ReadRgb565(headless_png, &hw, &hh, &headless));
	EXPECT_EQ(320u, rw);
	EXPECT_EQ(240u, rh);
	// Fatal, because the loop below indexes both images by the size of the first.
	ASSERT_EQ(hw, rw);
	ASSERT_EQ(hh, rh);
	// Counted, so that a mismatch prints one number instead of two lists of 76800 pixels.
	size_t differing = 0;
	for(size_t i = 0; i < ra.size(); ++i)
		differing += ra[i] != headless[i];
	EXPECT_EQ(0u, differing) << "pixels that differ";
}

// The snapshot's frames are 17 apart, more than the 16 after which a Spectrum swaps flashing
// colours, so the cursor is compared in different phases.
INSTANTIATE_TEST_SUITE_P(Files, RetroArchRun,
                         ::testing::Values(eRunCase{ "basic.sna", 100 }, eRunCase{ "basic.sna", 117 },
                                           eRunCase{ "marker.tap", 300 }, eRunCase{ "marker.tap", 600 }),
                         [](const ::testing::TestParamInfo<eRunCase>& i) {
	                         std::string name = i.param.name;
	                         // Test names take only letters, digits and underscores, so the
	                         // extension goes: "basic.sna" at 100 becomes basic_frame100.
	                         name = name.substr(0, name.find('.'));
	                         return name + "_frame" + std::to_string(i.param.frames);
                         });

}//namespace
