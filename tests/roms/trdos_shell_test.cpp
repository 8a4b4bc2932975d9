// What boot menus and file shells find: the memory and variables after
// the disk system has started a program, and the registers and variables
// after its function calls through 15635. Each probe is a small disk made
// here, run under the built-in disk system and under TR-DOS 5.03 with the
// same BASIC; the probes copy what they see to RESULT_BYTES.
#include "tests/disk/z80_asm.h"
#include "tests/roms/dos_reference.h"

#include <gtest/gtest.h>

using namespace xRomTest;

namespace
{

enum { T_PEEK = 0xBE };

// One range of memory a probe copies out.
struct eRange
{
	const char* name;
	word at;
	byte size;
	bool basic_dependent = false;   // addresses inside the BASIC ROM, or bytes a BASIC uses its own way
};

// Emits code that appends each range to the bytes at DE.
void CopyRanges(rig::Asm& z, const std::vector<eRange>& ranges)
{
	for(const eRange& r : ranges)
	{
		z.LdHL(r.at);
		z.LdBC(r.size);
		z.Db({ 0xED, 0xB0 });                     // LDIR
	}
}

int Size(const std::vector<eRange>& ranges)
{
	int n = 0;
	for(const eRange& r : ranges)
		n += r.size;
	return n;
}

// Which range of a record a byte offset falls in, for the failure text.
std::string Where(const std::vector<eRange>& ranges, int offset)
{
	for(const eRange& r : ranges)
	{
		if(offset < r.size)
			return std::string(r.name) + " +" + std::to_string(offset);
		offset -= r.size;
	}
	return "?";
}

// Where the range of that name starts in a record.
int Offset(const std::vector<eRange>& ranges, const std::string& name)
{
	int offset = 0;
	for(const eRange& r : ranges)
	{
		if(name == r.name)
			return offset;
		offset += r.size;
	}
	ADD_FAILURE() << "no range " << name;
	return 0;
}

bool BasicDependent(const std::vector<eRange>& ranges, int offset)
{
	for(const eRange& r : ranges)
	{
		if(offset < r.size)
			return r.basic_dependent;
		offset -= r.size;
	}
	return false;
}

std::string Hex(const std::vector<byte>& bytes)
{
	std::string s;
	char two[4];
	for(byte b : bytes)
	{
		snprintf(two, sizeof(two), "%02X ", b);
		s += two;
	}
	return s;
}

// RANDOMIZE USR (PEEK 23635 + 256 * PEEK 23636 + 5): the code in the REM
// of the program's first line.
eBytes RunFirstLineCode()
{
	return Tok(T_RANDOMIZE) + Tok(T_USR) + Text("(") + Tok(T_PEEK) + Number(23635) + Text("+") + Number(256) +
		Text("*") + Tok(T_PEEK) + Number(23636) + Text("+") + Number(5) + Text(")");
}

// ------------------------------------------------------------------------
// Memory as the started program finds it.

// BASIC's pointers, the channel records and streams, and the disk
// variables a boot program may look at.
const std::vector<eRange> kLayout = {
	{ "ERR_SP", 23613, 2 }, { "VARS", 23627, 2 }, { "DEST", 23629, 2 }, { "CHANS", 23631, 2 },
	{ "CURCHL", 23633, 2 }, { "PROG", 23635, 2 }, { "NXTLIN", 23637, 2 }, { "DATADD", 23639, 2 },
	{ "E_LINE", 23641, 2 }, { "K_CUR", 23643, 2 }, { "CH_ADD", 23645, 2 }, { "WORKSP", 23649, 2 },
	{ "STKBOT", 23651, 2 }, { "STKEND", 23653, 2 }, { "UDG", 23675, 2 }, { "RAMTOP", 23730, 2 },
	{ "P_RAMT", 23732, 2 }, { "STRMS", 23568, 14 },
	{ "channels K, S", 23846, 10, true }, { "channel R output", 23856, 2, true }, { "channels P, end", 23860, 7, true },
	{ "drive modes", 23752, 4 }, { "step rates", 23802, 4 }, { "next sector, track, drive", 23796, 3 },
	{ "system register", 23830, 1 }, { "default drive", 23833, 1 }, { "error", 23823, 2 },
	{ "first byte of the disk variables", 23734, 1, true },
	// BASIC's other variables the start leaves set
	{ "TV_DATA", 23566, 2 }, { "PIP", 23609, 1 },
	{ "FLAGS", 23611, 1, true }, { "TV_FLAG", 23612, 1 }, { "FLAGS2", 23658, 1 }, { "MODE", 23617, 1 }, { "ATTR_T", 23695, 2 },
	{ "BORDCR", 23624, 1 }, { "DF_SZ", 23659, 1 }, { "S_TOP", 23660, 2 }, { "OLDPPC", 23662, 3 }, { "FLAGX", 23665, 1 },
	{ "STRLEN", 23666, 2 }, { "T_ADDR", 23668, 2, true }, { "SEED", 23670, 2 }, { "COORDS", 23677, 2 }, { "P_POSN", 23679, 1 },
	{ "PR_CC", 23680, 2, true }, { "ECHO_E", 23682, 2 }, { "DF_CC", 23684, 2 }, { "DF_CCL", 23686, 2 }, { "S_POSN", 23688, 4 },
	{ "SCR_CT", 23692, 1 }, { "ATTR_P", 23693, 2 }, { "P_FLAG", 23697, 1 }, { "NMIADD", 23728, 2 }, { "X_PTR", 23647, 2 },
	{ "KSTATE", 23552, 8 }, { "REPDEL", 23561, 2 }, { "K_DATA", 23565, 1 }, { "DEFADD", 23563, 2 },
	{ "RASP", 23608, 1 }, { "ERR_NR", 23610, 1 }, { "CHARS", 23606, 2 }, { "SUBPPC", 23623, 1 }, { "PPC", 23621, 2 },
};

enum { LAYOUT_SP = RESULT_BYTES, LAYOUT_EDIT = LAYOUT_SP + 2, LAYOUT_STACK = LAYOUT_EDIT + 2,
	LAYOUT_RANGES = LAYOUT_STACK + 4 };

// SP, the edit line's first 2 bytes, 4 bytes of the stack, then kLayout.
eBytes LayoutProbe(word org)
{
	rig::Asm z(org);
	z.Db({ 0xED, 0x73, byte(LAYOUT_SP), byte(LAYOUT_SP >> 8) }); // LD (nn),SP
	z.LdDE(LAYOUT_EDIT);
	z.Db({ 0x2A, 0x59, 0x5C });                   // LD HL,(E_LINE)
	z.LdBC(2); z.Db({ 0xED, 0xB0 });
	z.LdHL(word(0)); z.Db({ 0x39 });              // ADD HL,SP
	z.LdBC(4); z.Db({ 0xED, 0xB0 });
	CopyRanges(z, kLayout);
	z.LdA(DONE_MARK); z.LdAtNNA(RESULT_DONE);
	z.Ret();
	EXPECT_TRUE(z.Resolve());
	return z.Code();
}

// A BASIC file whose first line holds the probe in a REM, run by line 10.
eDiskFile ProgramWithProbe(const std::string& name, word prog)
{
	return BasicFile(name, Line(1, Tok(T_REM) + LayoutProbe(word(prog + 5))) + Line(10, RunFirstLineCode()), 1);
}

struct eStart
{
	const char* name;
	std::vector<eDiskFile> files;
};

void PrintTo(const eStart& s, std::ostream* os)
{
	*os << s.name;
}

class ProgramStart : public ::testing::TestWithParam<eStart> {};

TEST_P(ProgramStart, MemoryAsTrdosLeavesIt)
{
	const int total = LAYOUT_RANGES - RESULT_BYTES + Size(kLayout);
	std::vector<byte> seen[DOS_KINDS];
	bool ran[DOS_KINDS] = {};
	for(eDos dos : { DOS_REFERENCE, DOS_BUILT_IN, DOS_BUILT_IN_ORIGINAL_BASIC })
	{
		eDosRun run(dos, GetParam().files);
		if(!run.ready)
			continue;
		ran[dos] = true;
		run.ColdStart();
		EXPECT_TRUE(run.RunToDone(1500)) << DosName(dos) << "\n" << run.Screen();
		for(int i = 0; i < total; ++i)
			seen[dos].push_back(run.Result(i));
		eMemory* mem = run.m.Memory();
		// Independent of the reference: the channels after the disk
		// variables, an empty edit line, the drive set up by the start.
		auto word_at = [mem](int a) { return mem->Read(word(a)) | (mem->Read(word(a + 1)) << 8); };
		EXPECT_EQ(23846, word_at(23631)) << DosName(dos);
		EXPECT_EQ(0x0D, run.Result(LAYOUT_EDIT - RESULT_BYTES)) << DosName(dos);
		EXPECT_EQ(0x80, run.Result(LAYOUT_EDIT + 1 - RESULT_BYTES)) << DosName(dos);
		EXPECT_EQ(2, word_at(23649) - word_at(23641)) << DosName(dos) << ": WORKSP - E_LINE";
		const byte modes[4] = { 0x83, 0xFF, 0xFF, 0xFF };
		const byte steps[4] = { 0x08, 0xFF, 0xFF, 0xFF };
		for(int d = 0; d < 4; ++d)
		{
			EXPECT_EQ(modes[d], mem->Read(word(23752 + d))) << DosName(dos) << ", drive " << d;
			EXPECT_EQ(steps[d], mem->Read(word(23802 + d))) << DosName(dos) << ", drive " << d;
		}
	}
	if(!ran[DOS_REFERENCE])
		GTEST_SKIP() << "the reference ROMs are missing: checked against the expected values only";
	// With the built-in BASIC, addresses inside the BASIC ROM differ.
	for(eDos dos : { DOS_BUILT_IN_ORIGINAL_BASIC, DOS_BUILT_IN })
		for(int i = 0; i < total; ++i)
		{
			const int in_ranges = i - (LAYOUT_RANGES - RESULT_BYTES);
			const bool stack = i >= 4 && i < 8;
			if(dos == DOS_BUILT_IN && (stack || (in_ranges >= 0 && BasicDependent(kLayout, in_ranges))))
				continue;
			const std::string what = i < 2 ? "SP" : i < 4 ? "edit line" : stack ? "stack" : Where(kLayout, in_ranges);
			EXPECT_EQ(seen[DOS_REFERENCE][i], seen[dos][i]) << DosName(dos) << ": " << what;
		}
}

INSTANTIATE_TEST_SUITE_P(Starts, ProgramStart, ::testing::Values(
	eStart{ "the boot program run by the start", { ProgramWithProbe("boot", 23867) } },
	eStart{ "a program the boot program loads", {
		BasicFile("boot", Line(10, DosCommand(Tok(T_LOAD) + Quoted("probe"))), 10),
		ProgramWithProbe("probe", 23867) } },
	// Loaders read the sectors after the boot program from 23796/23797.
	eStart{ "a boot program of three sectors", { [] {
		eDiskFile f = ProgramWithProbe("boot", 23867);
		const eBytes tail = Line(20, Tok(T_REM) + eBytes(600, 'x'));
		f.data.insert(f.data.end() - 4, tail.begin(), tail.end());
		f.start = word(f.start + tail.size());
		f.length = word(f.length + tail.size());
		return f; }(), CodeFile("after", 0x9000, eBytes(10, 1)) } },
	eStart{ "a program loaded after CLEAR", {
		BasicFile("boot", Line(5, Tok(T_CLEAR) + Number(30000)) + Line(10, DosCommand(Tok(T_LOAD) + Quoted("probe"))), 10),
		ProgramWithProbe("probe", 23867) } }
), [](const ::testing::TestParamInfo<eStart>& param) { return "start" + std::to_string(param.index); });

// ------------------------------------------------------------------------
// Function calls through 15635.

enum { RECORD_PTR = 39998, SP_BEFORE = 39996, SAVED_SP = 39994, LOADED_AT = 0xB000, CATALOGUE_AT = 0xA000 };

// After each call: F, A, C, B, E, D, L, H, the stack pointer before the
// call, then these.
const std::vector<eRange> kAfterCall = {
	{ "descriptor", 23773, 16 }, { "next sector, track, drive", 23796, 3 }, { "drive modes", 23752, 4 },
	{ "step rates", 23802, 4 }, { "error", 23823, 2 }, { "system register", 23830, 1 },
	{ "found entry", 23838, 1 }, { "default drive", 23833, 1 }, { "CHANS, PROG", 23631, 6 },
	{ "ERR_SP", 23613, 2 }, { "VARS", 23627, 2 }, { "E_LINE", 23641, 2 }, { "NEWPPC, NSPPC", 23618, 3 }, { "program start", 23867, 6 },
	{ "loaded bytes", LOADED_AT, 4 }, { "catalogue read", CATALOGUE_AT, 2 },
	{ "system sector read", CATALOGUE_AT + 8 * 256 + 0xE1, 20 }, { "catalogue entry 4 read", CATALOGUE_AT + 4 * 16, 16 }, { "sector", 23807, 1 },
	{ "bytes compared", 23814, 1 }, { "disk variables up to the sector-buffer flag", 23816, 7 },
	{ "command address, ERR_SP at entry, screen flag", 23825, 5 }, { "title flag, interface flag", 23831, 2 },
	{ "finishing address, stack below ERR_SP", 23834, 4 }, { "23845", 23845, 1 }, { "buffer address", 23808, 2 },
};
enum { REGISTERS = 8, RECORD_SIZE = REGISTERS + 2 };
// TR-DOS's own sector buffer, after its variables.
const word kTrdosBuffer = 0x5D25;

// Names the probe can put into the descriptor (C = 0x13 with hl = NAME_n).
const char* const kNames[] = { "probe   C", "nofile  C", "data    C", "boot    B", "prog    B", "newfile C" };
const int kNameCount = int(sizeof(kNames) / sizeof(kNames[0]));
enum { NAME_0 = 0xFFF0 };

struct eCall
{
	byte c;
	byte a;
	word hl;
	word de;
	byte b;
	bool any_de = false;    // DE as TR-DOS's inner workings leave it: not compared
};

// Machine code in the manner of file shells: BASIC's error trap set on its
// own frame (ERR_NR 0xFF, ERR_SP); 23823-23824 cleared and 23814 = 9
// before each call. A trapped error ends the record with 0xEE, ERR_NR and
// 23823.
eBytes CallProbe(const std::vector<eCall>& calls, word stack)
{
	rig::Asm z(32768);
	z.Db({ 0xED, 0x73, byte(SAVED_SP), byte(SAVED_SP >> 8) }); // LD (nn),SP
	if(stack)
		z.Db({ 0x31, byte(stack), byte(stack >> 8) }); // LD SP,nn
	z.LdHL(word(RESULT_BYTES));
	z.LdAtNNHL(RECORD_PTR);
	z.LdA(0xFF); z.LdAtNNA(23610);
	z.Db({ 0x2A, 0x3D, 0x5C, 0xE5 });             // LD HL,(ERR_SP); PUSH HL
	z.LdHL(std::string("trap")); z.PushHL();
	z.Db({ 0xED, 0x73, 0x3D, 0x5C });             // LD (ERR_SP),SP
	for(const eCall& c : calls)
	{
		z.Db({ 0xAF, 0x32, 0x0F, 0x5D, 0x32, 0x10, 0x5D }); // XOR A; LD (23823),A; LD (23824),A
		z.LdA(9); z.LdAtNNA(23814);
		if(c.hl >= NAME_0)
			z.LdHL("name" + std::to_string(c.hl - NAME_0));
		else
			z.LdHL(c.hl);
		z.LdDE(c.de); z.LdB(c.b); z.LdC(c.c); z.LdA(c.a);
		z.Db({ 0xED, 0x73, byte(SP_BEFORE), byte(SP_BEFORE >> 8) });
		z.Db({ 0xCD, 0x13, 0x3D });               // CALL 15635
		z.Call("record");
	}
	z.PopHL(); z.PopHL(); z.Db({ 0x22, 0x3D, 0x5C }); // the trap off, ERR_SP back
	z.Jp("done");
	z.Label("trap");
	z.Db({ 0xE1, 0x22, 0x3D, 0x5C });             // POP HL; LD (ERR_SP),HL
	z.Db({ 0x2A, byte(RECORD_PTR), byte(RECORD_PTR >> 8) });
	z.Db({ 0x36, 0xEE, 0x23, 0x3A, 0x3A, 0x5C, 0x77, 0x23, 0x3A, 0x0F, 0x5D, 0x77 });
	z.LdA(0xFF); z.LdAtNNA(23610);
	z.Label("done");
	z.Db({ 0xED, 0x7B, byte(SAVED_SP), byte(SAVED_SP >> 8) }); // LD SP,(nn)
	z.LdA(DONE_MARK); z.LdAtNNA(RESULT_DONE);
	z.Ret();
	z.Label("record");
	z.Db({ 0xE5, 0xD5, 0xC5, 0xF5 });             // PUSH HL, DE, BC, AF
	z.Db({ 0xED, 0x5B, byte(RECORD_PTR), byte(RECORD_PTR >> 8) }); // LD DE,(nn)
	z.LdHL(word(0)); z.Db({ 0x39 });              // ADD HL,SP
	z.LdBC(REGISTERS); z.Db({ 0xED, 0xB0 });
	z.LdHL(word(SP_BEFORE)); z.LdBC(2); z.Db({ 0xED, 0xB0 });
	CopyRanges(z, kAfterCall);
	z.LdAtNNDE(RECORD_PTR);
	z.Db({ 0xF1, 0xC1, 0xD1, 0xE1 });
	z.Ret();
	for(int k = 0; k < kNameCount; ++k)
	{
		z.Label("name" + std::to_string(k));
		for(char ch : std::string(kNames[k]))
			z.Db({ ch });
		z.Db({ 0, 0, 0, 0, 0, 0, 0 });
	}
	std::string bad;
	EXPECT_TRUE(z.Resolve(&bad)) << bad;
	return z.Code();
}

// What a test expects of one call without the reference (-1: anything).
struct eExpect
{
	int c = -1;             // C after the call (B must be 0)
	int error = -1;         // 23823
	int trapped = -1;       // ERR_NR seen by the error trap instead of a return
	int de = -1;            // DE after the call
};

struct eCallCase
{
	const char* name;
	std::vector<eCall> calls;
	std::vector<eExpect> expect;
	word stack = 0;         // the stack the calls run on; 0: BASIC's
};

void PrintTo(const eCallCase& c, std::ostream* os)
{
	*os << c.name;
}

std::vector<eDiskFile> CallDisk(const eBytes& code)
{
	return {
		BasicFile("boot", Line(10, DosCommand(Tok(T_LOAD) + Quoted("probe") + Tok(T_CODE))) +
			Line(20, Tok(T_RANDOMIZE) + Tok(T_USR) + Number(32768)), 10),
		CodeFile("probe", 32768, code),
		CodeFile("data", 0xC000, eBytes{ 0x11, 0x22, 0x33, 0x44, 0x55 }),
		BasicFile("prog", Line(7, Tok(T_STOP)), eBytes{ 0x61, 0, 0, 9, 0, 0 }, 7),
	};
}

class FunctionCalls : public ::testing::TestWithParam<eCallCase> {};

TEST_P(FunctionCalls, RegistersAndVariablesAsUnderTrdos)
{
	const eCallCase& c = GetParam();
	const int record = RECORD_SIZE + Size(kAfterCall);
	const int total = int(c.calls.size()) * record;
	std::vector<byte> seen[DOS_KINDS];
	bool ran[DOS_KINDS] = {};
	for(eDos dos : { DOS_REFERENCE, DOS_BUILT_IN, DOS_BUILT_IN_ORIGINAL_BASIC })
	{
		eDosRun run(dos, CallDisk(CallProbe(c.calls, c.stack)));
		if(!run.ready)
			continue;
		ran[dos] = true;
		run.ColdStart();
		EXPECT_TRUE(run.RunToDone(3000)) << DosName(dos) << "\n" << run.Screen();
		for(int i = 0; i < total; ++i)
			seen[dos].push_back(run.Result(i));
		for(size_t k = 0; k < c.calls.size() && k < c.expect.size(); ++k)
		{
			const byte* r = seen[dos].data() + k * record;
			const eExpect& e = c.expect[k];
			SCOPED_TRACE(std::string(DosName(dos)) + ", call " + std::to_string(k));
			if(e.trapped >= 0)
			{
				EXPECT_EQ(0xEE, r[0]) << "returned instead of stopping";
				EXPECT_EQ(e.trapped, r[1]);
				if(e.error >= 0)
				{
					EXPECT_EQ(e.error, r[2]);
				}
				break;
			}
			ASSERT_NE(0xEE, r[0]) << "stopped with report " << int(r[1]);
			EXPECT_EQ(0xFF, r[1]) << "A";
			EXPECT_EQ(0x80, r[0] & 0xC1) << "flags: S set, Z and carry clear";
			EXPECT_EQ(0, r[3]) << "B";
			if(e.c >= 0)
			{
				EXPECT_EQ(e.c, r[2]) << "C";
			}
			const byte* err_sp = r + RECORD_SIZE + Offset(kAfterCall, "ERR_SP");
			EXPECT_EQ(err_sp[0] | (err_sp[1] << 8), r[6] | (r[7] << 8)) << "HL = ERR_SP";
			if(e.error >= 0)
			{
				EXPECT_EQ(e.error, r[RECORD_SIZE + Offset(kAfterCall, "error")]) << "23823";
			}
			if(e.de >= 0)
			{
				EXPECT_EQ(e.de, r[4] | (r[5] << 8)) << "DE";
			}
		}
	}
	if(!ran[DOS_REFERENCE])
		GTEST_SKIP() << "the reference ROMs are missing: checked against the expected results only";
	for(eDos dos : { DOS_BUILT_IN_ORIGINAL_BASIC, DOS_BUILT_IN })
		for(size_t k = 0; k < c.calls.size(); ++k)
		{
			const int at = int(k) * record;
			if(seen[DOS_REFERENCE][at] == 0xEE)
			{
				// stopped through the error trap: 0xEE, ERR_NR, 23823
				for(int i = 0; i < 3; ++i)
					EXPECT_EQ(seen[DOS_REFERENCE][at + i], seen[dos][at + i]) << DosName(dos) << ", call " << k;
				break;
			}
			const int buffer_address = record - 2;
			const bool own_buffer = seen[DOS_REFERENCE][at + buffer_address] == (kTrdosBuffer & 0xFF) &&
				seen[DOS_REFERENCE][at + buffer_address + 1] == kTrdosBuffer >> 8;
			for(int i = 0; i < record; ++i)
			{
				if(own_buffer && i >= buffer_address)
					continue;           // the last sector went to a disk system's own buffer
				const char* const registers[] = { "F", "A", "C", "B", "E", "D", "L", "H", "SP", "SP" };
				const std::string what = i < RECORD_SIZE ? registers[i] : Where(kAfterCall, i - RECORD_SIZE);
				if((i == 4 || i == 5) && c.calls[k].any_de)
					continue;
				EXPECT_EQ(seen[DOS_REFERENCE][at + i], seen[dos][at + i])
					<< DosName(dos) << ", call " << k << " (C=" << int(c.calls[k].c) << "): " << what << "\n"
					<< Hex(std::vector<byte>(seen[DOS_REFERENCE].begin() + at, seen[DOS_REFERENCE].begin() + at + record))
					<< "\n" << Hex(std::vector<byte>(seen[dos].begin() + at, seen[dos].begin() + at + record));
			}
		}
}

eExpect C(int c, int error = -1)
{
	eExpect e;
	e.c = c;
	e.error = error;
	return e;
}

// The same with DE after the call.
eExpect C(int c, int error, int de)
{
	eExpect e = C(c, error);
	e.de = de;
	return e;
}

eExpect Trapped(int report, int error)
{
	eExpect e;
	e.trapped = report;
	e.error = error;
	return e;
}

const word kJunkHL = 0x1111, kJunkDE = 0x2222;
const byte kJunkB = 0x33;
// DE after calls: 256 once sectors have moved; the descriptor (23773) or
// the byte after the part a search compared (9 bytes, 23814) or copied
// (16); the drive's mode byte after reading the system sector.
const int kSectorBytes = 256, kDescriptor = 23773, kNameCompared = kDescriptor + 9,
	kDescriptorEnd = kDescriptor + 16, kDriveModes = 23752;

INSTANTIATE_TEST_SUITE_P(Shells, FunctionCalls, ::testing::Values(
	eCallCase{ "select drive A, read the system sector, read the catalogue and the disk information", {
			{ 0x01, 0, kJunkHL, kJunkDE, kJunkB, true },
			{ 0x18, 0x44, kJunkHL, kJunkDE, kJunkB },
			{ 0x05, 0x44, CATALOGUE_AT, 0x0000, 9 },
			{ 0x00, 0x44, kJunkHL, kJunkDE, kJunkB } },
		{ C(0, 0), C(0, 0, kDriveModes), C(0, 0, kSectorBytes), C(0, 0, kJunkDE) } },
	eCallCase{ "find files: the entry number back, the descriptor as it was put", {
			{ 0x13, 0, NAME_0 + 0, kJunkDE, kJunkB },
			{ 0x0A, 0x44, kJunkHL, kJunkDE, kJunkB },
			{ 0x13, 0, NAME_0 + 1, kJunkDE, kJunkB },
			{ 0x0A, 0x44, kJunkHL, kJunkDE, kJunkB },
			{ 0x13, 0, NAME_0 + 3, kJunkDE, kJunkB },
			{ 0x0A, 0x44, kJunkHL, kJunkDE, kJunkB },
			{ 0x08, 2, kJunkHL, kJunkDE, kJunkB } },
		{ C(0, 0, kDescriptorEnd), C(1, 1, kNameCompared), C(0, 0, kDescriptorEnd), C(0xFF, 0xFF, kDescriptor),
			C(0, 0, kDescriptorEnd), C(0, 0, kNameCompared), C(0, 0, kDescriptorEnd) } },
	eCallCase{ "load a file named in the descriptor without finding it first", {
			{ 0x13, 0, NAME_0 + 2, kJunkDE, kJunkB },
			{ 0x0E, 3, LOADED_AT, 0x0003, kJunkB },
			{ 0x13, 0, NAME_0 + 2, kJunkDE, kJunkB },
			{ 0x0E, 0xFF, LOADED_AT + 1, kJunkDE, kJunkB },
			{ 0x13, 0, NAME_0 + 1, kJunkDE, kJunkB },
			{ 0x0E, 3, LOADED_AT, 0x0003, kJunkB } },
		{ C(0, 0), C(0, 0, LOADED_AT + 3), C(0, 0), C(0, 0, LOADED_AT + 1 + 5), C(0, 0), C(1, 1, kDescriptor) } },
	eCallCase{ "sector reads: the position after them, sides, no sectors", {
			{ 0x05, 0x44, CATALOGUE_AT, 0x000E, 3 },
			{ 0x05, 0x44, CATALOGUE_AT, 0x0203, 0, true },
			{ 0x17, 0x44, kJunkHL, kJunkDE, kJunkB },
			{ 0x16, 0x44, kJunkHL, kJunkDE, kJunkB },
			{ 0x03, 5, kJunkHL, kJunkDE, kJunkB },
			{ 0x04, 5, 0x1234, kJunkDE, kJunkB } },
		{ C(0, 0, kSectorBytes), C(0, 0), C(0, 0, kJunkDE), C(0, 0, kJunkDE), C(0, 0, kJunkDE), C(0, 0, kJunkDE) } },
	// BASIC's room check sees the stack below the program: "Out of memory".
	eCallCase{ "load a BASIC program with the stack in the printer buffer", {
			{ 0x13, 0, NAME_0 + 4, kJunkDE, kJunkB },
			{ 0x0E, 0, kJunkHL, kJunkDE, kJunkB } },
		{ C(0, 0), Trapped(0x03, -1) }, 0x5BF0 },
	eCallCase{ "load a BASIC program", {
			{ 0x13, 0, NAME_0 + 4, kJunkDE, kJunkB },
			{ 0x0E, 0, kJunkHL, kJunkDE, kJunkB, true } },
		{ C(0, 0), C(0, 0) } },
	eCallCase{ "save, find, delete and save again as file shells overwrite", {
			{ 0x13, 0, NAME_0 + 5, kJunkDE, kJunkB },
			{ 0x0B, 0x44, 0x9000, 300, kJunkB },
			{ 0x05, 0x44, CATALOGUE_AT, 0x0000, 9 },
			{ 0x0A, 0x44, kJunkHL, kJunkDE, kJunkB },
			{ 0x12, 0x44, kJunkHL, kJunkDE, kJunkB, true },
			{ 0x05, 0x44, CATALOGUE_AT, 0x0000, 9 },
			{ 0x13, 0, NAME_0 + 5, kJunkDE, kJunkB },
			{ 0x0B, 0x44, 0x9100, 20, kJunkB },
			{ 0x05, 0x44, CATALOGUE_AT, 0x0000, 9 } },
		{ C(0, 0), C(0, 0, kSectorBytes), C(0, 0, kSectorBytes), C(4, 4, kNameCompared), C(0, 0), C(0, 0), C(0, 0),
			C(0, 0, kSectorBytes), C(0, 0) } },
	eCallCase{ "delete a file that is not the last: marked, its room kept", {
			{ 0x13, 0, NAME_0 + 2, kJunkDE, kJunkB },
			{ 0x12, 0x44, kJunkHL, kJunkDE, kJunkB, true },
			{ 0x05, 0x44, CATALOGUE_AT, 0x0000, 9 },
			{ 0x13, 0, NAME_0 + 2, kJunkDE, kJunkB },
			{ 0x0A, 0x44, kJunkHL, kJunkDE, kJunkB } },
		{ C(0, 0), C(0, 0), C(0, 0), C(0, 0), C(0xFF, 0xFF) } },
	eCallCase{ "an empty drive selected for the first time stops with report R", {
			{ 0x01, 1, kJunkHL, kJunkDE, kJunkB } },
		{ Trapped(0x1A, 6) } }
), [](const ::testing::TestParamInfo<eCallCase>& param) { return "case" + std::to_string(param.index); });

}//namespace

