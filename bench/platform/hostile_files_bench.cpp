// How long each kind of hostile file takes to be refused or read, through
// the paths the programs use: the settings file at start-up, a zip picked
// in the browser, a tape of tiny blocks, a FIFO given as a file. Each must
// end in well under two seconds, in a release build and under the
// sanitizers alike.
#include "options/option.h"
#include "platform/dazuzo_handler.h"
#include "platform/file_type.h"
#include "tape/tape_image.h"
#include "tests/platform/test_files.h"
#include "tests/platform/zip_builder.h"
#include "tests/tape/fixtures.h"

#include <benchmark/benchmark.h>

#include <string>
#include <sys/stat.h>

namespace
{

using namespace xPlatform;

class eSession
{
public:
	eSession()
	{
		eDazuzoHandler::eSession s;
		s.settings_file = false;
		s.hand_over = false;
		s.desktop = nullptr;
		DazuzoHandler()->Session(s);
		DazuzoHandler()->OnInit();
	}
	~eSession() { DazuzoHandler()->OnDone(); }
};

std::string Repeat(const std::string& s, int times)
{
	std::string out;
	out.reserve(s.size() * size_t(times));
	for(int i = 0; i < times; ++i)
		out += s;
	return out;
}

std::string Attributes(int count)
{
	std::string s = "<Vantor";
	for(int i = 0; i < count; ++i)
		s += " a" + std::to_string(i) + "=''";
	return s + "><Options/></Vantor>";
}

// The settings file as the programs read it at start-up.
void LoadSettings(benchmark::State& state, const std::string& text)
{
	xTestFiles::eTempDir dir;
	xTestFiles::WriteFile(dir / "vantor.xml", text);
	xOptions::ProfileDir((dir.Path() + "/").c_str());
	for(auto _ : state)
		benchmark::DoNotOptimize(xOptions::LoadOptions());
	xOptions::ProfileDir("");
	state.counters["bytes"] = double(text.size());
}

// 100,000 nested elements in 300 KB: refused by size.
void BM_SettingsDeepNesting(benchmark::State& state)
{
	LoadSettings(state, "<Vantor><Options>" + Repeat("<a>", 100000));
}
BENCHMARK(BM_SettingsDeepNesting)->Unit(benchmark::kMillisecond);

// 100,000 attributes on the root: refused by size.
void BM_SettingsManyAttributes(benchmark::State& state)
{
	LoadSettings(state, Attributes(100000));
}
BENCHMARK(BM_SettingsManyAttributes)->Unit(benchmark::kMillisecond);

// The worst that is still parsed: 1,000 unclosed elements, and 4,000
// attributes, just inside the bounds.
void BM_SettingsNestingAtTheBound(benchmark::State& state)
{
	LoadSettings(state, "<Vantor><Options>" + Repeat("<a>", 1000));
}
BENCHMARK(BM_SettingsNestingAtTheBound)->Unit(benchmark::kMillisecond);

void BM_SettingsAttributesAtTheBound(benchmark::State& state)
{
	LoadSettings(state, Attributes(4000));
}
BENCHMARK(BM_SettingsAttributesAtTheBound)->Unit(benchmark::kMillisecond);

// A central directory listing one 16 MB tape entry 65,535 times.
void BM_ZipRepeatedRecords(benchmark::State& state)
{
	eSession session;
	xTestFiles::eTempDir dir;
	const std::string once = dir / "once.zip";
	xTestFiles::WriteZip(once, { { "big.tap", std::vector<unsigned char>(MAX_FILE_SIZE, 0) } }, Z_BEST_SPEED);
	std::vector<unsigned char> bytes;
	xTestFiles::ReadFile(once, &bytes);
	const std::string path = dir / "repeated.zip";
	xTestFiles::WriteFile(path, xTestFiles::RepeatFirstRecord(bytes, 65535));
	for(auto _ : state)
		benchmark::DoNotOptimize(Handler()->OnOpenFile(path.c_str()));
}
BENCHMARK(BM_ZipRepeatedRecords)->Unit(benchmark::kMillisecond)->Iterations(3);

// 300 KB of three-byte TAP blocks: 100,000 blocks, the stream's limit reached.
void BM_TapTinyBlocks(benchmark::State& state)
{
	xTapeFixture::Bytes tap;
	for(int i = 0; i < 100000; ++i)
		xTapeFixture::Put(tap, xTapeFixture::TapBlock(xTapeFixture::Bytes{ 0x04 }));
	for(auto _ : state)
	{
		eTapeImage image;
		benchmark::DoNotOptimize(ParseTap(image, tap.data(), tap.size()));
	}
}
BENCHMARK(BM_TapTinyBlocks)->Unit(benchmark::kMillisecond)->Iterations(3);

// A FIFO named as a tape and as an archive: refused without blocking.
void BM_FifoAsTapeAndZip(benchmark::State& state)
{
	eSession session;
	xTestFiles::eTempDir dir;
	mkfifo((dir / "pipe.tap").c_str(), 0644);
	mkfifo((dir / "pipe.zip").c_str(), 0644);
	for(auto _ : state)
	{
		benchmark::DoNotOptimize(Handler()->OnOpenFile((dir / "pipe.tap").c_str()));
		benchmark::DoNotOptimize(Handler()->OnOpenFile((dir / "pipe.zip").c_str()));
	}
}
BENCHMARK(BM_FifoAsTapeAndZip)->Unit(benchmark::kMicrosecond);

}//namespace
