// Every third-party single-instruction vector gives our registers, MEMPTR, interrupt state, T-states and memory.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/z80/flat_bus.h"

namespace
{

// The macro must expand to a string literal, since it is joined to the path at compile time. The
// closing slash is needed because LoadVectors appends the bare file names.
const char* const kVectorDir = VANTOR_SOURCE_DIR "/../shared/peers/z80-vectors/";

// Serves both as the state a vector starts from and as the state it must end in. In the first role
// tstates is the least time to run; in the second it is the exact time reached.
struct eCpuState
{
	word af, bc, de, hl, alt_af, alt_bc, alt_de, alt_hl, ix, iy, sp, pc, memptr;
	int i, r, iff1, iff2, im, halted, tstates;
};

// Consecutive bytes starting at addr.
struct eMemoryRun
{
	word addr;
	std::vector<byte> bytes;
};

// Both memory lists are overlays: memory goes on top of the fill pattern before the run, changed
// on top of that starting memory to form the expected result.
struct eVector
{
	std::string name;
	eCpuState in;
	std::vector<eMemoryRun> memory;
	eCpuState out;
	std::vector<eMemoryRun> changed;
};

bool ParseRegisters(const std::string& regs, const std::string& state, eCpuState& s)
{
	unsigned v[13];
	if(sscanf(regs.c_str(), "%x %x %x %x %x %x %x %x %x %x %x %x %x", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
			  &v[6], &v[7], &v[8], &v[9], &v[10], &v[11], &v[12]) != 13)
		return false;
	// The order of these pointers is the order of the columns in the line, so it can't be
	// rearranged on its own.
	word* w[13] = { &s.af, &s.bc, &s.de, &s.hl, &s.alt_af, &s.alt_bc, &s.alt_de, &s.alt_hl,
					&s.ix, &s.iy, &s.sp, &s.pc, &s.memptr };
	for(int k = 0; k < 13; ++k)
		*w[k] = word(v[k]);
	// %x needs unsigned targets, hence the detour before the int fields.
	unsigned i, r;
	if(sscanf(state.c_str(), "%x %x %d %d %d %d %d", &i, &r, &s.iff1, &s.iff2, &s.im, &s.halted, &s.tstates) != 7)
		return false;
	s.i = int(i);
	s.r = int(r);
	return true;
}

// "addr b1 b2 ... -1", all hex.
bool ParseMemoryRun(const std::string& line, eMemoryRun& run)
{
	std::istringstream in(line);
	std::string token;
	// A blank line has no address and is rejected.
	if(!(in >> token))
		return false;
	run.addr = word(strtoul(token.c_str(), nullptr, 16));
	while(in >> token)
	{
		// The terminator is tested before conversion, because strtoul would accept "-1" and store
		// it as the byte 0xFF.
		if(token == "-1")
			return true;
		run.bytes.push_back(byte(strtoul(token.c_str(), nullptr, 16)));
	}
	// Running out of tokens before the terminator means a cut-off line.
	return false;
}

// Decides by the second word alone. A register line can't be mistaken for an event, as its second
// word is hex and each event type has a letter outside A-F.
bool IsBusEvent(const std::string& line)
{
	std::istringstream in(line);
	std::string time, type;
	in >> time >> type;
	return type == "MR" || type == "MW" || type == "MC" || type == "PR" || type == "PW" || type == "PC";
}

// Reads all the starting states first, then walks the expected results in the same order. Any
// missing or malformed input gives false, and vectors may then hold a partial list.
bool LoadVectors(std::vector<eVector>& vectors)
{
	std::ifstream in(std::string(kVectorDir) + "tests.in");
	std::ifstream expected(std::string(kVectorDir) + "tests.expected");
	if(!in || !expected)
		return false;
	std::string line;
	while(std::getline(in, line))
	{
		if(line.empty())
			continue;
		eVector v;
		v.name = line;
		std::string regs, state;
		if(!std::getline(in, regs) || !std::getline(in, state) || !ParseRegisters(regs, state, v.in))
			return false;
		// After the two state lines come memory runs, up to a line holding only -1.
		while(std::getline(in, line) && line != "-1")
		{
			eMemoryRun run;
			if(!ParseMemoryRun(line, run))
				return false;
			v.memory.push_back(run);
		}
		vectors.push_back(v);
	}
	for(eVector& v : vectors)
	{
		// Skips the blank lines between records and stops with the name in line.
		do
		{
			if(!std::getline(expected, line))
				return false;
		} while(line.empty());
		// Records are paired by position, so a differing name means the two files are out of step.
		if(line != v.name)
			return false;
		// Drops the bus events; the first line that isn't one stays in line and is the register
		// line parsed below.
		do
		{
			if(!std::getline(expected, line))
				return false;
		} while(IsBusEvent(line));
		std::string state;
		if(!std::getline(expected, state) || !ParseRegisters(line, state, v.out))
			return false;
		// A blank line or the end of the file closes the list of changed memory.
		while(std::getline(expected, line) && !line.empty())
		{
			eMemoryRun run;
			if(!ParseMemoryRun(line, run))
				return false;
			v.changed.push_back(run);
		}
	}
	// An empty set counts as a failed load; otherwise the comparison test would pass without
	// having compared anything.
	return !vectors.empty();
}

// Comparisons that a vector can be excused from.
enum eField
{
	// Zero shares no bit with any mask, so a comparison tagged with it can't be excused.
	X_NONE = 0,
	X_MEMPTR = 1 << 0,
	X_FLAGS = 1 << 1,   // F and the flags of AF' (never swapped by these vectors)
	X_PC = 1 << 2,
	X_TSTATES = 1 << 3,
	X_R = 1 << 4,
	X_IM = 1 << 5,
};

// Ties one vector, by its exact name, to the eField bits it is excused from. A name should appear
// once, since the lookup stops at the first match.
struct eException
{
	const char* name;
	int fields;
	const char* reason;
};

// The rules of our processor that these vectors see differently.
const char* const kStoreAMemptr = "LD (BC),A and LD (DE),A keep MEMPTR's low byte";
const char* const kHaltIdles = "HALT idles to the frame end in one step, PC past the opcode";
const char* const kIndexedMemptr = "(IX+d) and (IY+d) outside DDCB/FDCB leave MEMPTR unchanged";
const char* const kImMirror = "ED 4E and ED 6E select IM 1";
const char* const kLddrMemptr = "LDDR leaves MEMPTR unchanged when it repeats";
const char* const kBlockIoFlags = "block I/O flags come from the decrement of B alone";

// One entry per vector, naming only the comparisons the rule changes.
const eException kExceptions[] = {
	{ "02", X_MEMPTR, kStoreAMemptr },
	{ "02_1", X_MEMPTR, kStoreAMemptr },
	{ "12", X_MEMPTR, kStoreAMemptr },
	{ "76", X_PC | X_R | X_TSTATES, kHaltIdles },
	{ "dd34", X_MEMPTR, kIndexedMemptr },
	{ "dd35", X_MEMPTR, kIndexedMemptr },
	{ "dd36", X_MEMPTR, kIndexedMemptr },
	{ "dd46", X_MEMPTR, kIndexedMemptr },
	{ "dd4e", X_MEMPTR, kIndexedMemptr },
	{ "dd56", X_MEMPTR, kIndexedMemptr },
	{ "dd5e", X_MEMPTR, kIndexedMemptr },
	{ "dd66", X_MEMPTR, kIndexedMemptr },
	{ "dd6e", X_MEMPTR, kIndexedMemptr },
	{ "dd70", X_MEMPTR, kIndexedMemptr },
	{ "dd71", X_MEMPTR, kIndexedMemptr },
	{ "dd72", X_MEMPTR, kIndexedMemptr },
	{ "dd73", X_MEMPTR, kIndexedMemptr },
	{ "dd74", X_MEMPTR, kIndexedMemptr },
	{ "dd75", X_MEMPTR, kIndexedMemptr },
	{ "dd77", X_MEMPTR, kIndexedMemptr },
	{ "dd7e", X_MEMPTR, kIndexedMemptr },
	{ "dd86", X_MEMPTR, kIndexedMemptr },
	{ "dd8e", X_MEMPTR, kIndexedMemptr },
	{ "dd96", X_MEMPTR, kIndexedMemptr },
	{ "dd9e", X_MEMPTR, kIndexedMemptr },
	{ "dda6", X_MEMPTR, kIndexedMemptr },
	{ "ddae", X_MEMPTR, kIndexedMemptr },
	{ "ddb6", X_MEMPTR, kIndexedMemptr },
	{ "ddbe", X_MEMPTR, kIndexedMemptr },
	{ "ed4e", X_IM, kImMirror },
	{ "ed6e", X_IM, kImMirror },
	{ "eda2", X_FLAGS, kBlockIoFlags },
	{ "eda2_01", X_FLAGS, kBlockIoFlags },
	{ "eda2_02", X_FLAGS, kBlockIoFlags },
	{ "eda2_03", X_FLAGS, kBlockIoFlags },
	{ "eda3", X_FLAGS, kBlockIoFlags },
	{ "eda3_01", X_FLAGS, kBlockIoFlags },
	{ "eda3_02", X_FLAGS, kBlockIoFlags },
	{ "eda3_03", X_FLAGS, kBlockIoFlags },
	{ "eda3_04", X_FLAGS, kBlockIoFlags },
	{ "eda3_05", X_FLAGS, kBlockIoFlags },
	{ "eda3_06", X_FLAGS, kBlockIoFlags },
	{ "eda3_07", X_FLAGS, kBlockIoFlags },
	{ "eda3_08", X_FLAGS, kBlockIoFlags },
	{ "eda3_09", X_FLAGS, kBlockIoFlags },
	{ "eda3_10", X_FLAGS, kBlockIoFlags },
	{ "eda3_11", X_FLAGS, kBlockIoFlags },
	{ "edaa", X_FLAGS, kBlockIoFlags },
	{ "edaa_01", X_FLAGS, kBlockIoFlags },
	{ "edaa_02", X_FLAGS, kBlockIoFlags },
	{ "edaa_03", X_FLAGS, kBlockIoFlags },
	{ "edab", X_FLAGS, kBlockIoFlags },
	{ "edab_01", X_FLAGS, kBlockIoFlags },
	{ "edab_02", X_FLAGS, kBlockIoFlags },
	{ "edb2", X_FLAGS, kBlockIoFlags },
	{ "edb2_1", X_FLAGS, kBlockIoFlags },
	{ "edb3", X_FLAGS, kBlockIoFlags },
	{ "edb3_1", X_FLAGS, kBlockIoFlags },
	{ "edb8", X_MEMPTR, kLddrMemptr },
	{ "edb8_1", X_MEMPTR, kLddrMemptr },
	{ "edba", X_FLAGS, kBlockIoFlags },
	{ "edba_1", X_FLAGS, kBlockIoFlags },
	{ "edbb", X_FLAGS, kBlockIoFlags },
	{ "edbb_1", X_FLAGS, kBlockIoFlags },
	{ "fd34", X_MEMPTR, kIndexedMemptr },
	{ "fd35", X_MEMPTR, kIndexedMemptr },
	{ "fd36", X_MEMPTR, kIndexedMemptr },
	{ "fd46", X_MEMPTR, kIndexedMemptr },
	{ "fd4e", X_MEMPTR, kIndexedMemptr },
	{ "fd56", X_MEMPTR, kIndexedMemptr },
	{ "fd5e", X_MEMPTR, kIndexedMemptr },
	{ "fd66", X_MEMPTR, kIndexedMemptr },
	{ "fd6e", X_MEMPTR, kIndexedMemptr },
	{ "fd70", X_MEMPTR, kIndexedMemptr },
	{ "fd71", X_MEMPTR, kIndexedMemptr },
	{ "fd72", X_MEMPTR, kIndexedMemptr },
	{ "fd73", X_MEMPTR, kIndexedMemptr },
	{ "fd74", X_MEMPTR, kIndexedMemptr },
	{ "fd75", X_MEMPTR, kIndexedMemptr },
	{ "fd77", X_MEMPTR, kIndexedMemptr },
	{ "fd7e", X_MEMPTR, kIndexedMemptr },
	{ "fd86", X_MEMPTR, kIndexedMemptr },
	{ "fd8e", X_MEMPTR, kIndexedMemptr },
	{ "fd96", X_MEMPTR, kIndexedMemptr },
	{ "fd9e", X_MEMPTR, kIndexedMemptr },
	{ "fda6", X_MEMPTR, kIndexedMemptr },
	{ "fdae", X_MEMPTR, kIndexedMemptr },
	{ "fdb6", X_MEMPTR, kIndexedMemptr },
	{ "fdbe", X_MEMPTR, kIndexedMemptr },
};

// Returns null for a vector with no exception, which the caller turns into X_NONE.
const eException* FindException(const std::string& name)
{
	for(const eException& e : kExceptions)
		if(name == e.name)
			return &e;
	return nullptr;
}

// Rewrites all 64K, because one bus serves many vectors and would otherwise keep the writes of the
// previous one. The pattern repeats every four bytes: address 0x0005 gets 0xAD, as 5 & 3 = 1.
void Fill(eFlatBus& bus, const eVector& v)
{
	static const byte kPattern[4] = { 0xDE, 0xAD, 0xBE, 0xEF };
	for(int a = 0; a < 0x10000; ++a)
		bus.At(word(a)) = kPattern[a & 3];
	for(const eMemoryRun& run : v.memory)
	{
		// A word address lets a run pass from 0xFFFF to 0x0000.
		word a = run.addr;
		for(byte b : run.bytes)
			bus.At(a++) = b;
	}
}

void SetState(eZ80& cpu, const eCpuState& s)
{
	cpu.af = s.af;
	cpu.bc = s.bc;
	cpu.de = s.de;
	cpu.hl = s.hl;
	cpu.alt_af = s.alt_af;
	cpu.alt_bc = s.alt_bc;
	cpu.alt_de = s.alt_de;
	cpu.alt_hl = s.alt_hl;
	cpu.ix = s.ix;
	cpu.iy = s.iy;
	cpu.sp = s.sp;
	cpu.pc = s.pc;
	cpu.memptr = s.memptr;
	cpu.i = byte(s.i);
	cpu.r_low = byte(s.r);
	// Bit 7 of R is also stored on its own: R = 0xFF sets r_low to 0xFF and r_hi to 0x80. Compare
	// reads the register back through R().
	cpu.r_hi = byte(s.r & 0x80);
	cpu.iff1 = byte(s.iff1);
	cpu.iff2 = byte(s.iff2);
	cpu.im = s.im;
	cpu.halted = byte(s.halted);
	// Starting from zero makes t the elapsed time that the vector's tstates is compared with.
	cpu.t = 0;
}

// Differences between our result and the vector's, as text; empty when none.
std::string Compare(eFlatBus& bus, const eVector& v, const std::vector<byte>& expected_memory, int excused)
{
	const eZ80& c = *bus.cpu;
	const eCpuState& o = v.out;
	std::ostringstream diff;
	// Appends a mismatch unless its field is excused. Numbers are printed in hex, T-states
	// included.
	auto check = [&](const char* what, int ours, int theirs, int field) {
		if(ours != theirs && !(excused & field))
			diff << " " << what << " " << std::hex << ours << " want " << theirs;
	};
	// Flags are excused by masking instead of by a field, so A is still compared: 0x1244 becomes
	// 0x1200.
	const int flag_mask = (excused & X_FLAGS) ? 0xFF00 : 0xFFFF;
	check("AF", c.af & flag_mask, o.af & flag_mask, X_NONE);
	check("BC", c.bc, o.bc, X_NONE);
	check("DE", c.de, o.de, X_NONE);
	check("HL", c.hl, o.hl, X_NONE);
	check("AF'", c.alt_af & flag_mask, o.alt_af & flag_mask, X_NONE);
	check("BC'", c.alt_bc, o.alt_bc, X_NONE);
	check("DE'", c.alt_de, o.alt_de, X_NONE);
	check("HL'", c.alt_hl, o.alt_hl, X_NONE);
	check("IX", c.ix, o.ix, X_NONE);
	check("IY", c.iy, o.iy, X_NONE);
	check("SP", c.sp, o.sp, X_NONE);
	check("PC", c.pc, o.pc, X_PC);
	check("MEMPTR", c.memptr, o.memptr, X_MEMPTR);
	check("I", c.i, o.i, X_NONE);
	check("R", c.R(), o.r, X_R);
	check("IFF1", c.iff1, o.iff1, X_NONE);
	check("IFF2", c.iff2, o.iff2, X_NONE);
	check("IM", c.im, o.im, X_IM);
	check("halted", c.halted, o.halted, X_NONE);
	check("T", c.t, o.tstates, X_TSTATES);
	// The whole address space is compared, so a write to a wrong address shows up too.
	for(int a = 0; a < 0x10000; ++a)
		if(bus.At(word(a)) != expected_memory[a])
		{
			diff << " memory " << std::hex << a << " = " << int(bus.At(word(a))) << " want "
				 << int(expected_memory[a]);
			// The first differing byte is enough; a runaway write would flood the message.
			break;
		}
	return diff.str();
}

// Prepares memory and registers, runs the vector and returns the differences. The order matters:
// the expected memory is copied from the bus before any instruction can write to it.
std::string RunVector(eFlatBus& bus, const eVector& v, int excused)
{
	Fill(bus, v);
	std::vector<byte> expected_memory(0x10000);
	for(int a = 0; a < 0x10000; ++a)
		expected_memory[a] = bus.At(word(a));
	for(const eMemoryRun& run : v.changed)
	{
		word a = run.addr;
		for(byte b : run.bytes)
			expected_memory[a++] = b;
	}
	SetState(*bus.cpu, v.in);
	// Steps whole instructions until the time asked for is reached. With tstates 1, a 4 T-state
	// instruction runs once and ends at t = 4; the exact end time is left to Compare.
	while(bus.cpu->t < v.in.tstates)
		bus.cpu->Step();
	return Compare(bus, v, expected_memory, excused);
}

// Loads the vectors afresh for each test.
class Z80Vectors : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// Skipping here keeps the test body from running. It also covers files that are present
		// but fail to parse.
		if(!LoadVectors(vectors))
			GTEST_SKIP() << "third-party vectors not found in " << kVectorDir;
	}
	std::vector<eVector> vectors;
};