// ------------------------------------------------------------------------
// Commands run from machine code through 15619, as boot menus written as
// BASIC with their code in a REM do: CH_ADD pointed at a "REM : command"
// line of the program and restored after.

namespace
{

enum { RAN_MARK_AT = 39992, READY_AT = 39990, RAN_MARK = 0x77, COMMAND_RECORD = REGISTERS + 1 };

// Code that marks that it ran and returns.
const eBytes kReturningCode = { 0x3E, RAN_MARK, 0x32, byte(RAN_MARK_AT), byte(RAN_MARK_AT >> 8), 0xC9 };

// After the command, if it comes back: F, A, C, B, E, D, L, H and 23823;
// a stop through the error trap leaves 0xEE, ERR_NR and 23823 instead.
eBytes CommandProbe(word org = 32768)
{
	rig::Asm z(org);
	z.LdHL(word(RESULT_BYTES));
	z.LdAtNNHL(RECORD_PTR);
	z.LdA(0xFF); z.LdAtNNA(23610);
	z.Db({ 0x2A, 0x3D, 0x5C, 0xE5 });             // LD HL,(ERR_SP); PUSH HL
	z.LdHL(std::string("trap")); z.PushHL();
	z.Db({ 0xED, 0x73, 0x3D, 0x5C });             // LD (ERR_SP),SP
	z.Db({ 0xAF, 0x32, 0x0F, 0x5D, 0x32, 0x10, 0x5D });
	z.Db({ 0x2A, 0x5D, 0x5C, 0xE5 });             // LD HL,(CH_ADD); PUSH HL
	z.Db({ 0x2A, 0x53, 0x5C, 0x11, 4, 0, 0x19 }); // LD HL,(PROG); LD DE,4; ADD HL,DE: line 1's REM
	z.Db({ 0x22, 0x5D, 0x5C });                   // LD (CH_ADD),HL
	z.Db({ 0xCD, 0x03, 0x3D });                   // CALL 15619
	z.Db({ 0xE5, 0xD5, 0xC5, 0xF5 });             // PUSH HL, DE, BC, AF
	z.Db({ 0xED, 0x5B, byte(RECORD_PTR), byte(RECORD_PTR >> 8) });
	z.LdHL(word(0)); z.Db({ 0x39 });              // ADD HL,SP
	z.LdBC(REGISTERS); z.Db({ 0xED, 0xB0 });
	z.LdHL(word(23823)); z.LdBC(1); z.Db({ 0xED, 0xB0 });
	z.Db({ 0xF1, 0xC1, 0xD1, 0xE1 });
	z.Db({ 0xE1, 0x22, 0x5D, 0x5C });             // POP HL; LD (CH_ADD),HL
	z.PopHL(); z.PopHL(); z.Db({ 0x22, 0x3D, 0x5C }); // the trap off, ERR_SP back
	z.Jp("done");
	z.Label("trap");
	z.Db({ 0xE1, 0x22, 0x3D, 0x5C });
	z.Db({ 0x2A, byte(RECORD_PTR), byte(RECORD_PTR >> 8) });
	z.Db({ 0x36, 0xEE, 0x23, 0x3A, 0x3A, 0x5C, 0x77, 0x23, 0x3A, 0x0F, 0x5D, 0x77 });
	z.LdA(0xFF); z.LdAtNNA(23610);
	z.Label("done");
	z.LdA(DONE_MARK); z.LdAtNNA(RESULT_DONE);
	z.Ret();
	EXPECT_TRUE(z.Resolve());
	return z.Code();
}

struct eCommandCase
{
	const char* name;
	eBytes command;
	int trapped;            // ERR_NR the error trap sees; -1: the command comes back
	int error;              // 23823
	bool runs_program;      // the program "prog" ran
	int loaded;             // the byte at LOADED_AT afterwards (-1: anything)
};

void PrintTo(const eCommandCase& c, std::ostream* os)
{
	*os << c.name;
}

// The probe started by line 20 of the boot program, or by RANDOMIZE USR
// typed at the prompt once the boot program has loaded it: then BASIC
// runs its edit line while the command is in the program. Or the probe
// sits in the boot program itself, whose first disk command it runs:
// that one leaves no code in 23823 when it fails.
enum eStartedBy { BY_PROGRAM, BY_PROMPT, BY_BOOT };

class CommandsFromCode : public ::testing::TestWithParam<std::tuple<eCommandCase, eStartedBy>> {};

TEST_P(CommandsFromCode, SameResultUnderBothDiskSystems)
{
	const eCommandCase& c = std::get<0>(GetParam());
	const bool by_prompt = std::get<1>(GetParam()) == BY_PROMPT;
	const bool by_boot = std::get<1>(GetParam()) == BY_BOOT;
	const int error = by_boot ? 0 : c.error;
	if(by_boot && c.trapped == 0xFF)
		GTEST_SKIP() << "a BASIC program loaded over the boot program replaces the probe in it";
	std::vector<byte> seen[DOS_KINDS];
	bool ran[DOS_KINDS] = {};
	for(eDos dos : { DOS_REFERENCE, DOS_BUILT_IN, DOS_BUILT_IN_ORIGINAL_BASIC })
	{
		const eBytes command_line = Line(1, Tok(T_REM) + Text(":") + c.command);
		const word in_boot = word(23867 + command_line.size() + 5);     // the REM of line 2
		const std::vector<eDiskFile> files = {
			by_boot ? BasicFile("boot", command_line + Line(2, Tok(T_REM) + CommandProbe(in_boot)) +
				Line(10, Tok(T_RANDOMIZE) + Tok(T_USR) + Number(in_boot)), 10) :
			BasicFile("boot", command_line +
				Line(10, DosCommand(Tok(T_LOAD) + Quoted("probe") + Tok(T_CODE))) +
				Line(20, by_prompt ? Tok(T_POKE) + Number(READY_AT) + Text(",") + Number(DONE_MARK) :
					Tok(T_RANDOMIZE) + Tok(T_USR) + Number(32768)), 10),
			CodeFile("probe", 32768, CommandProbe()),
			CodeFile("data", LOADED_AT, eBytes{ 0x5B, 0x5C }),
			CodeFile("back", 0xB800, kReturningCode),
			BasicFile("prog", Line(7, Tok(T_POKE) + Number(RAN_MARK_AT) + Text(",") + Number(RAN_MARK) + Text(":") +
				Tok(T_POKE) + Number(RESULT_DONE) + Text(",") + Number(DONE_MARK)), 7),
		};
		eDosRun run(dos, files);
		if(!run.ready)
			continue;
		ran[dos] = true;
		run.ColdStart();
		SCOPED_TRACE(DosName(dos));
		if(by_prompt)
		{
			for(int f = 0; f < 1000 && run.m.Memory()->Read(READY_AT) != DONE_MARK; ++f)
				run.m.Update();
			ASSERT_EQ(DONE_MARK, run.m.Memory()->Read(READY_AT)) << run.Screen();
			RunFrames(run.m, 10);
			run.TypeCommand(dos, "T~L32768", "randomize usr 32768");
		}
		EXPECT_TRUE(run.RunToDone(3000)) << run.Screen();
		for(int i = 0; i < COMMAND_RECORD; ++i)
			seen[dos].push_back(run.Result(i));
		const byte* r = seen[dos].data();
		EXPECT_EQ(c.runs_program, run.m.Memory()->Read(RAN_MARK_AT) == RAN_MARK);
		if(c.loaded >= 0)
		{
			EXPECT_EQ(c.loaded, run.m.Memory()->Read(LOADED_AT));
		}
		if(c.trapped >= 0)
		{
			EXPECT_EQ(0xEE, r[0]) << "came back";
			EXPECT_EQ(c.trapped, r[1]);
			EXPECT_EQ(error, r[2]);
			continue;
		}
		ASSERT_NE(0xEE, r[0]) << "stopped with report " << int(r[1]);
		EXPECT_EQ(0x0D, r[1]) << "A: the ENTER that ended the command";
		EXPECT_EQ(0x80, r[0] & 0xC1) << "flags: S set, Z and carry clear";
		EXPECT_EQ(error, r[2]) << "C: the error code";
		EXPECT_EQ(0, r[3]) << "B";
		EXPECT_EQ(error, r[REGISTERS]) << "23823";
	}
	if(!ran[DOS_REFERENCE])
		GTEST_SKIP() << "the reference ROMs are missing: checked against the expected results only";
	for(eDos dos : { DOS_BUILT_IN_ORIGINAL_BASIC, DOS_BUILT_IN })
		for(int i = 0; i < COMMAND_RECORD; ++i)
		{
			if(seen[DOS_REFERENCE][0] != 0xEE && (i == 4 || i == 5))
				continue;               // DE
			if(seen[DOS_REFERENCE][0] == 0xEE && i > 2)
				break;
			EXPECT_EQ(seen[DOS_REFERENCE][i], seen[dos][i]) << DosName(dos) << ", byte " << i << "\n"
				<< Hex(seen[DOS_REFERENCE]) << "\n" << Hex(seen[dos]);
		}
}

INSTANTIATE_TEST_SUITE_P(Shells, CommandsFromCode, ::testing::Combine(::testing::Values(
	eCommandCase{ "LOAD CODE comes back", Tok(T_LOAD) + Quoted("data") + Tok(T_CODE), -1, 0, false, 0x5B },
	eCommandCase{ "RUN of a program does not come back: it runs, then stops through the error trap",
		Tok(T_RUN) + Quoted("prog"), 0xFF, 0, true, -1 },
	eCommandCase{ "LOAD of a program with a line to start at runs it the same way",
		Tok(T_LOAD) + Quoted("prog"), 0xFF, 0, true, -1 },
	eCommandCase{ "a missing file comes back with its code, nothing printed",
		Tok(T_LOAD) + Quoted("nofile") + Tok(T_CODE), -1, 1, false, -1 },
	eCommandCase{ "a name taken comes back with its code", Tok(T_SAVE) + Quoted("data") + Tok(T_CODE) + Text("1,2"), -1, 2, false, -1 },
	eCommandCase{ "erasing nothing comes back with its code", Tok(T_ERASE) + Quoted("nofile"), -1, 1, false, -1 },
	eCommandCase{ "a word that is no command is passed over", Text("xyz"), -1, 0, false, -1 },
	eCommandCase{ "an empty name stops with Nonsense in BASIC", Tok(T_LOAD) + Quoted("") + Tok(T_CODE), 0x0B, 12, false, -1 },
	eCommandCase{ "CAT comes back", Tok(T_CAT), -1, 0, false, -1 },
	eCommandCase{ "code started by RUN that returns stops with Nonsense in BASIC",
		Tok(T_RUN) + Quoted("back") + Tok(T_CODE), 0x0B, 12, true, -1 }
), ::testing::Values(BY_PROGRAM, BY_PROMPT, BY_BOOT)),
[](const ::testing::TestParamInfo<std::tuple<eCommandCase, eStartedBy>>& param) {
	return "case" + std::to_string(param.index); });

}//namespace
// The same commands in a BASIC program line: LET e = USR 15619: REM: ...
// then line 20 keeps e and 23823.
struct eLineCase
{
	const char* name;
	eBytes command;
	bool goes_on;           // line 20 runs
	int report;             // ERR_NR when it does not
};

