// Disk commands typed at 48K BASIC's prompt after the disk system has
// started: RANDOMIZE USR 15619: REM : command as a direct command, with
// CH_ADD in the edit line. The same keys under the built-in disk system
// and under TR-DOS 5.03, and their results compared.
#include "tests/roms/dos_reference.h"

#include <gtest/gtest.h>

using namespace xRomTest;

namespace
{

enum { RAN_MARK_AT = 39992, RAN_MARK = 0x77, LOADED_AT = 0xB000, SEED = 23670 };

// RANDOMIZE USR 15619: REM : in 48K BASIC's keys.
const std::string kDosKeys = "T~L15619:E:";

struct ePromptCase
{
	const char* name;
	std::string keys;       // after kDosKeys
	std::string words;      // the same for the built-in BASIC, which reads whole words
	int report;             // BASIC's report (ERR_NR): 0xFF OK
	const char* where;      // the line and statement the report names
	bool came_back;         // RANDOMIZE got its number: the call returned to BASIC
	bool runs_program;      // the program "prog" ran
	int loaded;             // the byte at LOADED_AT afterwards
	int files;              // files on the disk afterwards
	int error;              // 23823 when another command ran before
};

void PrintTo(const ePromptCase& c, std::ostream* os)
{
	*os << c.name;
}

// What a typed command leaves.
struct eSeen
{
	int report, error;
	bool came_back, ran;
	int loaded, files;
	std::string where;
	bool operator==(const eSeen& o) const
	{
		return report == o.report && error == o.error && came_back == o.came_back && ran == o.ran &&
			loaded == o.loaded && files == o.files && where == o.where;
	}
};

std::ostream& operator<<(std::ostream& os, const eSeen& s)
{
	return os << "report " << s.report << " at " << s.where << ", 23823 = " << s.error << ", came back " << s.came_back
		<< ", ran " << s.ran << ", loaded " << s.loaded << ", files " << s.files;
}

// "L:S" from the last line of the screen that shows text: the report's
// line and statement, after its last ", ".
std::string ReportWhere(const std::string& screen)
{
	std::string last;
	size_t from = 0;
	while(from < screen.size())
	{
		const size_t end = screen.find('\n', from);
		const std::string row = screen.substr(from, end - from);
		if(row.find_first_not_of(' ') != std::string::npos)
			last = row;
		from = end == std::string::npos ? screen.size() : end + 1;
	}
	const size_t comma = last.rfind(", ");
	if(comma == std::string::npos)
		return "?";
	const std::string rest = last.substr(comma + 2);
	return rest.substr(0, rest.find(' '));
}

// The command typed first after the boot program, or after CAT: the
// first disk command of a program the disk system started leaves BASIC
// no code when it fails; later ones leave it in 23823.
enum eWhen { FIRST, AFTER_CAT };

class TypedCommands : public ::testing::TestWithParam<std::tuple<ePromptCase, eWhen>> {};

TEST_P(TypedCommands, SameResultUnderBothDiskSystems)
{
	const ePromptCase& c = std::get<0>(GetParam());
	const bool after_cat = std::get<1>(GetParam()) == AFTER_CAT;
	const std::vector<eDiskFile> files = {
		BasicFile("boot", Line(10, Tok(T_POKE) + Number(RESULT_DONE) + Text(",") + Number(DONE_MARK)), 10),
		CodeFile("data", LOADED_AT, eBytes{ 0x5B, 0x5C }),
		BasicFile("prog", Line(7, Tok(T_POKE) + Number(RAN_MARK_AT) + Text(",") + Number(RAN_MARK)), 7),
	};
	eSeen seen[DOS_KINDS];
	bool ran[DOS_KINDS] = {};
	for(eDos dos : { DOS_REFERENCE, DOS_BUILT_IN, DOS_BUILT_IN_ORIGINAL_BASIC })
	{
		eDosRun run(dos, files);
		if(!run.ready)
			continue;
		ran[dos] = true;
		SCOPED_TRACE(DosName(dos));
		run.ColdStart();
		ASSERT_TRUE(run.RunToDone(1000)) << run.Screen();
		RunFrames(run.m, 20);
		eMemory* mem = run.m.Memory();
		if(after_cat)
		{
			run.TypeCommand(dos, kDosKeys + "^9", "randomize usr 15619: rem : cat");
			RunFrames(run.m, 100);
			mem->Write(SEED, 0);
			mem->Write(SEED + 1, 0);
		}
		// the boot program never set the seed: RANDOMIZE sets it when the
		// call comes back (to the frame count for 0)
		ASSERT_EQ(0, mem->Read(SEED) | mem->Read(SEED + 1));
		run.TypeCommand(dos, kDosKeys + c.keys, "randomize usr 15619: rem : " + c.words);
		RunFrames(run.m, 150);
		byte system_sector[256];
		ASSERT_TRUE(run.m.Get<eWD1793>()->Drive(0).ReadSector(0, 0, 9, system_sector));
		const std::string screen = run.Screen();
		eSeen& s = seen[dos];
		s = { mem->Read(23610) | 0x80, mem->Read(23823), (mem->Read(SEED) | mem->Read(SEED + 1)) != 0,
			mem->Read(RAN_MARK_AT) == RAN_MARK, mem->Read(LOADED_AT), system_sector[0xE4], ReportWhere(screen) };
		// the built-in BASIC marks a shown report in bit 7 of ERR_NR
		const int report = c.report == 0xFF ? 0xFF : c.report | 0x80;
		EXPECT_EQ(report, s.report) << screen;
		EXPECT_EQ(c.where, s.where) << screen;
		EXPECT_EQ(after_cat ? c.error : 0, s.error) << "23823";
		EXPECT_EQ(c.came_back, s.came_back);
		EXPECT_EQ(c.runs_program, s.ran);
		EXPECT_EQ(c.loaded, s.loaded);
		EXPECT_EQ(c.files, s.files);
		// the disk system printed no message of its own
		for(const char* message : { "No file", "File exists", "Disk error", "No space" })
			EXPECT_EQ(std::string::npos, screen.find(message)) << screen;
	}
	if(!ran[DOS_REFERENCE])
		GTEST_SKIP() << "the reference ROMs are missing: checked against the expected results only";
	EXPECT_EQ(seen[DOS_REFERENCE], seen[DOS_BUILT_IN_ORIGINAL_BASIC]);
	EXPECT_EQ(seen[DOS_REFERENCE], seen[DOS_BUILT_IN]);
}

INSTANTIATE_TEST_SUITE_P(Prompt, TypedCommands, ::testing::Combine(::testing::Values(
	ePromptCase{ "LOAD CODE", "J\"data\"~I", "load \"data\" code", 0xFF, "0:1", true, false, 0x5B, 3, 0 },
	ePromptCase{ "LOAD a program that starts itself", "J\"prog\"", "load \"prog\"", 0xFF, "7:1", false, true, 0, 3, 0 },
	ePromptCase{ "RUN a program", "R\"prog\"", "run \"prog\"", 0xFF, "7:1", false, true, 0, 3, 0 },
	ePromptCase{ "LOAD a missing file", "J\"nofile\"~I", "load \"nofile\" code", 0xFF, "0:1", true, false, 0, 3, 1 },
	ePromptCase{ "CAT", "^9", "cat", 0xFF, "0:1", true, false, 0, 3, 0 },
	ePromptCase{ "SAVE over a name taken", "S\"data\"~I1,2", "save \"data\" code 1,2", 0xFF, "0:1", true, false, 0, 3, 2 },
	ePromptCase{ "ERASE nothing", "^7\"nofile\"", "erase \"nofile\"", 0xFF, "0:1", true, false, 0, 3, 1 },
	ePromptCase{ "a word that is no command", "xyz", "xyz", 0xFF, "0:1", true, false, 0, 3, 0 },
	ePromptCase{ "RETURN: BASIC goes on with the statement after the call", "Y", "return", 0xFF, "0:2", true, false, 0, 3, 0 },
	ePromptCase{ "an empty name", "J\"\"~I", "load \"\" code", 0x0B, "0:1", false, false, 0, 3, 12 },
	ePromptCase{ "SAVE CODE", "S\"new\"~I16384,10", "save \"new\" code 16384,10", 0xFF, "0:1", true, false, 0, 4, 0 }
), ::testing::Values(FIRST, AFTER_CAT)),
[](const ::testing::TestParamInfo<std::tuple<ePromptCase, eWhen>>& param) { return "case" + std::to_string(param.index); });

// ------------------------------------------------------------------------
// The command line RANDOMIZE USR 15616 enters: the default drive's letter
// and ">" at the bottom of the screen, then lines typed there run as disk
// commands until one leaves it.

struct eLineStep
{
	std::string keys;       // 48K BASIC's keys, ENTER added
	std::string words;      // the same for the built-in BASIC
};

struct eCommandLineCase
{
	const char* name;
	std::vector<eLineStep> lines;
	bool at_prompt;         // the command line still waits afterwards
	const char* where;      // else: the line and statement of BASIC's report
	int boots;              // times the boot program ran
	int loaded;             // the byte at LOADED_AT afterwards
	bool message;           // text above the prompt: a message or a catalogue
	const char* kept;       // the line the prompt shows again ("" for none)
	const char* kept_words; // the same as the built-in BASIC shows it
};

void PrintTo(const eCommandLineCase& c, std::ostream* os)
{
	*os << c.name;
}

struct eLineSeen
{
	bool at_prompt;
	std::string where;
	int boots, loaded;
	bool message;
	std::string kept;
	bool operator==(const eLineSeen& o) const
	{
		return at_prompt == o.at_prompt && where == o.where && boots == o.boots && loaded == o.loaded &&
			message == o.message && kept == o.kept;
	}
};

std::ostream& operator<<(std::ostream& os, const eLineSeen& s)
{
	return os << (s.at_prompt ? "at the prompt" : "in BASIC at " + s.where) << ", boot ran " << s.boots << ", loaded "
		<< s.loaded << (s.message ? ", text above" : "") << ", kept \"" << s.kept << "\"";
}

std::string Row(const std::string& screen, int row)
{
	return screen.substr(size_t(row) * (COLUMNS + 1), COLUMNS);
}

class CommandLine : public ::testing::TestWithParam<eCommandLineCase> {};

TEST_P(CommandLine, SameResultUnderBothDiskSystems)
{
	const eCommandLineCase& c = GetParam();
	enum { BOOTS_AT = 39980, T_PEEK = 0xBE };
	const std::vector<eDiskFile> files = {
		BasicFile("boot", Line(10, Tok(T_POKE) + Number(BOOTS_AT) + Text(",") + Tok(T_PEEK) + Number(BOOTS_AT) + Text("+") +
			Number(1) + Text(":") + Tok(T_POKE) + Number(RESULT_DONE) + Text(",") + Number(DONE_MARK)), 10),
		CodeFile("data", LOADED_AT, eBytes{ 0x5B, 0x5C }),
	};
	eLineSeen seen[DOS_KINDS];
	bool ran[DOS_KINDS] = {};
	for(eDos dos : { DOS_REFERENCE, DOS_BUILT_IN, DOS_BUILT_IN_ORIGINAL_BASIC })
	{
		eDosRun run(dos, files);
		if(!run.ready)
			continue;
		ran[dos] = true;
		SCOPED_TRACE(DosName(dos));
		run.ColdStart();
		ASSERT_TRUE(run.RunToDone(1000)) << run.Screen();
		RunFrames(run.m, 20);
		run.TypeCommand(dos, "T~L15616", "randomize usr 15616");
		RunFrames(run.m, 50);
		ASSERT_EQ("A>", Row(run.Screen(), ROWS - 1).substr(0, 2)) << run.Screen();
		for(const eLineStep& l : c.lines)
		{
			run.TypeCommand(dos, l.keys, l.words);
			RunFrames(run.m, 100);
		}
		const std::string screen = run.Screen();
		const std::string bottom = Row(screen, ROWS - 1);
		eLineSeen& s = seen[dos];
		s.at_prompt = bottom.substr(0, 2) == "A>";
		s.where = s.at_prompt ? "" : ReportWhere(screen);
		s.boots = run.m.Memory()->Read(BOOTS_AT);
		s.loaded = run.m.Memory()->Read(LOADED_AT);
		s.message = false;
		for(int r = 0; r < ROWS - 1; ++r)
			s.message = s.message || (s.at_prompt && Row(screen, r).find_first_not_of(' ') != std::string::npos);
		// the line after "A>" up to the cursor, which each BASIC draws its own
		// way; the built-in one keeps keywords as they were typed
		const std::string kept = dos == DOS_BUILT_IN ? c.kept_words : c.kept;
		s.kept = s.at_prompt ? bottom.substr(2, kept.size()) : "";
		EXPECT_EQ(c.at_prompt, s.at_prompt) << screen;
		if(!c.at_prompt)
		{
			EXPECT_EQ(c.where, s.where) << screen;
		}
		EXPECT_EQ(c.boots, s.boots);
		EXPECT_EQ(c.loaded, s.loaded);
		EXPECT_EQ(c.message, s.message) << screen;
		EXPECT_EQ(kept, s.kept) << screen;
	}
	if(!ran[DOS_REFERENCE])
		GTEST_SKIP() << "the reference ROMs are missing: checked against the expected results only";
	EXPECT_EQ(seen[DOS_REFERENCE], seen[DOS_BUILT_IN_ORIGINAL_BASIC]);
	seen[DOS_BUILT_IN].kept = seen[DOS_REFERENCE].kept;     // compared above
	EXPECT_EQ(seen[DOS_REFERENCE], seen[DOS_BUILT_IN]);
}

const eLineStep kLoadData = { "J\"data\"~I", "load \"data\" code" };
const eLineStep kLoadMissing = { "J\"nofile\"~I", "load \"nofile\" code" };

INSTANTIATE_TEST_SUITE_P(Lines, CommandLine, ::testing::Values(
	eCommandLineCase{ "a file loaded: the prompt again", { kLoadData }, true, "", 1, 0x5B, false, "", "" },
	eCommandLineCase{ "RUN alone runs the boot program", { kLoadData, { "R", "run" } }, false, "10:2", 2, 0x5B, false, "", "" },
	eCommandLineCase{ "RETURN leaves for BASIC", { { "Y", "return" } }, false, "0:1", 1, 0, false, "", "" },
	eCommandLineCase{ "CAT: the prompt again", { { "^9", "cat" } }, true, "", 1, 0, true, "", "" },
	// the first command after the boot program fails quietly
	eCommandLineCase{ "a missing file first: quietly the prompt again", { kLoadMissing }, true, "", 1, 0, false, "", "" },
	eCommandLineCase{ "a missing file: its message, the line kept for editing", { kLoadMissing, kLoadMissing }, true, "",
		1, 0, true, "LOAD \"nofile\"CODE", "load \"nofile\" code" },
	eCommandLineCase{ "a word that is no command: the prompt again", { { "xyz", "xyz" } }, true, "", 1, 0, false, "", "" }
), [](const ::testing::TestParamInfo<eCommandLineCase>& param) { return "case" + std::to_string(param.index); });

}//namespace
