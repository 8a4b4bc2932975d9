// Protects the real program's life cycle: it runs on SDL's dummy drivers, opens a file named on its command line, ends cleanly on SIGTERM with its settings saved, and says when there is no display.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

const char kProgram[] = VANTOR_BINARY_DIR "/host/vantor";

std::string Read(const std::string& path)
{
	std::ifstream f(path);
	std::stringstream s;
	s << f.rdbuf();
	return s.str();
}

// A scratch working directory, removed with what the program left in it.
struct eScratch
{
	std::string dir;
	eScratch()
	{
		char name[] = "/tmp/vantor-program-XXXXXX";
		if(mkdtemp(name))
			dir = name;
	}
	~eScratch()
	{
		for(const char* f : { "vantor.xml", "vantor.xml.tmp", "stdout.txt", "stderr.txt", "lsan.supp", "game.sna" })
			unlink((dir + "/" + f).c_str());
		rmdir(dir.c_str());
	}
	std::string Path(const char* name) const { return dir + "/" + name; }
};

// Starts the program in dir with the given environment changes and
// arguments; output goes to stdout.txt and stderr.txt there.
pid_t Start(const eScratch& s, const std::vector<std::pair<const char*, const char*>>& env,
            const std::vector<std::string>& args = {})
{
	const pid_t pid = fork();
	if(pid != 0)
		return pid;
	if(chdir(s.dir.c_str()) != 0)
		_exit(126);
	const int out = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
	const int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
	if(out < 0 || err < 0)
		_exit(126);
	dup2(out, 1);
	dup2(err, 2);
	// Under the leak checker: SDL 2, beneath the 1.2 interface, keeps a few
	// hundred bytes of its video mode to the end; our own leaks still count.
	if(FILE* supp = fopen("lsan.supp", "w"))
	{
		fputs("leak:libSDL2\n", supp);
		fclose(supp);
		setenv("LSAN_OPTIONS", "suppressions=lsan.supp:print_suppressions=0", 1);
	}
	for(const auto& e : env)
	{
		if(e.second)
			setenv(e.first, e.second, 1);
		else
			unsetenv(e.first);
	}
	std::vector<char*> argv;
	argv.push_back(const_cast<char*>(kProgram));
	for(const std::string& a : args)
		argv.push_back(const_cast<char*>(a.c_str()));
	argv.push_back(nullptr);
	execv(kProgram, argv.data());
	_exit(127);
}

// Waits for the program to end; a hang guard, not a speed check.
bool Wait(pid_t pid, int* status)
{
	for(int i = 0; i < 1200; ++i)
	{
		const pid_t r = waitpid(pid, status, WNOHANG);
		if(r == pid)
			return true;
		if(r < 0 && errno != EINTR)
			return false;
		usleep(50 * 1000);
	}
	kill(pid, SIGKILL);
	waitpid(pid, status, 0);
	return false;
}

const std::vector<std::pair<const char*, const char*>> kDummyDrivers =
{
	{ "SDL_VIDEODRIVER", "dummy" }, { "SDL_AUDIODRIVER", "dummy" },
};

}//namespace