void PrintTo(const eLineCase& c, std::ostream* os)
{
	*os << c.name;
}

class CommandsInProgram : public ::testing::TestWithParam<eLineCase> {};

TEST_P(CommandsInProgram, SameResultUnderBothDiskSystems)
{
	const eLineCase& c = GetParam();
	enum { T_LET = 0xF1 };
	const std::vector<eDiskFile> files = {
		BasicFile("boot", Line(10, Tok(T_LET) + Text("e=") + Tok(T_USR) + Number(15619) + Text(":") + Tok(T_REM) +
			Text(":") + c.command) +
			Line(20, Tok(T_POKE) + Number(RESULT_BYTES) + Text(",e:") + Tok(T_POKE) + Number(RESULT_BYTES + 1) + Text(",") +
				Tok(T_PEEK) + Number(23823) + Text(":") + Tok(T_POKE) + Number(RESULT_DONE) + Text(",") + Number(DONE_MARK)), 10),
		CodeFile("data", LOADED_AT, eBytes{ 0x5B, 0x5C }), CodeFile("back", 0xB800, kReturningCode) };
	std::vector<int> seen[DOS_KINDS];
	bool ran[DOS_KINDS] = {};
	for(eDos dos : { DOS_REFERENCE, DOS_BUILT_IN, DOS_BUILT_IN_ORIGINAL_BASIC })
	{
		eDosRun run(dos, files);
		if(!run.ready)
			continue;
		ran[dos] = true;
		run.ColdStart();
		const bool done = run.RunToDone(c.goes_on ? 1000 : 300);
		const std::string screen = run.Screen();
		EXPECT_EQ(c.goes_on, done) << DosName(dos) << "\n" << screen;
		const int report = run.m.Memory()->Read(23610) & 0x7F;   // the built-in BASIC marks a shown report
		if(!c.goes_on)
		{
			// the report names line 10, statement 1
			EXPECT_EQ(c.report, report) << DosName(dos) << "\n" << screen;
			EXPECT_NE(std::string::npos, screen.find(", 10:1")) << DosName(dos) << "\n" << screen;
		}
		// a stop leaves its disk error code where a going on program reads it
		seen[dos] = { done, run.Result(0), run.Result(1), c.goes_on ? 0 : report,
			c.goes_on ? 0 : run.m.Memory()->Read(23823) };
	}
	if(!ran[DOS_REFERENCE])
		GTEST_SKIP() << "the reference ROMs are missing: checked against the expected results only";
	EXPECT_EQ(seen[DOS_REFERENCE], seen[DOS_BUILT_IN_ORIGINAL_BASIC]);
	EXPECT_EQ(seen[DOS_REFERENCE], seen[DOS_BUILT_IN]);
}

