// Writes small well-formed tape images as the fuzzers' seed corpora:
// make_seeds <dir>, creating <dir>/fuzz_tap_corpus, fuzz_csw_corpus and fuzz_tzx_corpus.
#include "fuzz/seed_corpus.h"
#include "tests/tape/fixtures.h"

#include <string>

using namespace xSeedCorpus;
using namespace xTapeFixture;

// Assembles small tape images in memory and saves them as seeds for the TAP, CSW and TZX fuzzers.
// One header block and one data block are made first and shared between the TAP and TZX images. A
// failed write does not stop the rest; it only makes the exit status 1.
int main(int argc, char** argv)
{
	if(argc != 2)
		return 2;
	const std::string base = argv[1];
	const Bytes header = RomBlock(0, HeaderPayload(3, "screen", 6912, 16384, 32768));
	const Bytes data = RomBlock(0xFF, Bytes{ 1, 2, 3, 0xED, 0xFF });
	Bytes tap = TapBlock(header);
	Put(tap, TapBlock(data));
	Bytes pokes{ 3, 'a', 'b', 'c', 1, 2, 'x', 'y', 1, 0x13, 0x00, 0x80, 5, 0 };
	// The word 7, 0 counts the bytes after it: 1, 0x10, 0x00, 3 and the three letters.
	Bytes select{ 0x28, 7, 0, 1, 0x10, 0x00, 3, 'o', 'n', 'e' };
	bool ok = true;
	const std::string tap_dir = base + "/fuzz_tap_corpus";
	ok &= WriteSeed(tap_dir, "two-blocks.tap", tap);
	ok &= WriteSeed(tap_dir, "header.tap", TapBlock(header));
	// Many tiny blocks: the shape that grew the tables one step at a time.
	// Two hundred are enough for the shape; each makes 3,239 pulses, and
	// thousands would slow every input the fuzzer derives from it.
	Bytes tiny;
	for(int i = 0; i < 200; ++i)
		Put(tiny, TapBlock(Bytes{ 0x04 }));
	ok &= WriteSeed(tap_dir, "tiny-blocks.tap", tiny);
	const std::string csw_dir = base + "/fuzz_csw_corpus";
	// A zero byte means that the pulse length follows as four bytes, low byte first: 0x10, 0x27,
	// 0, 0 is 10000 samples. The pulses are thus 10, 20, 10000 and 5.
	ok &= WriteSeed(csw_dir, "low.csw", Csw(44100, 0, Bytes{ 10, 20, 0, 0x10, 0x27, 0, 0, 5 }));
	ok &= WriteSeed(csw_dir, "high.csw", Csw(35000, 1, Bytes{ 1, 2, 3 }));
	ok &= WriteSeed(csw_dir, "v2-rle.csw", Csw2(70000, 1, Bytes{ 4, 5, 0, 0x10, 0x27, 0, 0, 6 }));
	ok &= WriteSeed(csw_dir, "v2-zrle.csw", Csw2(44100, 0, Bytes{ 10, 20, 0, 0x10, 0x27, 0, 0, 5, 30 }, 2, Bytes{ 1, 2 }));
	const std::string tzx_dir = base + "/fuzz_tzx_corpus";
	Bytes tzx_tiny = TzxFile({});
	for(int i = 0; i < 200; ++i)
		Put(tzx_tiny, TzxStandard(0, Bytes{ 0xFF, 0xFF }));
	ok &= WriteSeed(tzx_dir, "tiny-blocks.tzx", tzx_tiny);
	ok &= WriteSeed(tzx_dir, "data.tzx", TzxFile({ TzxStandard(1000, header), TzxTurbo(2000, 600, 700, 800, 1600, 100, 5, 20, data) }));
	ok &= WriteSeed(tzx_dir, "pulses.tzx", TzxFile({ TzxNamed(0x21, "group"), TzxTone(900, 7), TzxPulses({ 100, 200 }),
		TzxPureData(500, 1000, 3, 7, Bytes{ 0x0F, 0xE0 }), Bytes{ 0x22 }, TzxDirect(79, 2, 6, Bytes{ 0xF0, 0xCC }) }));
	// The tone sits between loop start 0x24 and loop end 0x25, for three passes. A jump counts
	// from its own block, so 2 steps over the call 0x26 to 0x27.
	ok &= WriteSeed(tzx_dir, "flow.tzx", TzxFile({ TzxWord(0x24, 3), TzxTone(1234, 5), Bytes{ 0x25 }, TzxPause(0),
		TzxWord(0x23, 2), Bytes{ 0x26, 1, 0, 2, 0 }, Bytes{ 0x27 }, select, Bytes{ 0x2A, 0, 0, 0, 0 } }));
	// Three data symbols need two bits each, so the six symbols take 12 bits and fill two bytes.
	const eTzxGeneralized generalized{ 100, 2, { { 0, { 2168 } }, { 1, { 667, 735 } }, { 3, { 500 } } },
		{ { 0, 20 }, { 1, 1 }, { 2, 1 } }, 2, { { 0, { 855, 855 } }, { 2, { 1710, 1710 } }, { 3, { 300 } } }, 6,
		{ 0x1B, 0x20 } };
	// The second generalized block has no pilot, and its two symbols need one bit each: 16 symbols
	// in two bytes.
	ok &= WriteSeed(tzx_dir, "generalized.tzx", TzxFile({ Bytes{ 0x2B, 1, 0, 0, 0, 1 }, TzxGeneralized(generalized),
		TzxGeneralized({ 0, 0, {}, {}, 1, { { 0, { 10 } }, { 1, { 20 } } }, 16, { 0x5A, 0xA5 } }) }));
	// The custom block's name is padded with spaces to the 16 characters the format fixes.
	ok &= WriteSeed(tzx_dir, "texts.tzx", TzxFile({ TzxNamed(0x30, "text"), TzxMessage("one\rtwo"),
		TzxArchive({ { 0, "title" }, { 255, "comment" } }), Bytes{ 0x33, 1, 0, 1, 0 },
		Bytes{ 0x34, 0, 0, 0, 0, 0, 0, 0, 0 }, TzxCustom("POKEs           ", pokes), Bytes{ 0x40, 0, 1, 0, 0, 9 } }));
	return ok ? 0 : 1;
}
