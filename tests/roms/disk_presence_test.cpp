// What a boot menu finds when it looks for a disk the way such shells do:
// Force Interrupt 0xD0, then the index bit of the status register counted
// over half a second. The machine first starts into its disk system from a
// disk made here, which loads and runs a program; the controller and drive
// are then as that disk system left them when the detection runs. The
// detection routine sits in the disk ROM's page, where the ports answer.
#include "tests/disk/z80_asm.h"
#include "tests/roms/dos_reference.h"

#include <gtest/gtest.h>

using namespace xRomTest;

namespace
{
enum { ROUTINE = 0x0100, STACK = 0x7F00, COUNT_AT = RESULT_BYTES };
// One turn of the disk is 0.2 s: half a second holds two or three index
// pulses, each seen as a rise and a fall of the bit.
enum { MIN_CHANGES = 4, MAX_CHANGES = 6 };

// 0xD0, then the changes of status bit 1 counted in HL over about
// 1 750 000 T-states (60 per pass), left at COUNT_AT.
rig::Bytes Detection()
{
	rig::Asm z(ROUTINE);
	z.Di();
	z.Out(0x1F, 0xD0);
	z.Db({ 0x1E, 0x00 });                   // LD E,0: the bit last seen
	z.LdHL(0);
	z.LdBC(29166);
	z.Label("poll");
	z.InA(0x1F);
	z.AndN(0x02);
	z.Db({ 0xBB });                         // CP E
	z.JrZ("same");
	z.Db({ 0x5F });                         // LD E,A
	z.IncHL();
	z.Label("same");
	z.Db({ 0x0B, 0x78, 0xB1 });             // DEC BC : LD A,B : OR C
	z.JrNZ("poll");
	z.LdAtNNHL(COUNT_AT);
	z.Halt();
	std::string bad;
	EXPECT_TRUE(z.Resolve(&bad)) << bad;
	return z.Code();
}

// The started program only says it has arrived.
std::vector<eDiskFile> BootDisk()
{
	const eBytes arrived = { 0x3E, DONE_MARK, 0x32, byte(RESULT_DONE), byte(RESULT_DONE >> 8),   // LD (RESULT_DONE),A
		0x18, 0xFE };                                                                             // JR $
	return {
		BasicFile("boot", Line(10, DosCommand(Tok(T_LOAD) + Quoted("probe") + Tok(T_CODE))) +
			Line(20, Tok(T_RANDOMIZE) + Tok(T_USR) + Number(32768)), 10),
		CodeFile("probe", 32768, arrived),
	};
}

// Runs the detection on the machine as the disk system left it; the number
// of changes of the index bit, or -1 when the routine did not end.
int IndexChanges(eDosRun& run)
{
	eDazuzo& m = run.m;
	const rig::Bytes code = Detection();
	memcpy(m.Memory()->Get(eMemory::P_ROM_DOS) + ROUTINE, code.data(), code.size());
	m.Get<eRom>()->SetPage(eMemory::P_ROM_DOS);
	eZ80& cpu = *m.CPU();
	cpu.pc = ROUTINE;
	cpu.sp = STACK;
	cpu.iff1 = cpu.iff2 = 0;
	cpu.halted = 0;
	for(int f = 0; f < 100 && !cpu.halted; ++f)
		m.Update();
	if(!cpu.halted)
		return -1;
	return run.Result(0) | (run.Result(1) << 8);
}

// With the disk in, the detection sees index pulses; with it taken out
// after the start, none.
void CheckDetection(eDos dos)
{
	for(bool eject : { false, true })
	{
		SCOPED_TRACE(eject ? "disk taken out" : "disk in");
		eDosRun run(dos, BootDisk());
		if(!run.ready)
			GTEST_SKIP() << "TR-DOS 5.03 and the original ROMs are not in ../shared/peers";
		run.ColdStart();
		ASSERT_TRUE(run.RunToDone(1500)) << run.Screen();
		if(eject)
			run.m.Get<eWD1793>()->Eject(0);
		const int changes = IndexChanges(run);
		if(eject)
			EXPECT_EQ(changes, 0);
		else
		{
			EXPECT_GE(changes, MIN_CHANGES);
			EXPECT_LE(changes, MAX_CHANGES);
		}
	}
}
}

TEST(DiskPresence, SeenUnderTheBuiltInDiskSystem)
{
	CheckDetection(DOS_BUILT_IN);
}

TEST(DiskPresence, SeenUnderTrdos503)
{
	CheckDetection(DOS_REFERENCE);
}