INSTANTIATE_TEST_SUITE_P(Lines, CommandsInProgram, ::testing::Values(
	eLineCase{ "a missing file: the program goes on", Tok(T_LOAD) + Quoted("nofile") + Tok(T_CODE), true, -1 },
	eLineCase{ "a name taken: the program goes on", Tok(T_SAVE) + Quoted("data") + Tok(T_CODE) + Text("1,2"), true, -1 },
	eLineCase{ "a word that is no command: the program goes on", Text("xyz"), true, -1 },
	eLineCase{ "an empty name stops the program", Tok(T_LOAD) + Quoted("") + Tok(T_CODE), false, 0x0B },
	eLineCase{ "a file loaded: the program goes on", Tok(T_LOAD) + Quoted("data") + Tok(T_CODE), true, -1 },
	eLineCase{ "code started by RUN that returns stops the program", Tok(T_RUN) + Quoted("back") + Tok(T_CODE), false, 0x0B }
), [](const ::testing::TestParamInfo<eLineCase>& param) { return "case" + std::to_string(param.index); });
// The system sector's disk type read through function 0x18 sets the
// drive's mode byte: bit 7 an 80-track drive, bit 0 an 80-track disk,
// bit 1 a double-sided one. The disk is in drive B: drive A boots.
class DiskTypes : public ::testing::TestWithParam<int> {};

