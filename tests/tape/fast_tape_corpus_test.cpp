// Fast tape keeps emulated time: every tape of the corpus, loaded by the
// ROM's loader and by the loaders the tests build, leaves the machine in the
// same state frame by frame with the hook as without it.
#include "tests/tape/loader_run.h"
#include "tests/tape/machine_state.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace xTapeFixture;

const std::string kSamples = std::string(VANTOR_SOURCE_DIR) + "/../shared/peers/tape-samples/";

// The state of the deck too: where it plays and whether it still does.
std::string Difference(const eDazuzo& x, const eDazuzo& y)
{
	const std::string d = StateDifference(x, y);
	if(!d.empty())
		return d;
	const eTape* a = x.Get<eTape>();
	const eTape* b = y.Get<eTape>();
	if(a->PlayPosition() != b->PlayPosition() || a->IsStarted() != b->IsStarted() ||
		a->CurrentBlock() != b->CurrentBlock())
		return "tape position";
	return std::string();
}

// Runs both machines frame by frame until the tape has stopped in both and
// then `after` frames more; returns the first difference.
std::string RunTwins(eDazuzo& normal, eDazuzo& fast, int limit, int after, int* frames = nullptr)
{
	int stopped = 0;
	for(int f = 0; f < limit; ++f)
	{
		normal.Update();
		fast.Update();
		const std::string d = Difference(normal, fast);
		if(!d.empty())
			return "frame " + std::to_string(f) + ": " + d;
		if(frames)
			*frames = f + 1;
		if(!normal.Get<eTape>()->IsStarted() && ++stopped > after)
			break;
	}
	return std::string();
}

std::string Extension(const std::string& name)
{
	const size_t dot = name.rfind('.');
	return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

TEST(FastTapeCorpus, TheRomLoaderKeepsTimeOnEveryTape)
{
	struct eTapeFile { std::string name, type; Bytes image; };
	std::vector<eTapeFile> tapes;
	tapes.push_back({ "two-part tap", "tap", TwoPartTap() });
	tapes.push_back({ "turbo tzx", "tzx", TurboTape(Payload(150, 3)) });
	tapes.push_back({ "standard tzx", "tzx", TzxFile({ TzxStandard(500, RomBlock(0x00, HeaderPayload(3, "x", 90, 0, 0))),
		TzxStandard(300, RomBlock(0xFF, Payload(90, 5))) }) });
	int peers = 0;
	if(DIR* dir = opendir(kSamples.c_str()))
	{
		std::vector<std::string> names;
		while(dirent* e = readdir(dir))
			names.push_back(e->d_name);
		closedir(dir);
		std::sort(names.begin(), names.end());
		for(const std::string& name : names)
		{
			const std::string type = Extension(name);
			if(type != "tap" && type != "tzx" && type != "csw")
				continue;
			Bytes image = xTestFiles::ReadBytes(kSamples + name);
			eDazuzo probe;
			// A file this deck refuses is the reader tests' business.
			if(!probe.Get<eTape>()->OpenImage(type.c_str(), image.data(), image.size()))
				continue;
			tapes.push_back({ name, type, image });
			++peers;
		}
	}
	for(const eTapeFile& t : tapes)
	{
		eDazuzo normal, fast;
		ASSERT_TRUE(StartRomLoop(normal, t.type.c_str(), t.image, false)) << t.name;
		ASSERT_TRUE(StartRomLoop(fast, t.type.c_str(), t.image, true)) << t.name;
		int frames = 0;
		EXPECT_EQ("", RunTwins(normal, fast, 1500, 60, &frames)) << t.name;
		EXPECT_FALSE(normal.Get<eTape>()->IsStarted()) << t.name << ": the tape ran past the frame limit";
		// The calls of LD-BYTES so far: the loader did run through the tape.
		EXPECT_EQ(normal.Memory()->Read(0x8101), fast.Memory()->Read(0x8101)) << t.name;
	}
	if(!peers)
		std::printf("the peer tape samples are missing: only the generated tapes were run\n");
}

TEST(FastTapeCorpus, TheTestLoadersKeepTime)
{
	Bytes rom_timed, turbo;
	if(!ReadLoader(rom_timed) || !ReadTurboLoader(turbo))
		GTEST_SKIP() << "the loaders were not assembled (pasmo missing)";
	const Bytes data = Payload(400, 9);
	Bytes tap = TapBlock(RomBlock(0xFF, data));
	struct { const char* what; const Bytes& program; const char* type; Bytes image; } cases[] = {
		{ "rom timings", rom_timed, "tap", tap },
		{ "turbo", turbo, "tzx", TurboTape(data) },
	};
	for(const auto& c : cases)
	{
		eLoaderRun normal(c.program, data, c.type, c.image, false);
		eLoaderRun fast(c.program, data, c.type, c.image, true);
		EXPECT_EQ("", RunTwins(normal.m, fast.m, LOADER_FRAME_LIMIT, 5)) << c.what;
		EXPECT_EQ(1, normal.Result()) << c.what;
		EXPECT_EQ(data, normal.Loaded()) << c.what;
		EXPECT_EQ(data, fast.Loaded()) << c.what;
	}
}

// A moderate turbo, about 1.4 times the ROM's speed, through the same
// loops: it loads whole both ways, and the fast load keeps time with the
// normal one frame by frame.
TEST(FastTapeCorpus, TheModerateTurboLoaderKeepsTime)
{
	Bytes program;
	if(!ReadMidTurboLoader(program))
		GTEST_SKIP() << "the loader was not assembled (pasmo missing)";
	const Bytes data = Payload(400, 5);
	const Bytes image = MidTurboTape(data);
	eLoaderRun normal(program, data, "tzx", image, false);
	eLoaderRun fast(program, data, "tzx", image, true);
	EXPECT_EQ("", RunTwins(normal.m, fast.m, LOADER_FRAME_LIMIT, 5));
	EXPECT_EQ(1, normal.Result());
	EXPECT_EQ(data, normal.Loaded());
	EXPECT_EQ(data, fast.Loaded());
}

}//namespace