TEST(Program, RunsUntilSigtermAndSavesItsSettings)
{
	struct Case { const char* what; const char* settings; const char* joystick_after; bool hint; };
	static const Case cases[] =
	{
		{ "first run", nullptr, "<joystick>kempston</joystick>", true },
		{ "settings kept", "<?xml version=\"1.0\" ?><Vantor><Options><joystick>qaop</joystick>"
			"<sound>beeper</sound></Options></Vantor>", "<joystick>qaop</joystick>", false },
	};
	for(const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		eScratch s;
		ASSERT_FALSE(s.dir.empty());
		if(c.settings)
			std::ofstream(s.Path("vantor.xml")) << c.settings;
		const pid_t pid = Start(s, kDummyDrivers);
		ASSERT_GT(pid, 0);
		sleep(3);
		int status = 0;
		// Still running: it neither failed to start nor quit on its own.
		ASSERT_EQ(waitpid(pid, &status, WNOHANG), 0) << Read(s.Path("stderr.txt"));
		ASSERT_EQ(kill(pid, SIGTERM), 0);
		ASSERT_TRUE(Wait(pid, &status));
		ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
		EXPECT_EQ(WEXITSTATUS(status), 0) << Read(s.Path("stderr.txt"));
		EXPECT_EQ(Read(s.Path("stderr.txt")).find("vantor:"), std::string::npos) << Read(s.Path("stderr.txt"));

		const std::string xml = Read(s.Path("vantor.xml"));
		EXPECT_NE(xml.find("<Vantor>"), std::string::npos) << xml;
		EXPECT_NE(xml.find("<last_file>/</last_file>"), std::string::npos) << xml;
		EXPECT_NE(xml.find(c.joystick_after), std::string::npos) << xml;
		if(c.settings)
		{
			EXPECT_NE(xml.find("<sound>beeper</sound>"), std::string::npos) << xml;
		}
		const bool hint = Read(s.Path("stdout.txt")).find("Escape         START (menu)") != std::string::npos;
		EXPECT_EQ(hint, c.hint);
	}
}

// The numbers of the program's --report line, or -1 each when it is missing.
struct eReport
{
	double machine_frames = -1, host_frames = -1, seconds = -1, rate = -1;
};

eReport Report(const std::string& out)
{
	eReport r;
	const size_t at = out.rfind("machine frames: ");
	if(at == std::string::npos || sscanf(out.c_str() + at, "machine frames: %lf host frames: %lf seconds: %lf frames/s: %lf",
	                                     &r.machine_frames, &r.host_frames, &r.seconds, &r.rate) != 4)
		return eReport();
	return r;
}

// Host frames of 20.48 ms against the wall clock, emulated frames against
// both: the machine stands still while the menu is open and runs at its own
// rate while the on-screen keyboard is.
TEST(Program, TheMenuStandsTheMachineStillTheKeyboardLetsItRunAtRealSpeed)
{
	enum { HOST_FRAMES = 150, OPEN_AT = 20 };
	struct Case { const char* what; const char* key; double machine_frames; };
	const Case cases[] = {
		{ "nothing open", nullptr, HOST_FRAMES },
		{ "the menu open", "START", OPEN_AT },
		{ "the on-screen keyboard open", "SELECT", HOST_FRAMES },
	};
	for(const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		eScratch s;
		ASSERT_FALSE(s.dir.empty());
		std::vector<std::string> args = { "--quit-after", std::to_string(int(HOST_FRAMES)), "--report" };
		if(c.key)
		{
			args.push_back("--key");
			args.push_back(std::to_string(int(OPEN_AT)) + ":" + c.key);
		}
		const pid_t pid = Start(s, kDummyDrivers, args);
		ASSERT_GT(pid, 0);
		int status = 0;
		ASSERT_TRUE(Wait(pid, &status));
		ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Read(s.Path("stderr.txt"));
		const eReport r = Report(Read(s.Path("stdout.txt")));
		EXPECT_EQ(r.host_frames, double(HOST_FRAMES)) << Read(s.Path("stdout.txt"));
		EXPECT_NEAR(r.machine_frames, c.machine_frames, 2.0);
		// 48.83 host frames a second; the first few fill the sound queue at once.
		EXPECT_NEAR(r.host_frames / r.seconds, 48.83, 3.0);
	}
}