TEST_P(DiskTypes, ModeByteFromTheSystemSector)
{
	const int type = GetParam();
	rig::Asm z(word(23867 + 5));
	z.LdA(1); z.LdC(0x01); z.Db({ 0xCD, 0x13, 0x3D });   // select drive B
	z.LdC(0x18); z.Db({ 0xCD, 0x13, 0x3D });             // its system sector
	z.LdHL(word(23752)); z.LdDE(word(RESULT_BYTES)); z.LdBC(4); z.Db({ 0xED, 0xB0 });
	z.LdA(DONE_MARK); z.LdAtNNA(RESULT_DONE);
	z.Ret();
	ASSERT_TRUE(z.Resolve());
	const eDiskFile boot = BasicFile("boot", Line(1, Tok(T_REM) + z.Code()) + Line(10, RunFirstLineCode()), 1);
	int seen[DOS_KINDS] = {};
	bool ran[DOS_KINDS] = {};
	for(eDos dos : { DOS_REFERENCE, DOS_BUILT_IN, DOS_BUILT_IN_ORIGINAL_BASIC })
	{
		eDosRun run(dos, { boot });
		if(!run.ready)
			continue;
		ASSERT_TRUE(MakeDisk(run.m, { CodeFile("x", 0, eBytes(10, 0)) }, 1));
		eFloppyDrive& d = run.m.Get<eWD1793>()->Drive(1);
		byte sector[256];
		ASSERT_TRUE(d.ReadSector(0, 0, 9, sector));
		sector[0xE3] = byte(type);
		ASSERT_TRUE(d.WriteSector(0, 0, 9, sector));
		ran[dos] = true;
		run.ColdStart();
		EXPECT_TRUE(run.RunToDone(1500)) << DosName(dos) << "\n" << run.Screen();
		seen[dos] = run.Result(1);
		EXPECT_EQ(0x80 | (3 - (type - 0x16)), seen[dos]) << DosName(dos);
		EXPECT_EQ(0x83, run.Result(0)) << DosName(dos) << ": drive A";
	}
	if(!ran[DOS_REFERENCE])
		GTEST_SKIP() << "the reference ROMs are missing: checked against the expected values only";
	EXPECT_EQ(seen[DOS_REFERENCE], seen[DOS_BUILT_IN]);
}

