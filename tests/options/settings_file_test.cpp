// Protects reading and writing the settings file: what is read from which elements, when options are applied, and what a save writes.
#include "options/option.h"
#include "platform/platform_options.h"
#include "tests/platform/test_files.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <sys/stat.h>

#include <string>
#include <utility>
#include <vector>

namespace
{

// Counts how often the settings file applies the options.
class eApplyCounter : public xOptions::eOptionB
{
public:
	eApplyCounter() { in_menu = false; }
	const char* Name() const override { return "apply counter"; }
	int Order() const override { return 1000; }
	void Apply() override { ++applied; }
	// Set back to zero by SetUp, so a test sees only the loads made since then.
	int applied = 0;
} apply_counter;

// Gives a missing option and a null value texts of their own, so a failed comparison tells them
// apart and no std::string is built from a null pointer.
std::string Value(const char* name)
{
	xOptions::eOptionB* o = xOptions::FindOption(name);
	if(!o)
		return "<missing>";
	const char* v = o->Value();
	return v ? v : "<null>";
}

// Goes through SetValue, so a text the option does not accept leaves it as it was. A failed
// assertion returns from this helper only; the calling test carries on.
void Restore(const char* name, const char* value)
{
	xOptions::eOptionB* o = xOptions::FindOption(name);
	ASSERT_NE(o, nullptr) << name;
	o->SetValue(value);
}

// Gives each test its own directory and known option values. The options are global and keep what
// earlier tests left in them, so the ones the tests rely on are set again here.
class SettingsFile : public ::testing::Test
{
protected:
	// Tests also call this in the middle of their run to return the options to these values. It
	// does not touch the file already in the directory.
	void SetUp() override
	{
		// With an empty path the profile directory would become "/", and the tests would write
		// their file into the root directory.
		ASSERT_FALSE(dir.Path().empty());
		// The slash is needed because the file name is simply appended to the directory.
		ASSERT_TRUE(xOptions::ProfileDir((dir.Path() + "/").c_str()));
		xPlatform::SetLastFile("/");
		Restore("joystick", "kempston");
		Restore("sound", "ay");
		Restore("sound chip", "ay");
		Restore("ay stereo", "abc");
		Restore("volume", "50%");
		Restore("mode 48k", "off");
		Restore("pause", "off");
		apply_counter.applied = 0;
	}
	// The directory setting is global and outlasts the fixture, so it must not go on naming this
	// test's directory.
	void TearDown() override { xOptions::ProfileDir(""); }

	// Writes the text as the settings file and returns what LoadOptions says. The write is checked
	// with EXPECT because ASSERT cannot be used in a function that returns a value.
	bool Load(const std::string& xml)
	{
		EXPECT_TRUE(xTestFiles::WriteFile(dir / "vantor.xml", xml));
		return xOptions::LoadOptions();
	}
	static std::string Wrap(const std::string& options, const char* root = "Vantor")
	{
		return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<") + root + "><Options>" + options +
		       "</Options></" + root + ">\n";
	}
	// (element name, text) of every child of Options in the saved file.
	std::vector<std::pair<std::string, std::string>> Saved()
	{
		// Stays empty when the file does not load or lacks one of the two outer elements, so a
		// comparison with expected entries then fails.
		std::vector<std::pair<std::string, std::string>> result;
		TiXmlDocument doc;
		if(!doc.LoadFile((dir / "vantor.xml").c_str()))
			return result;
		TiXmlElement* root = doc.FirstChildElement("Vantor");
		TiXmlElement* options = root ? root->FirstChildElement("Options") : nullptr;
		// GetText() returns null for an element without text, which is recorded as an empty
		// string.
		for(TiXmlElement* e = options ? options->FirstChildElement() : nullptr; e; e = e->NextSiblingElement())
			result.emplace_back(e->Value(), e->GetText() ? e->GetText() : "");
		return result;
	}

