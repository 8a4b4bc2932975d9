/*
 * Boots an emulated machine from a built disk, presses 3 and runs until a machine-code marker
 * shows or the frame limit passes, then prints system state and the screen as text. Arguments pick
 * the scenario, the limit and text to type afterwards.
 */
#include "tests/roms/machine_rig.h"
#include "tests/roms/disk_builder.h"
#include "z80/z80.h"
#include <cstdio>
#include <cstdlib>
using namespace xRomTest;
int main(int argc, char** argv)
{
	eDazuzo m;
	int scenario = argc > 1 ? atoi(argv[1]) : 0;
	// marker: paper red everywhere, then loop
	eBytes code = { 0x21,0x00,0x58, 0x11,0x01,0x58, 0x01,0xFF,0x02, 0x36,0x10, 0xED,0xB0, 0x18,0xFE };
	eBytes boot = Line(10, DosCommand(Tok(T_LOAD) + Quoted("marker") + Tok(T_CODE)))
		+ Line(20, Tok(T_RANDOMIZE) + Tok(T_USR) + Number(32768));
	std::vector<eDiskFile> files;
	// Scenario 1 leaves out the boot program and 2 makes no disk.
	if(scenario != 1) files.push_back(BasicFile("boot", boot, 10));
	files.push_back(CodeFile("marker", 32768, code));
	if(scenario != 2) MakeDisk(m, files);
	m.Reset();
	static int last = -1;
	// The lambda captures nothing, so the machine arrives through the context pointer and last has
	// to be static. PCS output starts once page 3 reaches 0x3d03.
	m.CPU()->StepHook([](eZ80* cpu, void* ctx){ eDazuzo* mm=(eDazuzo*)ctx; int p=mm->Get<eRom>()->Page(); static int n3d03=0; if(p==3 && cpu->pc==0x3d03) n3d03++; if(getenv("WATCH") && p==3 && (cpu->pc==strtol(getenv("WATCH"),0,16))) printf("at %04x mode %02x\n", cpu->pc, mm->Memory()->Read(0x5cbe)); if(n3d03 && getenv("PCS") && p==3) printf("pc %04x sp %04x a %02x\n", cpu->pc, cpu->sp, cpu->a); if(p!=last){ if(getenv("TRACE")) printf("page %d -> %d at pc %04x\n", last, p, cpu->pc); last=p;} }, &m);
	RunFrames(m, 5);
	Press(m, '3');
	int frames = argc > 2 ? atoi(argv[2]) : 200;
	for(int i = 0; i < frames; ++i)
	{
		m.Update();
		// The marker's LDIR fills upwards, 1 + 0x2FF = 768 bytes from 0x5800, so 0x5AFF is written
		// last.
		if(m.Memory()->Read(0x5800) == 0x10 && m.Memory()->Read(0x5AFF) == 0x10) { printf("marker at frame %d\n", i); break; }
	}
	printf("slot %02x%02x errsp %02x%02x errnr %02x\n", m.Memory()->Read(0xff55), m.Memory()->Read(0xff54), m.Memory()->Read(0x5c3e), m.Memory()->Read(0x5c3d), m.Memory()->Read(0x5c3a)); printf("page %d pc %04x sp %04x\n", m.Get<eRom>()->Page(), m.CPU()->pc, m.CPU()->sp);
	printf("%s", PictureText(m, Basic48Font(m)).c_str());
	if(argc > 3) { Type(m, argv[3]); RunFrames(m, 20); printf("%s", PictureText(m, Basic48Font(m)).c_str()); }
}