INSTANTIATE_TEST_SUITE_P(Types, DiskTypes, ::testing::Values(0x16, 0x17, 0x18, 0x19));
// CAT from a boot program, laid out as TR-DOS lays it out: title, the
// counts, two files a line with the drive letter in front, the free
// sectors. Compared row by row with TR-DOS, and with the rows expected.
struct eCatCase
{
	const char* name;
	int deleted;            // the catalogue entry marked deleted, -1: none
	std::vector<std::string> rows;
};

void PrintTo(const eCatCase& c, std::ostream* os)
{
	*os << c.name;
}

class Catalogue : public ::testing::TestWithParam<eCatCase> {};

TEST_P(Catalogue, LaidOutAsUnderTrdos)
{
	const eCatCase& c = GetParam();
	const std::vector<eDiskFile> files = {
		BasicFile("boot", Line(10, DosCommand(Tok(T_CAT))) +
			Line(20, Tok(T_POKE) + Number(RESULT_DONE) + Text(",") + Number(DONE_MARK)), 10),
		CodeFile("a", 0x9000, eBytes(10, 1)), CodeFile("bigger", 0x9000, eBytes(3000, 1)),
		CodeFile("c3", 0x9000, eBytes(300, 1)), BasicFile("prog", Line(1, Tok(T_STOP)), 1) };
	std::string seen[DOS_KINDS];
	bool ran[DOS_KINDS] = {};
	for(eDos dos : { DOS_REFERENCE, DOS_BUILT_IN, DOS_BUILT_IN_ORIGINAL_BASIC })
	{
		eDosRun run(dos, files);
		if(!run.ready)
			continue;
		eFloppyDrive& d = run.m.Get<eWD1793>()->Drive(0);
		byte sector[256];
		ASSERT_TRUE(d.ReadSector(0, 0, 9, sector));
		memcpy(sector + 0xF5, "Label 12", 8);
		if(c.deleted >= 0)
			++sector[0xF4];
		ASSERT_TRUE(d.WriteSector(0, 0, 9, sector));
		if(c.deleted >= 0)
		{
			ASSERT_TRUE(d.ReadSector(0, 0, 1, sector));
			sector[c.deleted * 16] = 0x01;
			ASSERT_TRUE(d.WriteSector(0, 0, 1, sector));
		}
		ran[dos] = true;
		run.ColdStart();
		ASSERT_TRUE(run.RunToDone(1500)) << DosName(dos);
		RunFrames(run.m, 5);                    // the last row printed reaches the picture
		const std::string screen = run.Screen();
		for(size_t r = 0; r < c.rows.size(); ++r)
		{
			const std::string row = screen.substr(r * (COLUMNS + 1), COLUMNS);
			EXPECT_EQ(c.rows[r], row.substr(0, row.find_last_not_of(' ') + 1)) << DosName(dos) << ", row " << r << "\n" << screen;
		}
		seen[dos] = screen.substr(0, c.rows.size() * (COLUMNS + 1));
	}
	if(!ran[DOS_REFERENCE])
		GTEST_SKIP() << "the reference ROMs are missing: checked against the expected rows only";
	EXPECT_EQ(seen[DOS_REFERENCE], seen[DOS_BUILT_IN_ORIGINAL_BASIC]);
	EXPECT_EQ(seen[DOS_REFERENCE], seen[DOS_BUILT_IN]);
}