// Failures are non-fatal, so one run lists every vector that differs.
TEST_F(Z80Vectors, EveryVectorMatchesOutsideItsException)
{
	eFlatBus bus;
	int failures = 0;
	for(const eVector& v : vectors)
	{
		const eException* e = FindException(v.name);
		const std::string diff = RunVector(bus, v, e ? e->fields : X_NONE);
		if(!diff.empty())
		{
			ADD_FAILURE() << v.name << ":" << diff;
			++failures;
		}
	}
	EXPECT_EQ(failures, 0);
}

// Each excused comparison of an exception must be needed: an excuse that a
// vector no longer needs would hide a fault, and must go.
TEST_F(Z80Vectors, EveryExceptionIsNeeded)
{
	eFlatBus bus;
	for(const eException& e : kExceptions)
	{
		bool found = false;
		for(const eVector& v : vectors)
			if(v.name == e.name)
			{
				found = true;
				// Walks the single bits up to the highest one set. For "76" the mask is 4 + 8 + 16
				// = 28, so field stops at 32 after trying each of its three excuses.
				for(int field = 1; field <= e.fields; field <<= 1)
				{
					if(e.fields & field)
					{
						// Only one excuse is withdrawn at a time and the others stay, so the
						// difference found must come from that field.
						EXPECT_FALSE(RunVector(bus, v, e.fields & ~field).empty())
							<< e.name << " passes without excuse " << field;
					}
				}
			}
		// Catches a misspelt entry, which would otherwise excuse nothing and go unnoticed here.
		EXPECT_TRUE(found) << e.name << " names no vector";
	}
}

} // namespace
