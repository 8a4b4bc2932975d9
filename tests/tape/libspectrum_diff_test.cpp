// Our tape and snapshot readers against another implementation of the formats: the edges of every
// data block and the registers and RAM of every snapshot must agree.
//
// Where our rules differ on purpose, the comparison leaves the difference out:
//  - ROM block pilots: ours are 8064 pulses for flag bytes 0-3 and 3220 otherwise; the other reader
//    plays 8063 or 3223 by bit 7 of the flag. The pilot run is compared by pulse length, with each
//    side's count checked against its own rule.
//  - Pause and stop blocks, and the pause of 0 ms: ours play a pulse of the pause (or 1 ms and a
//    stop marker); the other reader turns them into level changes without a pulse of their own.
//  - The closing pulse after the last TZX or CSW edge and CSW's one-T-state polarity pulse exist
//    only on our side.
//  - Jumps and calls are not followed by our deck; a loop body is compared once.
//  - Direct recordings end each of our pulses one sample after its level change: only the total
//    length is compared.
//  - Generalized data: the other reader marks an edge "none", "low" or "high"; ours leaves it out
//    and lengthens the pulse before. The comparison follows the level through the tape and joins
//    the other reader's pulses where the level does not change (a first pulse without an edge is
//    kept inside its block in the fixtures, so the joined pulse belongs to that block on both sides).
//    Blocks with no data symbols are left out of the fixtures: the other reader crashes on them.
#include "core/memory.h"
#include "core/ula.h"
#include "machine/dazuzo.h"
#include "tape/tape_image.h"
#include "tests/machine/snapshot_fixtures.h"
#include "tests/platform/test_files.h"
#include "tests/tape/fixtures.h"
#include "z80/z80.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#ifdef VANTOR_LIBSPECTRUM
#include <libspectrum.h>
#endif