INSTANTIATE_TEST_SUITE_P(Disks, Catalogue, ::testing::Values(
	eCatCase{ "five files: the last alone on its line", -1, { "Title: Label 12", "5 File(s)", "0 Del. File", "",
		"A:boot    <B>  1:a       <C>  1", "A:bigger  <C> 12:c3      <C>  2", "A:prog    <B>  1", "", "2527 Free" } },
	eCatCase{ "a deleted file is not listed", 2, { "Title: Label 12", "4 File(s)", "1 Del. File", "",
		"A:boot    <B>  1:a       <C>  1", "A:c3      <C>  2:prog    <B>  1", "", "2527 Free" } }
), [](const ::testing::TestParamInfo<eCatCase>& param) { return "case" + std::to_string(param.index); });
// Runs the boot program, which marks its end once its load is done: where
// the load fits it gets there, where not BASIC stops with report 4 ("Out of
// memory").
namespace
{
void ExpectLoadedOrOutOfMemory(eDosRun& run, eDos dos, bool fits)
{
	run.ColdStart();
	EXPECT_EQ(fits, run.RunToDone(fits ? 600 : 300)) << DosName(dos) << "\n" << run.Screen();
	if(!fits)
	{
		EXPECT_EQ(0x03, run.m.Memory()->Read(23610) & 0x7F) << DosName(dos) << ": report 4\n" << run.Screen();
	}
}
}//namespace

