// Writes snapshot seeds for the fuzzers: make_seeds <dir>, creating
// <dir>/fuzz_sna_corpus and <dir>/fuzz_z80_corpus.
#include "fuzz/seed_corpus.h"
#include "machine/dazuzo.h"
#include "machine/state_file.h"
#include "tests/machine/snapshot_fixtures.h"

#include <string>
#include <sys/stat.h>

using namespace xSeedCorpus;
using namespace xSnapshotFixture;

// Builds machines and hand-made Z80 images and saves them as starting inputs for three fuzzers:
// SNA, Z80 and machine state. Results are gathered in ok without stopping, so a failed seed still
// lets the later ones be tried and only turns the exit status to 1. The base directory must
// already exist, since mkdir makes a single level.
int main(int argc, char** argv)
{
	if(argc != 2)
		return 2;
	const std::string base = argv[1];
	bool ok = true;
	const std::string sna_dir = base + "/fuzz_sna_corpus";
	mkdir(sna_dir.c_str(), 0755);
	for(bool is_48k : { true, false })
	{
		eDazuzo m;
		m.Mode48k(is_48k);
		m.Reset();
		const std::string path = sna_dir + (is_48k ? "/48k.sna" : "/128k.sna");
		ok &= m.SaveSnapshot(path.c_str());
	}
	{
		eDazuzo m;
		m.Memory512k(true);
		m.Devices().Out(0x7FFD, 0x45, 0);
		ok &= m.SaveSnapshot((sna_dir + "/512k.sna").c_str());
	}
	const std::string z80_dir = base + "/fuzz_z80_corpus";
	Bytes v1 = Z80Header(0x8000, 0x20);
	Bytes memory(3 * kBank, 0);
	// 0xED introduces a packed run in this format, so a lone one among zeros has to survive as
	// plain data.
	memory[100] = 0xED;
	Append(v1, Pack(memory.data(), memory.size()));
	ok &= WriteSeed(z80_dir, "v1.z80", v1);
	Bytes v2 = Z80Header(0, 0);
	Append(v2, Extension(23, 0x8000, 0, 0));
	const Bytes bank = BankImage(1);
	AppendBlock(v2, 8, bank.data(), false);
	AppendBlock(v2, 4, bank.data(), true);
	ok &= WriteSeed(z80_dir, "v2.z80", v2);
	Bytes v3 = Z80Header(0, 0);
	Append(v3, Extension(54, 0x8000, 4, 0x17));
	AppendBlock(v3, 3, bank.data(), false);
	AppendBlock(v3, 10, bank.data(), false);
	ok &= WriteSeed(z80_dir, "v3.z80", v3);
	// A machine state after a reset, bare and as a state file.
	{
		eDazuzo m;
		Bytes state(m.StateSize());
		ok &= m.SaveState(state.data(), state.size());
		const std::string state_dir = base + "/fuzz_state_corpus";
		ok &= WriteSeed(state_dir, "reset.state", state);
		xStateFile::eBytes contents, file;
		// The state fuzzer looks for a section tagged MACH; under another tag the file would
		// unpack but its state would never reach LoadState.
		xStateFile::AddSection(contents, xStateFile::Tag("MACH"), 1, state.data(), state.size());
		ok &= xStateFile::Pack(contents, file);
		ok &= WriteSeed(state_dir, "reset.vst", file);
	}
	return ok ? 0 : 1;
}