namespace {

using xTapeFixture::Bytes;

const std::string kSamples = std::string(VANTOR_SOURCE_DIR) + "/../shared/peers/tape-samples/";

struct eTapeFile
{
	std::string name;
	std::string type;
	Bytes data;
};

std::vector<eTapeFile> TapeFiles()
{
	using namespace xTapeFixture;
	std::vector<eTapeFile> files;
	Bytes tap;
	Put(tap, TapBlock(RomBlock(0, HeaderPayload(3, "screen", 6912, 16384, 32768))));
	Put(tap, TapBlock(RomBlock(0xFF, Bytes{ 0x00, 0xFF, 0x55, 0xAA, 0x81 })));
	Put(tap, TapBlock(RomBlock(0x02, Bytes{ 0x42 })));
	files.push_back({ "fixture.tap", "tap", tap });
	files.push_back({ "fixture.tzx", "tzx", TzxFile({
		TzxStandard(500, RomBlock(0, HeaderPayload(0, "prog", 10, 10, 10))),
		TzxStandard(0, RomBlock(0xFF, Bytes{ 1, 2, 3 })),
		TzxTurbo(2000, 600, 700, 800, 1600, 1500, 5, 20, Bytes{ 0xFF, 0x12, 0xF8 }),
		TzxTone(900, 77),
		TzxPulses({ 100, 200, 300, 400 }),
		TzxPureData(500, 1000, 3, 7, Bytes{ 0x0F, 0xE0 }),
		TzxWord(0x24, 3),
		TzxTone(1234, 5),
		Bytes{ 0x25 },
		TzxPause(100),
		TzxDirect(79, 0, 6, Bytes{ 0xF0, 0x0F, 0xCC }),
		TzxStandard(1000, RomBlock(0xFF, Bytes(300, 0x6D))),
	}) });
	// Generalized data: every polarity inside pilot and data symbols, alphabets of 2, 3 and 4
	// symbols, and the standard header of the format's own example.
	{
		const eTzxGeneralized mixed{ 0, 2,
			{ { 0, { 100 } }, { 1, { 200, 300 } }, { 2, { 150, 250 } }, { 3, { 120, 130 } } },
			{ { 0, 3 }, { 1, 1 }, { 0, 1 }, { 2, 1 }, { 0, 2 }, { 3, 1 }, { 2, 1 }, { 3, 1 }, { 1, 2 } },
			2, { { 0, { 855, 855 } }, { 0, { 1710, 1710 } } }, 16, { 0xA5, 0x3C } };
		const eTzxGeneralized three{ 0, 0, {}, {}, 3,
			{ { 0, { 400, 500, 600 } }, { 2, { 700 } }, { 3, { 800, 900 } } }, 7, { 0x19, 0x24 } };
		const eTzxGeneralized four{ 0, 1, { { 0, { 2000 } } }, { { 0, 5 } }, 2,
			{ { 0, { 300, 300 } }, { 1, { 310 } }, { 2, { 320, 330 } }, { 3, { 340 } } }, 8, { 0x1B, 0xE4 } };
		const Bytes header = RomBlock(0, HeaderPayload(3, "JPSP", 0x1B00, 0x4000, 0x8000));
		const eTzxGeneralized rom{ 1000, 2, { { 0, { 2168 } }, { 0, { 667, 735 } } }, { { 0, 8063 }, { 1, 1 } },
			2, { { 0, { 855, 855 } }, { 0, { 1710, 1710 } } }, dword(8 * header.size()), header };
		files.push_back({ "fixture-generalized.tzx", "tzx", TzxFile({ TzxPulses({ 11, 12 }), TzxGeneralized(mixed),
			TzxGeneralized(three), TzxPulses({ 13 }), TzxGeneralized(four), TzxGeneralized(rom) }) });
	}
	// 35000 Hz: exactly 100 T-states a sample on both sides.
	files.push_back({ "fixture-low.csw", "csw", Csw(35000, 0, Bytes{ 5, 9, 200, 0, 0x10, 0x27, 0, 0, 3, 3 }) });
	files.push_back({ "fixture-high.csw", "csw", Csw(35000, 1, Bytes{ 7, 7, 7, 1, 250 }) });
	// Version 2: a 32-bit rate, plain and deflated runs. The header extension only with deflated
	// runs: with plain ones the other reader counts the runs from the end of the fixed header and
	// reads as many bytes past the end of the file as the extension holds.
	const Bytes runs2{ 5, 9, 200, 0, 0x10, 0x27, 0, 0, 3, 3, 0, 0x40, 0x1F, 0, 0, 17 };
	files.push_back({ "fixture-v2-rle.csw", "csw", Csw2(70000, 0, runs2) });
	files.push_back({ "fixture-v2-zrle.csw", "csw", Csw2(35000, 1, runs2, 2, Bytes{ 1, 2, 3 }) });
	for(const char* name : { "standard-tap.tap", "complete-tzx.tzx", "jump.tzx", "loop.tzx", "loop2.tzx",
		"loopend.tzx", "raw-data-block.tzx", "empty-drb.tzx", "trailing-pause-block.tzx", "turbo-zeropilot.tzx",
		"empty.csw" })
	{
		Bytes data = xTestFiles::ReadBytes(kSamples + name);
		if(!data.empty())
			files.push_back({ name, std::string(name).substr(strlen(name) - 3), data });
	}
	return files;
}

#ifdef VANTOR_LIBSPECTRUM

struct eLibrary
{
	eLibrary() { libspectrum_init(); }
};

void InitLibrary()
{
	static eLibrary library;
	(void)library;
}

bool ParseOurs(eTapeImage& image, const eTapeFile& f)
{
	if(f.type == "tap")
		return ParseTap(image, f.data.data(), f.data.size());
	if(f.type == "csw")
		return ParseCsw(image, f.data.data(), f.data.size());
	return ParseTzx(image, f.data.data(), f.data.size());
}

// Blocks compared per file. The complete sample's archive block states 18
// bytes where its strings need 19; by the block length our parse ends there,
// so its last three blocks are not on our tape.
int ComparedBlocks(const std::string& name)
{
	return name == "complete-tzx.tzx" ? 17 : 1 << 30;
}

// The edges one block of the other reader plays, zero-length no-edges left out. With levels
// (generalized data), a pulse that starts without a change of level joins the one before; high
// follows the line through the blocks, which starts low.
std::vector<dword> BlockEdges(libspectrum_tape* tape, int n, bool levels, bool& high)
{
	std::vector<dword> edges;
	if(libspectrum_tape_nth_block(tape, n))
		return edges;
	for(int guard = 0; guard < 16 * 1024 * 1024; ++guard)
	{
		libspectrum_dword tstates = 0;
		int flags = 0;
		if(libspectrum_tape_get_next_edge(&tstates, &flags, tape))
			break;
		const bool low = flags & LIBSPECTRUM_TAPE_FLAGS_LEVEL_LOW;
		const bool set_high = flags & LIBSPECTRUM_TAPE_FLAGS_LEVEL_HIGH;
		bool edge = !(flags & LIBSPECTRUM_TAPE_FLAGS_NO_EDGE);
		if(levels && (low || set_high))
			edge = high != set_high;
		if(edge)
			edges.push_back(tstates);
		else if(levels && !edges.empty())
			edges.back() += tstates;
		high = low || set_high ? set_high : edge ? !high : high;
		if(flags & (LIBSPECTRUM_TAPE_FLAGS_BLOCK | LIBSPECTRUM_TAPE_FLAGS_TAPE))
			break;
	}
	return edges;
}

// Finds edges in our stream at or after from; returns the position after them or -1.
long long Find(const eTapeImage& image, dword from, const std::vector<dword>& edges)
{
	if(edges.empty())
		return from;
	for(dword p = from; p + edges.size() <= image.Size(); ++p)
	{
		size_t k = 0;
		while(k < edges.size() && image.Pulse(dword(p + k)) == edges[k])
			++k;
		if(k == edges.size())
			return p + k;
	}
	return -1;
}

TEST(LibspectrumTapes, DataBlockPulsesAgree)
{
	InitLibrary();
	for(const eTapeFile& f : TapeFiles())
	{
		libspectrum_tape* tape = libspectrum_tape_alloc();
		if(libspectrum_tape_read(tape, f.data.data(), f.data.size(), LIBSPECTRUM_ID_UNKNOWN, f.name.c_str()))
		{
			// The other reader refuses it: nothing to compare.
			libspectrum_tape_free(tape);
			continue;
		}
		eTapeImage image;
		ParseOurs(image, f);
		int count = 0;
		libspectrum_tape_iterator it;
		for(libspectrum_tape_block* b = libspectrum_tape_iterator_init(&it, tape); b; b = libspectrum_tape_iterator_next(&it))
			++count;
		dword cursor = 0;
		// Our CSW starting low begins with the one-T-state polarity pulse.
		if(f.type == "csw" && image.Size() && image.Pulse(0) == 1)
			cursor = 1;
		int compared = 0;
		int direct = 0;
		bool high = false;
		for(int n = 0; n < count && n < ComparedBlocks(f.name); ++n)
		{
			libspectrum_tape_block* b = libspectrum_tape_nth_block(tape, n) ? nullptr : libspectrum_tape_current_block(tape);
			if(!b)
				break;
			const libspectrum_tape_type type = libspectrum_tape_block_type(b);
			const bool rom = type == LIBSPECTRUM_TAPE_BLOCK_ROM;
			const bool raw = type == LIBSPECTRUM_TAPE_BLOCK_RAW_DATA;
			const bool generalized = type == LIBSPECTRUM_TAPE_BLOCK_GENERALISED_DATA;
			if(!rom && type != LIBSPECTRUM_TAPE_BLOCK_TURBO && type != LIBSPECTRUM_TAPE_BLOCK_PURE_TONE &&
				type != LIBSPECTRUM_TAPE_BLOCK_PULSES && type != LIBSPECTRUM_TAPE_BLOCK_PURE_DATA &&
				type != LIBSPECTRUM_TAPE_BLOCK_RLE_PULSE && !raw && !generalized)
				continue;
			std::vector<dword> edges = BlockEdges(tape, n, generalized, high);
			if(raw)
			{
				// Our k-th direct recording entry holds the same samples: compare the total time.
				dword theirs = 0, ours = 0;
				for(dword e : edges)
					theirs += e;
				dword entry = 0;
				int seen = -1;
				for(; entry < image.BlockCount(); ++entry)
					if(!strcmp(image.Block(entry).text, "direct recording") && ++seen == direct)
						break;
				ASSERT_LT(entry, image.BlockCount()) << f.name << " direct recording " << direct;
				const dword end = entry + 1 < image.BlockCount() ? image.Block(entry + 1).start : image.Size();
				for(dword i = image.Block(entry).start; i < end; ++i)
					ours += image.Pulse(i);
				if(entry + 1 == image.BlockCount() && end > image.Block(entry).start && image.Pulse(end - 1) == 350000)
					ours -= 350000;
				EXPECT_EQ(theirs, ours) << f.name << " direct recording " << direct;
				++direct;
				cursor = end;
				++compared;
				continue;
			}
			if(rom)
			{
				// Each side's pilot count by its own rule; the pulses themselves must agree.
				const libspectrum_byte* data = libspectrum_tape_block_data(b);
				const size_t length = libspectrum_tape_block_data_length(b);
				const dword theirs = length && !(data[0] & 0x80) ? 8063 : 3223;
				const dword ours = length && data[0] <= 3 ? 8064 : 3220;
				size_t pilots = 0;
				while(pilots < edges.size() && edges[pilots] == 2168)
					++pilots;
				ASSERT_EQ(theirs, pilots) << f.name << " block " << n;
				edges.erase(edges.begin(), edges.begin() + pilots);
				edges.insert(edges.begin(), ours, 2168);
			}
			const long long end = Find(image, cursor, edges);
			ASSERT_GE(end, 0) << f.name << ": block " << n << " (type " << std::hex << type << std::dec << ", "
				<< edges.size() << " edges) not found after pulse " << cursor;
			cursor = dword(end);
			++compared;
		}
		libspectrum_tape_free(tape);
		if(f.name.find("fixture") == 0)
		{
			EXPECT_GT(compared, 0) << f.name;
		}
	}
}

TEST(LibspectrumSnapshots, RegistersAndRamAgree)
{
	using namespace xSnapshotFixture;
	InitLibrary();
	std::vector<std::pair<std::string, Bytes>> files;
	// Version 1, compressed, and version 3 in both layouts.
	{
		Bytes memory(3 * kBank);
		for(int i = 0; i < 3 * kBank; ++i)
			memory[i] = (i & 0x300) ? Pattern(i >> 14, i) : byte(i >> 12);
		Bytes f = Z80Header(0x8123, byte(0x01 | (3 << 1) | 0x20));
		Append(f, Pack(memory.data(), memory.size()));
		Append(f, { 0x00, 0xED, 0xED, 0x00 });
		files.push_back({ "v1.z80", f });
		Bytes v3 = Z80Header(0, 0x04);
		Append(v3, Extension(54, 0x6000, 0, 0));
		for(int page : { 8, 4, 5 })
		{
			const Bytes b = BankImage(page);
			AppendBlock(v3, page, b.data(), page == 4);
		}
		files.push_back({ "v3-48k.z80", v3 });
		Bytes v3k = Z80Header(0, 0x06);
		Append(v3k, Extension(54, 0x7000, 4, 0x13));
		for(int n = 0; n < 8; ++n)
		{
			const Bytes b = BankImage(n);
			AppendBlock(v3k, 3 + n, b.data(), n == 2);
		}
		files.push_back({ "v3-128k.z80", v3k });
	}
	// SNA files from our own saver, 48K and 128K.
	for(bool is_48k : { true, false })
	{
		eDazuzo m;
		m.Mode48k(is_48k);
		m.Reset();
		for(int n = 0; n < 8; ++n)
			for(int i = 0; i < kBank; ++i)
				m.Memory()->Get(eMemory::P_RAM0 + n)[i] = Pattern(n, i);
		eZ80& c = *m.CPU();
		c.af = 0x1122; c.bc = 0x3344; c.de = 0x5566; c.hl = 0x7788; c.ix = 0x99AA; c.iy = 0xBBCC;
		c.alt_af = 0x0102; c.alt_bc = 0x0304; c.alt_de = 0x0506; c.alt_hl = 0x0708;
		c.sp = 0x9000; c.pc = 0x8765; c.i = 0x3F; c.r_low = 0x12; c.r_hi = 0x80; c.iff1 = c.iff2 = 1; c.im = 1;
		m.Devices().Out(0x00FE, 4, 0);
		if(!is_48k)
			m.Devices().Out(0x7FFD, 0x0E, 0);
		const std::string path = std::string(VANTOR_BINARY_DIR) + "/libspectrum_diff_" + (is_48k ? "48" : "128") + ".sna";
		ASSERT_TRUE(m.SaveSnapshot(path.c_str()));
		files.push_back({ is_48k ? "saved-48k.sna" : "saved-128k.sna", xTestFiles::ReadBytes(path) });
		remove(path.c_str());
	}
	for(const char* name : { "empty.z80", "plus3.z80" })
	{
		Bytes data = xTestFiles::ReadBytes(kSamples + name);
		if(!data.empty())
			files.push_back({ name, data });
	}
	for(const auto& file : files)
	{
		const std::string& name = file.first;
		const Bytes& data = file.second;
		libspectrum_snap* snap = libspectrum_snap_alloc();
		ASSERT_EQ(LIBSPECTRUM_ERROR_NONE, libspectrum_snap_read(snap, data.data(), data.size(),
			LIBSPECTRUM_ID_UNKNOWN, name.c_str())) << name;
		eDazuzo m;
		const std::string type = name.substr(name.size() - 3);
		ASSERT_TRUE(m.LoadSnapshot(type.c_str(), data.data(), data.size())) << name;
		const eZ80& c = *m.CPU();
		EXPECT_EQ(libspectrum_snap_a(snap), c.a) << name;
		EXPECT_EQ(libspectrum_snap_f(snap), c.f) << name;
		EXPECT_EQ(libspectrum_snap_bc(snap), c.bc) << name;
		EXPECT_EQ(libspectrum_snap_de(snap), c.de) << name;
		EXPECT_EQ(libspectrum_snap_hl(snap), c.hl) << name;
		EXPECT_EQ(libspectrum_snap_a_(snap), c.alt_af >> 8) << name;
		EXPECT_EQ(libspectrum_snap_f_(snap), c.alt_af & 0xFF) << name;
		EXPECT_EQ(libspectrum_snap_bc_(snap), c.alt_bc) << name;
		EXPECT_EQ(libspectrum_snap_de_(snap), c.alt_de) << name;
		EXPECT_EQ(libspectrum_snap_hl_(snap), c.alt_hl) << name;
		EXPECT_EQ(libspectrum_snap_ix(snap), c.ix) << name;
		EXPECT_EQ(libspectrum_snap_iy(snap), c.iy) << name;
		EXPECT_EQ(libspectrum_snap_sp(snap), c.sp) << name;
		EXPECT_EQ(libspectrum_snap_pc(snap), c.pc) << name;
		EXPECT_EQ(libspectrum_snap_i(snap), c.i) << name;
		EXPECT_EQ(libspectrum_snap_r(snap), (c.r_hi & 0x80) | (c.r_low & 0x7F)) << name;
		EXPECT_EQ(libspectrum_snap_iff1(snap) != 0, c.iff1 != 0) << name;
		EXPECT_EQ(libspectrum_snap_iff2(snap) != 0, c.iff2 != 0) << name;
		EXPECT_EQ(libspectrum_snap_im(snap), c.im) << name;
		EXPECT_EQ(libspectrum_snap_out_ula(snap) & 7, m.Get<eUla>()->Border()) << name;
		const libspectrum_machine machine = libspectrum_snap_machine(snap);
		const bool is_48k = machine == LIBSPECTRUM_MACHINE_48 || machine == LIBSPECTRUM_MACHINE_16;
		for(int n = 0; n < 8; ++n)
		{
			if(is_48k && n != 0 && n != 2 && n != 5)
				continue;
			const libspectrum_byte* theirs = libspectrum_snap_pages(snap, n);
			if(!theirs)
				continue;
			EXPECT_EQ(0, memcmp(theirs, m.Memory()->Get(eMemory::P_RAM0 + n), kBank)) << name << " bank " << n;
		}
		if(!is_48k)
		{
			EXPECT_EQ(eMemory::P_RAM0 + (libspectrum_snap_out_128_memoryport(snap) & 7), m.Memory()->PageOf(3)) << name;
		}
		libspectrum_snap_free(snap);
	}
}

#else

TEST(LibspectrumTapes, DataBlockPulsesAgree)
{
	GTEST_SKIP() << "libspectrum is not installed";
}

TEST(LibspectrumSnapshots, RegistersAndRamAgree)
{
	GTEST_SKIP() << "libspectrum is not installed";
}

#endif

}//namespace