// A command with little free memory left under RAMTOP: where TR-DOS
// cannot make room for its sector buffer BASIC stops with "Out of
// memory"; the built-in system must stop the same way rather than put its
// buffer over BASIC's workspace, and work where TR-DOS works.
class LittleRoom : public ::testing::TestWithParam<int> {};

TEST_P(LittleRoom, OutOfMemoryOrLoaded)
{
	const int ramtop = GetParam();
	const bool fits = ramtop >= 24420;
	const std::vector<eDiskFile> files = {
		BasicFile("boot", Line(10, Tok(T_CLEAR) + Number(ramtop) + Text(":") +
			DosCommand(Tok(T_LOAD) + Quoted("c") + Tok(T_CODE) + Text("50000"))) +
			Line(20, Tok(T_POKE) + Number(RESULT_DONE) + Text(",") + Number(DONE_MARK)), 10),
		CodeFile("c", 50000, eBytes{ 1, 2, 3 }) };
	for(eDos dos : { DOS_REFERENCE, DOS_BUILT_IN, DOS_BUILT_IN_ORIGINAL_BASIC })
	{
		eDosRun run(dos, files);
		if(!run.ready)
			continue;
		ExpectLoadedOrOutOfMemory(run, dos, fits);
		// The last of the three bytes, or nothing at all.
		EXPECT_EQ(fits ? 3 : 0, run.m.Memory()->Read(50002)) << DosName(dos);
	}
}

INSTANTIATE_TEST_SUITE_P(Ramtops, LittleRoom, ::testing::Values(24000, 24100, 24200, 24280, 24420, 24600));
// A BASIC program loaded with little room under RAMTOP: TR-DOS keeps
// room for its sector buffer and stack above the program, so a program
// that fits only without them stops with "Out of memory"; the built-in
// system refuses it at the same size.
class LittleRoomForBasic : public ::testing::TestWithParam<int> {};

TEST_P(LittleRoomForBasic, OutOfMemoryOrLoaded)
{
	const int rem = GetParam();
	const int largest = 3702;       // the longest REM that loads under CLEAR 28000
	const bool fits = rem <= largest;
	const std::vector<eDiskFile> files = {
		BasicFile("boot", Line(10, Tok(T_CLEAR) + Number(28000) + Text(":") + DosCommand(Tok(T_LOAD) + Quoted("prog"))), 10),
		BasicFile("prog", Line(1, Tok(T_POKE) + Number(RESULT_DONE) + Text(",") + Number(DONE_MARK)) +
			Line(2, Tok(T_REM) + eBytes(size_t(rem), 'x')), 1) };
	for(eDos dos : { DOS_REFERENCE, DOS_BUILT_IN, DOS_BUILT_IN_ORIGINAL_BASIC })
	{
		eDosRun run(dos, files);
		if(!run.ready)
			continue;
		ExpectLoadedOrOutOfMemory(run, dos, fits);
	}
}

INSTANTIATE_TEST_SUITE_P(Sizes, LittleRoomForBasic, ::testing::Values(3000, 3690, 3702, 3703, 3720, 3985));