// L and R held together run the machine at full speed, the picture still
// shown once per host frame; letting go returns to real speed.
TEST(Program, LAndRHeldTogetherRunTurbo)
{
	eScratch s;
	ASSERT_FALSE(s.dir.empty());
	const pid_t pid = Start(s, kDummyDrivers, { "--quit-after", "100", "--report", "--key", "10:BUTTON_L:50",
	                                            "--key", "11:BUTTON_R:40" });
	ASSERT_GT(pid, 0);
	int status = 0;
	ASSERT_TRUE(Wait(pid, &status));
	ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Read(s.Path("stderr.txt"));
	const eReport r = Report(Read(s.Path("stdout.txt")));
	EXPECT_EQ(r.host_frames, 100.0);
	// 40 host frames of turbo run far more than 40 machine frames.
	EXPECT_GT(r.machine_frames, 100.0 + 200.0) << Read(s.Path("stdout.txt"));
	// The sound queue is filled at once at the start and again after the
	// turbo: a few host frames come early.
	EXPECT_NEAR(r.host_frames / r.seconds, 48.83, 8.0);
}

TEST(Program, WithoutADisplayItSaysSoInOneLine)
{
	eScratch s;
	ASSERT_FALSE(s.dir.empty());
	// No X11, no Wayland, no driver named: SDL would pick an invisible one.
	const pid_t pid = Start(s, { { "SDL_VIDEODRIVER", nullptr }, { "DISPLAY", nullptr },
		{ "WAYLAND_DISPLAY", nullptr }, { "XDG_RUNTIME_DIR", s.dir.c_str() }, { "SDL_AUDIODRIVER", "dummy" } });
	ASSERT_GT(pid, 0);
	int status = 0;
	ASSERT_TRUE(Wait(pid, &status));
	ASSERT_TRUE(WIFEXITED(status));
	EXPECT_NE(WEXITSTATUS(status), 0);
	const std::string err = Read(s.Path("stderr.txt"));
	EXPECT_EQ(err.find("vantor: no display found"), 0u) << err;
	EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
}

// A 48K snapshot whose program writes a marker into the screen and halts.
std::string MarkerSnapshot()
{
	const int header = 27, ram = 49152;
	std::string sna(header + ram, '\0');
	sna[23] = char(0xF0); // SP = 0xFFF0, where PC = 0x8000 is stacked
	sna[24] = char(0xFF);
	sna[25] = 1;
	sna[header + 0x8000 - 0x4000] = char(0x76); // HALT
	sna[header + 0xFFF0 - 0x4000] = 0x00;
	sna[header + 0xFFF1 - 0x4000] = char(0x80);
	return sna;
}

TEST(Program, OpensTheFileNamedOnItsCommandLine)
{
	struct Case { const char* what; bool exists; };
	for(const Case& c : { Case{ "a snapshot", true }, Case{ "a missing file", false } })
	{
		SCOPED_TRACE(c.what);
		eScratch s;
		ASSERT_FALSE(s.dir.empty());
		if(c.exists)
			std::ofstream(s.Path("game.sna"), std::ios::binary) << MarkerSnapshot();
		// Named relative to the program's working directory.
		const pid_t pid = Start(s, kDummyDrivers, { "game.sna" });
		ASSERT_GT(pid, 0);
		sleep(2);
		int status = 0;
		ASSERT_EQ(waitpid(pid, &status, WNOHANG), 0) << Read(s.Path("stderr.txt"));
		ASSERT_EQ(kill(pid, SIGTERM), 0);
		ASSERT_TRUE(Wait(pid, &status));
		ASSERT_TRUE(WIFEXITED(status));
		EXPECT_EQ(WEXITSTATUS(status), 0);
		// The last file is the one opened, by its full path.
		char* real_dir = realpath(s.dir.c_str(), nullptr);
		ASSERT_NE(real_dir, nullptr);
		const std::string full = std::string(real_dir) + "/game.sna";
		free(real_dir);
		const std::string xml = Read(s.Path("vantor.xml"));
		const std::string err = Read(s.Path("stderr.txt"));
		if(c.exists)
		{
			EXPECT_NE(xml.find("<last_file>" + full + "</last_file>"), std::string::npos) << xml;
			EXPECT_EQ(err.find("vantor:"), std::string::npos) << err;
		}
		else
		{
			EXPECT_NE(err.find("vantor: cannot open game.sna"), std::string::npos) << err;
		}
	}
}