	xTestFiles::eTempDir dir;
};

TEST_F(SettingsFile, RootElementOfAnyNameIsRead)
{
	EXPECT_TRUE(Load(Wrap("<joystick>qaop</joystick>", "Other")));
	EXPECT_EQ(Value("joystick"), "qaop");
	EXPECT_EQ(apply_counter.applied, 1);
}

TEST_F(SettingsFile, ValueTextsMustMatchExactly)
{
	struct Case { const char* element; const char* expected_option; const char* expected_value; };
	// An element name is the option name with underscores for spaces. A refused text must leave
	// the value from SetUp, such as 50% or off. An empty element leaves a choice alone but sets
	// last_file, a free text, to empty.
	const Case cases[] = {
		{ "<mode_48k>on</mode_48k>", "mode 48k", "on" },
		{ "<mode_48k>ON</mode_48k>", "mode 48k", "off" },
		{ "<mode_48k>1</mode_48k>", "mode 48k", "off" },
		{ "<volume>70%</volume>", "volume", "70%" },
		{ "<volume></volume>", "volume", "50%" },
		{ "<volume/>", "volume", "50%" },
		{ "<volume>70</volume>", "volume", "50%" },
		{ "<sound_chip>ym</sound_chip>", "sound chip", "ym" },
		{ "<ay_stereo>mono</ay_stereo>", "ay stereo", "mono" },
		{ "<sound>tape</sound>", "sound", "tape" },
		{ "<last_file>/games/x.tap</last_file>", "last file", "/games/x.tap" },
		{ "<last_file></last_file>", "last file", "" },
	};
	for(const Case& c : cases)
	{
		// Without this a refused value would be checked against what the case before had loaded:
		// "70%" would still stand when the empty volume elements are read.
		SetUp();
		EXPECT_TRUE(Load(Wrap(c.element)));
		EXPECT_EQ(Value(c.expected_option), c.expected_value) << c.element;
	}
}

TEST_F(SettingsFile, HandAddedPauseIsReadAndDroppedOnSave)
{
	EXPECT_TRUE(Load(Wrap("<pause>on</pause>")));
	EXPECT_EQ(Value("pause"), "on");
	ASSERT_TRUE(xOptions::SaveOptions());
	// The option is on at this point, so it is missing from the file because it is not stored, not
	// because of its value.
	for(const auto& e : Saved())
		EXPECT_NE(e.first, "pause");
}

TEST_F(SettingsFile, OptionsAreAppliedOnlyWhenTheFileHoldsSome)
{
	struct Case { const char* xml; bool loaded; int applied; };
	// The cases hold only pointers, so the built texts need named strings that live as long as the
	// table.
	const std::string one_valid = Wrap("<joystick>cursor</joystick>");
	// One element inside Options is enough for the file to count as loaded and for the options to
	// be applied, even if no option has its name.
	const std::string unknown_only = Wrap("<no_such_option>1</no_such_option>");
	const std::string empty_options = Wrap("");
	// A known option under another parent than Options is not read.
	const std::string no_options = "<Vantor><Settings><joystick>qaop</joystick></Settings></Vantor>";
	const Case cases[] = {
		{ one_valid.c_str(), true, 1 },
		{ unknown_only.c_str(), true, 1 },
		{ empty_options.c_str(), false, 0 },
		{ "<Vantor><Options>text only</Options></Vantor>", false, 0 },
		{ no_options.c_str(), false, 0 },
		{ "<Vantor><Options><joystick>qaop</joystick>", false, 0 },  // unterminated
		{ "not xml at all", false, 0 },
		{ "", false, 0 },
	};
	for(const Case& c : cases)
	{
		SetUp();
		EXPECT_EQ(Load(c.xml), c.loaded) << c.xml;
		EXPECT_EQ(apply_counter.applied, c.applied) << c.xml;
		if(!c.loaded)
		{
			EXPECT_EQ(Value("joystick"), "kempston") << "defaults stay: " << c.xml;
		}
	}
}

TEST_F(SettingsFile, MissingFileKeepsDefaultsAndAppliesNothing)
{
	// Nothing has been written into the new directory yet, so there is no file to find.
	EXPECT_FALSE(xOptions::LoadOptions());
	EXPECT_EQ(apply_counter.applied, 0);
	EXPECT_EQ(Value("volume"), "50%");
}

TEST_F(SettingsFile, OverlongAndOddElementNamesMatchNothing)
{
	const std::string long_name(300, 'v');
	// A name of 300 characters, one with an extra underscore and one with a capital must each miss
	// "volume". The joystick element after them shows that reading goes on past names that match
	// nothing.
	const std::string xml = Wrap("<" + long_name + ">x</" + long_name + "><volume_>70%</volume_><Volume>70%</Volume>"
	                             "<joystick>sinclair2</joystick>");
	EXPECT_TRUE(Load(xml));
	EXPECT_EQ(Value("volume"), "50%");
	EXPECT_EQ(Value("joystick"), "sinclair2");
}

TEST_F(SettingsFile, LaterElementsWinAndUnknownOnesAreSkipped)
{
	EXPECT_TRUE(Load(Wrap("<volume>10%</volume><bogus>on</bogus><volume>90%</volume>")));
	EXPECT_EQ(Value("volume"), "90%");
}

TEST_F(SettingsFile, SaveWritesExactlyTheStoredOptionsInOrder)
{
	xPlatform::SetLastFile("/games/zx/elite.tap");
	Restore("sound chip", "ym");
	Restore("volume", "100%");
	// Pause and drive are changed from their usual values and still must not appear in the
	// expected list.
	Restore("pause", "on");
	Restore("drive", "C");
	// The file follows the order of the option list, so the list is sorted before the save.
	xOptions::SortOptions();
	ASSERT_TRUE(xOptions::SaveOptions());
	// Spaces in names become underscores while hyphens stay, as in tape_auto-start. SetUp does not
	// set turbo_sound, covox, the three automatic and write-back options or memory, so those
	// entries show the values they already had.
	const std::vector<std::pair<std::string, std::string>> expected = {
		{ "last_file", "/games/zx/elite.tap" },
		{ "joystick", "kempston" },
		{ "sound", "ay" },
		{ "sound_chip", "ym" },
		{ "ay_stereo", "abc" },
		{ "turbo_sound", "on" },
		{ "covox", "on" },
		{ "volume", "100%" },
		{ "auto-load", "on" },
		{ "tape_auto-start", "on" },
		{ "disk_write-back", "on" },
		{ "mode_48k", "off" },
		{ "memory", "128k" },
	};
	EXPECT_EQ(Saved(), expected);
	const std::string text = xTestFiles::ReadText(dir / "vantor.xml");
	// Searching backwards from position 0 can match only at the start, so this checks that the
	// file begins with the declaration.
	EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>", 0), 0u) << text;
	EXPECT_EQ(text.find("standalone"), std::string::npos);
	// The name the new content is written under must be gone after a successful save.
	EXPECT_FALSE(xTestFiles::Exists(dir / "vantor.xml.new"));
	// SetUp does not reset the drive, so the test does it itself.
	Restore("drive", "A");
}

TEST_F(SettingsFile, SavedSettingsReadBack)
{
	Restore("joystick", "sinclair2");
	Restore("ay stereo", "cba");
	Restore("mode 48k", "on");
	// A space and an underscore in the value must both come back as they are; the replacement
	// applies to element names only.
	xPlatform::SetLastFile("/a b/c_d.z80");
	ASSERT_TRUE(xOptions::SaveOptions());
	// Puts the options back to the starting values but leaves the saved file, so the values
	// checked below can only come from loading it.
	SetUp();
	EXPECT_TRUE(xOptions::LoadOptions());
	EXPECT_EQ(Value("joystick"), "sinclair2");
	EXPECT_EQ(Value("ay stereo"), "cba");
	EXPECT_EQ(Value("mode 48k"), "on");
	EXPECT_EQ(Value("last file"), "/a b/c_d.z80");
	Restore("mode 48k", "off");
}

TEST_F(SettingsFile, LastFilePathsReadBackByteForByte)
{
	// TinyXML by default condenses white space in text and trims its ends, which would alter the
	// first four paths. The last needs its markup characters escaped.
	const char* paths[] = {
		"/games/two  spaces/x.tap",
		" leading/x.sna",
		"/trailing/x.sna ",
		"/tab\there/x.tap",
		"/marks & <angles>/\"quoted\" 'x'.z80",
	};
	for(const char* path : paths)
	{
		xPlatform::SetLastFile(path);
		ASSERT_TRUE(xOptions::SaveOptions());
		// Replaces the value in memory, so a load that changed nothing would not pass.
		xPlatform::SetLastFile("/");
		EXPECT_TRUE(xOptions::LoadOptions());
		EXPECT_EQ(Value("last file"), path);
	}
}

TEST_F(SettingsFile, FailedSaveLeavesTheOldFile)
{
	const std::string old = Wrap("<joystick>qaop</joystick>");
	ASSERT_TRUE(xTestFiles::WriteFile(dir / "vantor.xml", old));
	// The disk fills up after a few bytes of the new file.
	{
		// The limit is confined to this block, so it is out of the way when the files are read
		// below.
		xTestFiles::eFileSizeLimit full(16);
		EXPECT_FALSE(xOptions::SaveOptions());
	}
	EXPECT_NE(std::string(xOptions::SettingsProblem()).find("not saved"), std::string::npos)
		<< xOptions::SettingsProblem();
	// The old content has to survive byte for byte, so a save may not write into the existing file
	// before the new one is complete.
	EXPECT_EQ(xTestFiles::ReadText(dir / "vantor.xml"), old);
}

TEST_F(SettingsFile, UnwritableProfileDirectoryFailsCleanly)
{
	// None of these directories exist, so no file can be created there.
	ASSERT_TRUE(xOptions::ProfileDir((dir / "no/such/dir/").c_str()));
	EXPECT_FALSE(xOptions::SettingsSavable());
	EXPECT_FALSE(xOptions::SaveOptions());
	EXPECT_STRNE(xOptions::SettingsProblem(), "");
	// A missing file is no problem: it is the first run.
	EXPECT_FALSE(xOptions::LoadOptions());
	// The load also clears the message that the failed save left behind.
	EXPECT_STREQ(xOptions::SettingsProblem(), "");
}

// Hostile shapes that the parser would take minutes over or overflow its
// stack on are refused before parsing; shapes within the bounds still load.
TEST_F(SettingsFile, HostileShapesAreRefusedBeforeParsing)
{
	// Balanced elements take 7 bytes a level, so 9,000 of them are 63,000 bytes. With the outer
	// elements that stays under the 64 KB bound, and the refusal has to come from the element
	// count.
	auto nested = [](int depth) {
		std::string s;
		for(int i = 0; i < depth; ++i)
			s += "<a>";
		for(int i = 0; i < depth; ++i)
			s += "</a>";
		return s;
	};
	// Elements left open take 3 bytes each, which lets 21,000 of them fit under the size bound.
	auto unclosed = [](int depth) {
		std::string s;
		for(int i = 0; i < depth; ++i)
			s += "<a>";
		return s;
	};
	// Numbered names keep the attributes distinct. 6,000 of them come to about 53,000 bytes, again
	// below the size bound.
	auto attributes = [](int count) {
		std::string s = "<Other";
		for(int i = 0; i < count; ++i)
			s += " a" + std::to_string(i) + "=''";
		return s + "/>";
	};
	struct eCase
	{
		const char* what;
		std::string file;
		bool loads;
		const char* problem;  // part of the message, or "" for none
	};
	// A valid file that the cases build on. Padded with spaces to 65,537 bytes it is one byte over
	// the bound, so only its size can be the reason for refusing it.
	const std::string options = Wrap("<joystick>qaop</joystick>");
	const eCase cases[] = {
		{ "just over the size bound", options + std::string(64 * 1024 + 1 - options.size(), ' '), false, "64 KB" },
		{ "300 KB of nesting", nested(50000), false, "64 KB" },
		{ "9,000 nested elements", "<Vantor><Options>" + nested(9000) + "</Options></Vantor>", false, "too many" },
		{ "21,000 unclosed elements", "<Vantor><Options>" + unclosed(21000), false, "too many" },
		{ "6,000 attributes", attributes(6000), false, "too many" },
		{ "nesting within the bound", options + "<deep>" + nested(400) + "</deep>", true, "" },
		{ "unclosed nesting at the bound", options + "<deep>" + unclosed(1000), false, "damaged" },
		{ "attributes within the bound", options + attributes(4000), true, "" },
		{ "unterminated", "<Vantor><Options><joystick>qaop", false, "damaged" },
		{ "empty", "", false, "damaged" },
	};
	for(const eCase& c : cases)
	{
		// The file's value is qaop, so kempston afterwards shows that a refused file set nothing.
		Restore("joystick", "kempston");
		EXPECT_EQ(Load(c.file), c.loads) << c.what;
		EXPECT_EQ(Value("joystick"), c.loads ? "qaop" : "kempston") << c.what;
		const std::string problem = xOptions::SettingsProblem();
		if(*c.problem)
			EXPECT_NE(problem.find(c.problem), std::string::npos) << c.what << ": " << problem;
		else
			EXPECT_EQ(problem, "") << c.what;
		// A readable file, however bad, gives way to the next save.
		EXPECT_TRUE(xOptions::SettingsSavable()) << c.what;
	}
}

// The parser steps over a UTF-8 character by the length its first byte
// announces: a lead byte just before the end of the file must not carry it
// past the end of the text. A declaration puts the parser in UTF-8; without
// one it reads single bytes. The sanitizers see such a read only when the
// parser copies what it walked over (its own library is not instrumented),
// so this case guards the shapes rather than proving every step.
TEST_F(SettingsFile, ALeadByteAtTheEndStaysInsideTheText)
{
	const std::string declaration = "<?xml version=\"1.0\" ?>";
	// Each text breaks off at a different place: in a tag name, an attribute name or value, the
	// declaration, element text, a comment, a CDATA section and an entity.
	const char* const starts[] = {
		"<", "<Vantor", "<Vantor><Options><joystick", "<Vantor a", "<Vantor a='", "<?xml version=",
		"<Vantor><Options><joystick>", "<!--", "<![CDATA[", "<Vantor><Options><joystick>q&",
	};
	for(const char* start : starts)
	{
		// In UTF-8, 0xC3 announces two bytes, 0xE2 three and 0xF2 four; 0xF7 and 0xFF are not
		// valid lead bytes.
		for(const int lead : { 0xC3, 0xE2, 0xF2, 0xF7, 0xFF })
		{
			for(const std::string& before : { std::string(), declaration })
			{
				const std::string file = before + start + char(lead);
				EXPECT_FALSE(Load(file)) << file;
				// Two more bytes follow here, so a announced length may end inside the text or
				// still reach past it.
				EXPECT_FALSE(Load(file + char(lead) + char(lead))) << file;
			}
		}
	}
}

TEST_F(SettingsFile, CarriageReturnsEndLinesAsInTheParsersOwnReading)
{
	// Mixes CR LF with a lone CR between the elements; neither may stop the options from being
	// found.
	EXPECT_TRUE(Load("<Vantor>\r\n<Options>\r<joystick>qaop</joystick>\r\n</Options></Vantor>\r\n"));
	EXPECT_EQ(Value("joystick"), "qaop");
}

// What the user set up around the file is respected: a FIFO neither blocks
// nor is replaced, a read-only file stays as it is, a link is written through.
TEST_F(SettingsFile, SpecialFilesLinksAndReadOnlyFiles)
{
	const std::string path = dir / "vantor.xml";
	// Opening a FIFO for reading normally waits for a writer. There is none here, so a plain open
	// would hang the test.
	ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
	EXPECT_FALSE(xOptions::LoadOptions());
	EXPECT_NE(std::string(xOptions::SettingsProblem()).find("not a regular file"), std::string::npos)
		<< xOptions::SettingsProblem();
	EXPECT_FALSE(xOptions::SettingsSavable());
	EXPECT_FALSE(xOptions::SaveOptions());
	struct stat st;
	// lstat looks at the entry itself, so a FIFO replaced by a regular file would be noticed.
	ASSERT_EQ(lstat(path.c_str(), &st), 0);
	EXPECT_TRUE(S_ISFIFO(st.st_mode));
	ASSERT_EQ(unlink(path.c_str()), 0);

	const std::string old = Wrap("<joystick>qaop</joystick>");
	ASSERT_TRUE(xTestFiles::WriteFile(path, old));
	// Readable but not writable: the load succeeds and the save is refused.
	ASSERT_EQ(chmod(path.c_str(), 0444), 0);
	EXPECT_TRUE(xOptions::LoadOptions());
	EXPECT_FALSE(xOptions::SettingsSavable());
	EXPECT_NE(std::string(xOptions::SettingsProblem()).find("read-only"), std::string::npos)
		<< xOptions::SettingsProblem();
	// Differs from the file's qaop, so a save that went through after all would change the text
	// compared below.
	Restore("joystick", "cursor");
	EXPECT_FALSE(xOptions::SaveOptions());
	EXPECT_EQ(xTestFiles::ReadText(path), old);
	ASSERT_EQ(unlink(path.c_str()), 0);

	const std::string real = dir / "real.xml";
	ASSERT_TRUE(xTestFiles::WriteFile(real, old));
	ASSERT_EQ(chmod(real.c_str(), 0600), 0);
	// The target is relative and is resolved from the directory that holds the link, so it names
	// the real.xml beside it.
	ASSERT_EQ(symlink("real.xml", path.c_str()), 0);
	EXPECT_TRUE(xOptions::LoadOptions());
	Restore("joystick", "cursor");
	EXPECT_TRUE(xOptions::SaveOptions()) << xOptions::SettingsProblem();
	// The save must neither replace the link with a regular file nor change the target's
	// permissions, which the 0777 mask separates from the file type bits.
	ASSERT_EQ(lstat(path.c_str(), &st), 0);
	EXPECT_TRUE(S_ISLNK(st.st_mode));
	ASSERT_EQ(stat(real.c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 0777, 0600u);
	EXPECT_NE(xTestFiles::ReadText(real).find("<joystick>cursor</joystick>"), std::string::npos);
}

TEST_F(SettingsFile, AFileThatCouldNotBeReadIsNeverReplaced)
{
	// The superuser is not held back by permission bits, so the read below would succeed.
	if(geteuid() == 0)
		GTEST_SKIP() << "every file is readable to the superuser";
	const std::string path = dir / "vantor.xml";
	ASSERT_TRUE(xTestFiles::WriteFile(path, Wrap("<joystick>qaop</joystick>")));
	// Writable but not readable: the save could go through as far as permissions are concerned,
	// and must be refused because the content could not be read first.
	ASSERT_EQ(chmod(path.c_str(), 0200), 0);
	EXPECT_FALSE(xOptions::LoadOptions());
	EXPECT_NE(std::string(xOptions::SettingsProblem()).find("cannot read"), std::string::npos);
	EXPECT_FALSE(xOptions::SaveOptions());
	// Makes the file readable again so that its content can be compared.
	chmod(path.c_str(), 0600);
	EXPECT_EQ(xTestFiles::ReadText(path), Wrap("<joystick>qaop</joystick>"));
}

}//namespace
