// Programs written for TR-DOS run the same on the built-in disk system:
// each case is a small disk made here, run under both disk systems; the
// programs leave what they saw at RESULT_BYTES and mark their end.
#include "tests/roms/dos_reference.h"

#include <gtest/gtest.h>

using namespace xRomTest;

namespace
{

enum { T_PEEK = 0xBE, T_LET = 0xF1, T_OUT = 0xDF, T_GO_TO = 0xEC, T_STR = 0xC1, T_IF = 0xFA, T_THEN = 0xCB };

eBytes Poke(int address, const eBytes& value)
{
	return Tok(T_POKE) + Number(address) + Text(",") + value;
}

eBytes Peek(int address)
{
	return Tok(T_PEEK) + Number(address);
}

// PEEK a + 256 * PEEK (a + 1) - PEEK PROG - 256 * PEEK (PROG + 1): a
// system variable's distance from PROG, as an expression that makes no
// variable of its own.
eBytes FromProg(int variable)
{
	return Peek(variable) + Text("+") + Number(256) + Text("*") + Peek(variable + 1) + Text("-") + Peek(23635) +
		Text("-") + Number(256) + Text("*") + Peek(23636);
}

eBytes Done()
{
	return Poke(RESULT_DONE, Number(DONE_MARK));
}

// A disk command after REM: BASIC stores no hidden values of numbers
// there, so the numbers in `command` are plain digits.
eBytes Dos(const eBytes& command)
{
	return DosCommand(command);
}

// A numeric variable of one letter holding a small integer.
eBytes NumberVariable(char letter, int value)
{
	return eBytes{ byte(0x60 | (letter & 0x1F)), 0, 0, byte(value), byte(value >> 8), 0 };
}

// Machine code in the manner of file shells: BASIC's error trap set to
// its own frame (ERR_NR 0xFF, ERR_SP), then through 15635 select drive A
// (1), read the system sector (0x18) and read the 8 catalogue sectors
// (5) to 0A000h. It leaves ERR_NR, 23823 and the first two bytes of the
// catalogue at RESULT_BYTES.
eBytes ShellCode()
{
	const word kOrigin = 32768;
	eBytes code = {
		0x3E, 0xFF, 0x32, 0x3A, 0x5C,             // LD A,0FFh; LD (ERR_NR),A
		0x2A, 0x3D, 0x5C, 0xE5,                   // LD HL,(ERR_SP); PUSH HL
		0x21, 0x00, 0x00, 0xE5,                   // LD HL,fail; PUSH HL
		0xED, 0x73, 0x3D, 0x5C,                   // LD (ERR_SP),SP
		0xAF, 0x32, 0x0F, 0x5D, 0x32, 0x10, 0x5D, // XOR A; LD (23823),A; LD (23824),A
		0x0E, 0x01, 0xCD, 0x13, 0x3D,             // LD C,1; CALL 15635 (A = 0: drive A)
		0x0E, 0x18, 0xCD, 0x13, 0x3D,             // LD C,18h; CALL 15635
		0x21, 0x00, 0xA0, 0x11, 0x00, 0x00,       // LD HL,0A000h; LD DE,0
		0x01, 0x05, 0x08, 0xCD, 0x13, 0x3D,       // LD BC,0805h; CALL 15635
		0xE1,                                     // POP HL: the trap's address
	};
	const size_t fail = code.size();
	code[10] = byte(kOrigin + fail);
	code[11] = byte((kOrigin + fail) >> 8);
	const eBytes tail = {
		0xE1, 0x22, 0x3D, 0x5C,                   // fail: POP HL; LD (ERR_SP),HL
		0x3A, 0x3A, 0x5C, 0x32, 0x41, 0x9C,       // ERR_NR to 40001
		0x3A, 0x0F, 0x5D, 0x32, 0x42, 0x9C,       // 23823 to 40002
		0x3A, 0x00, 0xA0, 0x32, 0x43, 0x9C,       // the catalogue's first bytes to 40003-40004
		0x3A, 0x01, 0xA0, 0x32, 0x44, 0x9C,
		0x3E, 0xFF, 0x32, 0x3A, 0x5C, 0xC9,       // ERR_NR back to 0FFh; RET
	};
	return code + tail;
}

struct eCase
{
	const char* name;
	std::vector<eDiskFile> files;
	int results;                // bytes at RESULT_BYTES to compare
	std::vector<int> expected;  // what they must be (-1: whatever the reference gives)
	const char* saved;          // a BASIC file the program saves, compared byte for byte; or null
	// The results depend on the BASIC ROM too: compared with the reference
	// only when the built-in disk system runs on the same BASIC.
	bool basic_dependent = false;
};

// A file's catalogue fields (type, lengths, sectors) and its bytes up to
// the sectors it claims, read from drive A.
eBytes SavedFile(eDazuzo& m, const char* name)
{
	eFloppyDrive& d = m.Get<eWD1793>()->Drive(0);
	byte entry[16];
	if(!FindCatalogueEntry(d, name, 0, entry))
		return eBytes();
	eBytes data = ReadClaimedSectors(d, entry);
	if(entry[13] && data.empty())
		return eBytes();
	const size_t length = size_t(entry[9] | (entry[10] << 8)) + 4;
	if(data.size() > length)
		data.resize(length);
	return eBytes(entry + 8, entry + 14) + data;
}

void PrintTo(const eCase& c, std::ostream* os)
{
	*os << c.name;
}

class TrdosCompat : public ::testing::TestWithParam<eCase> {};

TEST_P(TrdosCompat, SameResultUnderBothDiskSystems)
{
	const eCase& c = GetParam();
	std::vector<int> seen[DOS_KINDS];
	bool done[DOS_KINDS] = {};
	bool ran[DOS_KINDS] = {};
	std::string screen[DOS_KINDS];
	eBytes saved[DOS_KINDS];
	for(eDos dos : { DOS_REFERENCE, DOS_BUILT_IN, DOS_BUILT_IN_ORIGINAL_BASIC })
	{
		eDosRun run(dos, c.files);
		if(!run.ready)
			continue;
		ran[dos] = true;
		run.ColdStart();
		done[dos] = run.RunToDone(1500);
		for(int i = 0; i < c.results; ++i)
			seen[dos].push_back(run.Result(i));
		screen[dos] = run.Screen();
		if(c.saved)
			saved[dos] = SavedFile(run.m, c.saved);
	}
	if(c.saved)
	{
		EXPECT_FALSE(saved[DOS_BUILT_IN].empty()) << "nothing saved";
	}
	for(eDos dos : { DOS_BUILT_IN, DOS_BUILT_IN_ORIGINAL_BASIC })
	{
		if(!ran[dos])
			continue;
		EXPECT_TRUE(done[dos]) << DosName(dos) << "\n" << screen[dos];
		for(int i = 0; i < c.results && i < int(c.expected.size()); ++i)
			if(c.expected[i] >= 0)
			{
				EXPECT_EQ(c.expected[i], seen[dos][i]) << DosName(dos) << ", result " << i;
			}
	}
	if(!ran[DOS_REFERENCE])
		GTEST_SKIP() << "the reference ROMs are missing: checked against the expected results only";
	EXPECT_TRUE(done[DOS_REFERENCE]) << DosName(DOS_REFERENCE) << "\n" << screen[DOS_REFERENCE];
	// With the same BASIC both disk systems must leave the same.
	EXPECT_EQ(seen[DOS_REFERENCE], seen[DOS_BUILT_IN_ORIGINAL_BASIC])
		<< screen[DOS_REFERENCE] << screen[DOS_BUILT_IN_ORIGINAL_BASIC];
	EXPECT_EQ(saved[DOS_REFERENCE], saved[DOS_BUILT_IN_ORIGINAL_BASIC]);
	if(c.basic_dependent)
		return;
	EXPECT_EQ(seen[DOS_REFERENCE], seen[DOS_BUILT_IN]) << screen[DOS_REFERENCE] << screen[DOS_BUILT_IN];
	EXPECT_EQ(saved[DOS_REFERENCE], saved[DOS_BUILT_IN]);
}

const eBytes kProbeProgram =
	Line(1, Poke(RESULT_BYTES, FromProg(23627)) + Text(":") + Poke(RESULT_BYTES + 1, FromProg(23641))) +
	Line(2, Poke(RESULT_BYTES + 2, Text("d")) + Text(":") + Done());

INSTANTIATE_TEST_SUITE_P(Files, TrdosCompat, ::testing::Values(
	eCase{ "a BASIC program with variables: VARS and E_LINE from the entry's lengths",
		{ BasicFile("boot", Line(10, Dos(Tok(T_LOAD) + Quoted("probe"))), 10),
			BasicFile("probe", kProbeProgram, NumberVariable('d', 5), 1) },
		3, { int(kProbeProgram.size()), int(kProbeProgram.size()) + 6 + 1, 5 }, nullptr },
	eCase{ "a file name as a string expression",
		{ BasicFile("boot", Line(10, Dos(Tok(T_LOAD) + Quoted("a") + Text("+") + Quoted("b") + Tok(T_CODE))) +
			Line(20, Done()), 10),
			CodeFile("ab", RESULT_BYTES, eBytes{ 11, 22, 33 }) },
		3, { 11, 22, 33 }, nullptr },
	eCase{ "a file name and an address from variables",
		{ BasicFile("boot", Line(10, Tok(T_LET) + Text("n$=") + Quoted("ab") + Text(":") + Tok(T_LET) + Text("a=") +
			Number(RESULT_BYTES + 1)) +
			Line(20, Dos(Tok(T_LOAD) + Text("n$") + Tok(T_CODE) + Text("a"))) + Line(30, Done()), 10),
			CodeFile("ab", 50000, eBytes{ 44, 55 }) },
		3, { 0, 44, 55 }, nullptr },
	eCase{ "SAVE with LINE: the entry's lengths and the trailer",
		{ BasicFile("boot", Line(10, Tok(T_LET) + Text("d=") + Number(7) + Text(":") +
			Dos(Tok(T_SAVE) + Quoted("prog") + Tok(T_LINE) + Text("20"))) + Line(20, Done()), 10) },
		0, {}, "prog" },
	eCase{ "a BASIC file whose entry claims 255 sectors",
		{ BasicFile("boot", Line(10, Dos(Tok(T_LOAD) + Quoted("big"))), 10),
			[] { eDiskFile f = BasicFile("big", kProbeProgram, NumberVariable('d', 9), 1); f.sectors = 255; return f; }() },
		3, { int(kProbeProgram.size()), int(kProbeProgram.size()) + 6 + 1, 9 }, nullptr },
	eCase{ "the command's first bytes in 23840 after the boot ran",
		{ BasicFile("boot", Line(10, Poke(RESULT_BYTES, Peek(23840)) + Text(":") + Poke(RESULT_BYTES + 1, Peek(23841)) +
			Text(":") + Poke(RESULT_BYTES + 2, Peek(23842)) + Text(":") + Done()), 10) },
		3, { -1, -1, -1 }, nullptr },
	eCase{ "a file shell's catalogue reading through 15635 with BASIC's error trap set",
		{ BasicFile("boot", Line(10, Dos(Tok(T_LOAD) + Quoted("shell") + Tok(T_CODE))) +
			Line(20, Tok(T_RANDOMIZE) + Tok(T_USR) + Number(32768)) + Line(30, Done()), 10),
			CodeFile("shell", 32768, ShellCode()) },
		4, { 0xFF, 0, 'b', 'o' }, nullptr },
	// The stack moves below the paged window first, as such programs do.
	eCase{ "128K RAM pages switched between LOAD CODE lines",
		{ BasicFile("boot", Line(5, Tok(T_CLEAR) + Number(32767)) +
			Line(10, Dos(Tok(T_LOAD) + Quoted("p1") + Tok(T_CODE) + Text("49152"))) +
			Line(20, Tok(T_OUT) + Number(32765) + Text(",") + Number(17)) +
			Line(30, Dos(Tok(T_LOAD) + Quoted("p2") + Tok(T_CODE) + Text("49152"))) +
			Line(40, Tok(T_OUT) + Number(32765) + Text(",") + Number(16)) +
			Line(50, Poke(RESULT_BYTES, Peek(49152)) + Text(":") + Tok(T_OUT) + Number(32765) + Text(",") + Number(17) +
				Text(":") + Poke(RESULT_BYTES + 1, Peek(49152)) + Text(":") + Tok(T_OUT) + Number(32765) + Text(",") +
				Number(16) + Text(":") + Done()), 5),
			CodeFile("p1", 49152, eBytes{ 61 }), CodeFile("p2", 49152, eBytes{ 62 }) },
		2, { 61, 62 }, nullptr }
), [](const ::testing::TestParamInfo<eCase>& param) { return "case" + std::to_string(param.index); });

}//namespace
