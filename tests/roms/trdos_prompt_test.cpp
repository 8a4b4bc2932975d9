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

class TypedCommands : public ::testing::TestWithParam<ePromptCase> {};

TEST_P(TypedCommands, SameResultUnderBothDiskSystems)
{
	const ePromptCase& c = GetParam();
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
		EXPECT_EQ(0, s.error) << "BASIC finds no disk error code";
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

INSTANTIATE_TEST_SUITE_P(Prompt, TypedCommands, ::testing::Values(
	ePromptCase{ "LOAD CODE", "J\"data\"~I", "load \"data\" code", 0xFF, "0:1", true, false, 0x5B, 3 },
	ePromptCase{ "LOAD a program that starts itself", "J\"prog\"", "load \"prog\"", 0xFF, "7:1", false, true, 0, 3 },
	ePromptCase{ "RUN a program", "R\"prog\"", "run \"prog\"", 0xFF, "7:1", false, true, 0, 3 },
	ePromptCase{ "LOAD a missing file", "J\"nofile\"~I", "load \"nofile\" code", 0xFF, "0:1", true, false, 0, 3 },
	ePromptCase{ "CAT", "^9", "cat", 0xFF, "0:1", true, false, 0, 3 },
	ePromptCase{ "SAVE over a name taken", "S\"data\"~I1,2", "save \"data\" code 1,2", 0xFF, "0:1", true, false, 0, 3 },
	ePromptCase{ "ERASE nothing", "^7\"nofile\"", "erase \"nofile\"", 0xFF, "0:1", true, false, 0, 3 },
	ePromptCase{ "a word that is no command", "xyz", "xyz", 0xFF, "0:1", true, false, 0, 3 },
	ePromptCase{ "an empty name", "J\"\"~I", "load \"\" code", 0x0B, "0:1", false, false, 0, 3 },
	ePromptCase{ "SAVE CODE", "S\"new\"~I16384,10", "save \"new\" code 16384,10", 0xFF, "0:1", true, false, 0, 4 }
), [](const ::testing::TestParamInfo<ePromptCase>& param) { return "case" + std::to_string(param.index); });

}//namespace
