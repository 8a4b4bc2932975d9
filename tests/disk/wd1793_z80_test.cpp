// Protects the Beta disk as TR-DOS code drives it: Z80 routines in the TR-DOS ROM page polling INTRQ and DRQ.
#include "tests/disk/beta_ports.h"
#include "tests/disk/z80_rig.h"

using namespace beta;
using namespace rig;

namespace
{
enum
{
	RESULT = 0x8000,   // DE count, then status bytes
	BUFFER = 0x8100,
	// Busy-wait loop: IN 11, INC DE 6, AND 7, JR 12; padded with two EX (SP),HL.
	WAIT_LOOP = 36,
	WAIT_LOOP_PADDED = 36 + 2 * 19,
	// Transfer loop: an idle poll takes 43 T-states, a byte 74.
	IDLE_POLL = 43,
	BYTE_POLL = 74,
};

// Counts in DE until INTRQ; the first IN ends 21 T-states after the command.
void WaitIntrq(Asm& a, const std::string& name, bool padded = false)
{
	a.LdDE(0);
	a.Label(name);
	a.InA(SYSTEM);
	a.IncDE();
	a.AndN(0x80);
	if(padded)
	{
		a.ExSPHL();
		a.ExSPHL();
	}
	a.JrZ(name);
}

// The iterations WaitIntrq makes for a command that lasts `tacts`.
int WaitCount(qword tacts, int loop)
{
	return int((tacts - 21 + loop - 1) / loop) + 1;
}

// The transfer loop of a disk routine: DRQ moves a byte through (HL), INTRQ
// ends it; DE counts the polls that found nothing. `delay` slows each byte.
void Transfer(Asm& a, const std::string& name, bool write, int delay = 0)
{
	a.Label(name);
	a.InA(SYSTEM);
	a.AndN(0xC0);
	a.JrNZ(name + "_event");
	a.IncDE();
	a.Jr(name);
	a.Label(name + "_event");
	a.JpM(name + "_done");
	if(write)
	{
		a.LdC(DATA);
		a.Outi();
	}
	else
	{
		a.InA(DATA);
		a.LdAtHLA();
		a.IncHL();
	}
	if(delay)
	{
		a.LdB(byte(delay));
		a.Label(name + "_delay");
		a.Djnz(name + "_delay");
	}
	a.Jp(name);
	a.Label(name + "_done");
}

void Restore(Asm& a, const std::string& name)
{
	a.Out(STATUS, 0x00);
	WaitIntrq(a, name);
}

Bytes Pattern(int seed)
{
	Bytes b(256);
	for(int i = 0; i < 256; ++i)
		b[i] = byte(seed * 13 + i * 5 + (i >> 4));
	return b;
}

word Word(const Bytes& b)
{
	return word(b[0] | (b[1] << 8));
}

struct Beta : Machine
{
	void SetUp() override { fdc.Drive(0).NewTrdosDisk(); }
};
}

TEST_F(Beta, RestoreFromCylinder5)
{
	for(byte rate : {0, 1, 3})
	{
		fdc.Drive(0).cylinder = 5;
		Asm a(PROGRAM);
		a.Di();
		a.Out(SYSTEM, SIDE_0);
		a.Out(TRACK, 5);
		a.Out(STATUS, rate);
		WaitIntrq(a, "wait");
		a.LdAtNNDE(RESULT);
		a.InA(STATUS);
		a.LdAtNNA(RESULT + 2);
		a.InA(TRACK);
		a.LdAtNNA(RESULT + 3);
		a.Halt();
		Load(a);
		ASSERT_TRUE(Run());
		const int step[4] = {21000, 42000, 70000, 105000};
		EXPECT_NEAR(Word(Peek(RESULT, 2)), WaitCount(70 + 5 * step[rate], WAIT_LOOP), 1) << int(rate);
		EXPECT_EQ(Peek(RESULT + 2) & 0x05, 0x04);   // TRACK 0, not busy
		EXPECT_EQ(Peek(RESULT + 3), 0);
		EXPECT_EQ(fdc.Drive(0).cylinder, 0);
	}
}

TEST_F(Beta, SeekBeyondTheLastCylinder)
{
	Asm a(PROGRAM);
	a.Di();
	a.Out(SYSTEM, SIDE_0);
	a.Out(DATA, 90);
	a.Out(STATUS, 0x10);
	WaitIntrq(a, "seek", true);
	a.LdAtNNDE(RESULT);
	a.InA(TRACK);
	a.LdAtNNA(RESULT + 2);
	// No track under the head: Read Address finds no ID in its window.
	a.Out(STATUS, 0xC0);
	WaitIntrq(a, "id", true);
	a.LdAtNNDE(RESULT + 3);
	a.InA(STATUS);
	a.LdAtNNA(RESULT + 5);
	a.Halt();
	Load(a);
	ASSERT_TRUE(Run());
	EXPECT_NEAR(Word(Peek(RESULT, 2)), WaitCount(70 + 90 * 21000, WAIT_LOOP_PADDED), 1);
	EXPECT_EQ(Peek(RESULT + 2), 90);
	EXPECT_EQ(fdc.Drive(0).cylinder, 86);
	EXPECT_NEAR(Word(Peek(RESULT + 3, 2)), WaitCount(3500000, WAIT_LOOP_PADDED), 1);
	EXPECT_EQ(Peek(RESULT + 5), 0x10);
}

TEST_F(Beta, ReadSectorByPollingDrq)
{
	struct Case
	{
		int delay;   // DJNZ rounds added to each byte
		byte status;
	};
	// 74 T-states per byte keeps up; 74 + 7 + 5 x 13 + 8 = 154 falls behind.
	const Case cases[] = {{0, 0x00}, {6, 0x04}};
	const Bytes data = Pattern(9);
	ASSERT_TRUE(fdc.Drive(0).WriteSector(0, 0, 9, data.data()));
	for(const Case& c : cases)
	{
		Asm a(PROGRAM);
		a.Di();
		a.Out(SYSTEM, SIDE_0);
		Restore(a, "restore");
		a.Out(SECTOR, 9);
		// Wait for the index pulse to begin, then start the read at once.
		a.Label("index_off");
		a.InA(STATUS);
		a.AndN(0x02);
		a.JrNZ("index_off");
		a.Label("index_on");
		a.InA(STATUS);
		a.AndN(0x02);
		a.JrZ("index_on");
		a.Out(STATUS, 0x80);
		a.LdDE(0);
		a.LdHL(BUFFER);
		Transfer(a, "read", false, c.delay);
		a.LdAtNNDE(RESULT);
		a.InA(STATUS);
		a.LdAtNNA(RESULT + 2);
		a.Halt();
		Load(a);
		ASSERT_TRUE(Run());
		EXPECT_EQ(Peek(RESULT + 2), c.status) << c.delay;
		if(c.delay)
		{
			EXPECT_NE(Peek(BUFFER, 256), data);
			continue;
		}
		EXPECT_EQ(Peek(BUFFER, 256), data);
		// Started just after the index: sector 9's data starts at byte 554,
		// a byte every 112 T-states, each in as it has passed, and the end
		// once the two CRC bytes have passed too.
		const int expected = (DataPos(1) + SECTOR_BYTES + DATA_CRC) * BYTE;
		const int measured = Word(Peek(RESULT, 2)) * IDLE_POLL + 256 * BYTE_POLL;
		EXPECT_NEAR(measured, expected, 3 * IDLE_POLL);
	}
}

TEST_F(Beta, ReadAbsentSector)
{
	Asm a(PROGRAM);
	a.Di();
	a.Out(SYSTEM, SIDE_0);
	Restore(a, "restore");
	a.Out(SECTOR, 17);
	a.Out(STATUS, 0x80);
	WaitIntrq(a, "search", true);
	a.LdAtNNDE(RESULT);
	a.InA(STATUS);
	a.LdAtNNA(RESULT + 2);
	a.Halt();
	Load(a);
	ASSERT_TRUE(Run());
	EXPECT_NEAR(Word(Peek(RESULT, 2)), WaitCount(3500000, WAIT_LOOP_PADDED), 1);
	EXPECT_EQ(Peek(RESULT + 2), 0x10);
}

TEST_F(Beta, WriteSectorThenReadItBack)
{
	const Bytes data = Pattern(3);
	Poke(BUFFER, data);
	Asm a(PROGRAM);
	a.Di();
	a.Out(SYSTEM, SIDE_1);
	Restore(a, "restore");
	a.Out(SECTOR, 3);
	a.Out(STATUS, 0xA0);
	a.LdHL(BUFFER);
	Transfer(a, "write", true);
	a.InA(STATUS);
	a.LdAtNNA(RESULT);
	a.Out(STATUS, 0x80);
	a.LdHL(BUFFER + 0x200);
	Transfer(a, "read", false);
	a.InA(STATUS);
	a.LdAtNNA(RESULT + 1);
	a.Halt();
	Load(a);
	ASSERT_TRUE(Run());
	EXPECT_EQ(Peek(RESULT), 0x00);
	EXPECT_EQ(Peek(RESULT + 1), 0x00);
	EXPECT_EQ(Peek(BUFFER + 0x200, 256), data);
	Bytes on_disk(256);
	ASSERT_TRUE(fdc.Drive(0).ReadSector(0, 1, 3, on_disk.data()));
	EXPECT_EQ(on_disk, data);
	ASSERT_TRUE(fdc.Drive(0).ReadSector(0, 0, 3, on_disk.data()));
	EXPECT_EQ(on_disk, Bytes(256, 0));   // side 0 untouched
}

TEST_F(Beta, ReadAddressSequence)
{
	const int commands = 18;
	Asm a(PROGRAM);
	a.Di();
	a.Out(SYSTEM, SIDE_0);
	Restore(a, "restore");
	a.Out(SECTOR, 0x77);
	a.LdHL(BUFFER);
	a.LdIX(RESULT);
	a.LdB(commands);
	a.Label("next");
	a.Out(STATUS, 0xC0);
	Transfer(a, "id", false);
	a.InA(STATUS);
	a.LdAtIXA();
	a.IncIX();
	a.Djnz("next");
	a.InA(SECTOR);
	a.LdAtIXA();
	a.Halt();
	Load(a);
	ASSERT_TRUE(Run());
	// One ID after the other as the disk turns: the interleave 1, 9, 2, 10 ...
	const Bytes ids = Peek(BUFFER, 6 * commands);
	for(int i = 0; i < commands; ++i)
	{
		const int k = i % 16;
		const int number = Interleave(k);
		EXPECT_EQ(Peek(word(RESULT + i)), 0x00) << i;
		EXPECT_EQ(ids[6 * i + 0], 0) << i;
		EXPECT_EQ(ids[6 * i + 1], 0) << i;
		EXPECT_EQ(ids[6 * i + 2], number) << i;
		EXPECT_EQ(ids[6 * i + 3], 1) << i;
		const eTrack& t = fdc.Drive(0).disk->tracks[0][0];
		EXPECT_EQ(ids[6 * i + 4], t.data[IdPos(k) + 4]) << i;
		EXPECT_EQ(ids[6 * i + 5], t.data[IdPos(k) + 5]) << i;
	}
	EXPECT_EQ(Peek(word(RESULT + commands)), 0x77);   // the sector register stays
}

namespace
{
// What a formatter sends for one standard track with sectors 1 to 16 in
// order, each filled with its own pattern (F5-F7 cannot be data here).
Bytes FormatStream(int cylinder, int side)
{
	Bytes s;
	auto put = [&s](int count, byte v) { s.insert(s.end(), size_t(count), v); };
	put(80, 0x4E);
	put(12, 0x00);
	put(3, 0xF6);
	put(1, 0xFC);
	for(int n = 1; n <= 16; ++n)
	{
		put(40, 0x4E);
		put(12, 0x00);
		put(3, 0xF5);
		s.insert(s.end(), {0xFE, byte(cylinder), byte(side), byte(n), 0x01, 0xF7});
		put(22, 0x4E);
		put(12, 0x00);
		put(3, 0xF5);
		put(1, 0xFB);
		for(byte v : Pattern(n))
			s.push_back(v >= 0xF5 && v <= 0xF7 ? 0x00 : v);
		put(1, 0xF7);
	}
	put(6250 - 32 - int(s.size()), 0x4E);
	return s;
}
}

TEST_F(Beta, WriteTrackThenReadEverySector)
{
	const word stream_at = 0x8200, sectors_at = 0xC000;
	const Bytes stream = FormatStream(1, 0);
	Poke(stream_at, stream);
	Asm a(PROGRAM);
	a.Di();
	a.Out(SYSTEM, SIDE_0);
	Restore(a, "restore");
	a.Out(DATA, 1);
	a.Out(STATUS, 0x10);
	WaitIntrq(a, "seek");
	a.Out(STATUS, 0xF0);
	a.LdHL(stream_at);
	Transfer(a, "format", true);
	a.InA(STATUS);
	a.LdAtNNA(RESULT);
	a.LdIX(RESULT + 1);
	a.LdHL(sectors_at);
	a.LdA(1);
	a.Label("sector");
	a.OutA(SECTOR);
	a.Out(STATUS, 0x80);
	Transfer(a, "read", false);
	a.InA(STATUS);
	a.LdAtIXA();
	a.IncIX();
	a.InA(SECTOR);
	a.IncA();
	a.CpN(17);
	a.JpNZ("sector");
	a.Halt();
	Load(a);
	ASSERT_TRUE(Run());
	EXPECT_EQ(Peek(RESULT), 0x00);
	EXPECT_EQ(fdc.Drive(0).disk->tracks[1][0].sector_count, 16);
	for(int n = 1; n <= 16; ++n)
	{
		EXPECT_EQ(Peek(word(RESULT + n)), 0x00) << n;
		const Bytes got = Peek(word(sectors_at + 256 * (n - 1)), 256);
		const Bytes sent(stream.begin() + 96 + 358 * (n - 1) + 100 - 2 * (n - 1) - 1,
		                 stream.begin() + 96 + 358 * (n - 1) + 100 - 2 * (n - 1) - 1 + 256);
		EXPECT_EQ(got, sent) << n;
	}
}

TEST_F(Beta, ForceInterruptDuringARead)
{
	const Bytes data = Pattern(4);
	fdc.Drive(0).WriteSector(0, 0, 4, data.data());
	Asm a(PROGRAM);
	a.Di();
	a.Out(SYSTEM, SIDE_0);
	Restore(a, "restore");
	a.Out(SECTOR, 4);
	a.Out(STATUS, 0x80);
	a.LdB(10);
	a.LdHL(BUFFER);
	a.Label("read");
	a.InA(SYSTEM);
	a.AndN(0x40);
	a.JrZ("read");
	a.InA(DATA);
	a.LdAtHLA();
	a.IncHL();
	a.Djnz("read");
	a.Out(STATUS, 0xD0);
	a.InA(SYSTEM);
	a.LdAtNNA(RESULT);
	a.InA(STATUS);
	a.LdAtNNA(RESULT + 1);
	a.InA(DATA);
	a.LdAtNNA(RESULT + 2);
	// Nothing more comes: a while later there is still no DRQ.
	a.LdB(0);
	a.Label("pause");
	a.Djnz("pause");
	a.InA(SYSTEM);
	a.LdAtNNA(RESULT + 3);
	a.Halt();
	Load(a);
	ASSERT_TRUE(Run());
	EXPECT_EQ(Peek(BUFFER, 10), Bytes(data.begin(), data.begin() + 10));
	// 0xD0 ends the read without an interrupt, and none comes later.
	EXPECT_EQ(Peek(RESULT), 0x3F);
	EXPECT_EQ(Peek(RESULT + 1) & 0x01, 0);
	EXPECT_EQ(Peek(RESULT + 2), data[9]);
	EXPECT_EQ(Peek(RESULT + 3), 0x3F);
}

TEST_F(Beta, SystemPortDriveAndSideBits)
{
	fdc.Drive(1).NewTrdosDisk();
	for(int d = 0; d < 2; ++d)
	{
		for(int s = 0; s < 2; ++s)
		{
			const Bytes marker(256, byte(0x10 * d + s + 1));
			fdc.Drive(d).WriteSector(0, s, 1, marker.data());
		}
	}
	const byte values[] = {0x3C, 0x2C, 0x3D, 0x2D, 0x3E};
	Asm a(PROGRAM);
	a.Di();
	a.LdIX(RESULT);
	a.LdHL(BUFFER);
	for(int i = 0; i < 5; ++i)
	{
		const std::string n = std::to_string(i);
		a.Out(SYSTEM, values[i]);
		Restore(a, "restore" + n);
		a.Out(SECTOR, 1);
		a.Out(STATUS, 0x80);
		a.LdHL(word(BUFFER + 0x100 * i));
		Transfer(a, "read" + n, false);
		a.InA(STATUS);
		a.LdAtIXA();
		a.IncIX();
	}
	a.Halt();
	Load(a);
	ASSERT_TRUE(Run());
	const int expect_first[4] = {0x01, 0x02, 0x11, 0x12};
	for(int i = 0; i < 4; ++i)
	{
		EXPECT_EQ(Peek(word(RESULT + i)), 0x00) << i;
		EXPECT_EQ(Peek(word(BUFFER + 0x100 * i)), expect_first[i]) << i;
	}
	// Drive 2 is empty: NOT READY, the read ends at once.
	EXPECT_EQ(Peek(word(RESULT + 4)) & 0x81, 0x80);
}

TEST_F(Beta, PortsAreIgnoredWhileTheTrdosRomIsOut)
{
	// The same accesses from code in RAM: the ROM pages back to 48K BASIC
	// before the first opcode there, and the controller sees nothing.
	const word code_at = 0x9000;
	Asm a(code_at);
	a.Di();
	a.Out(TRACK, 0x55);
	a.Out(SYSTEM, SIDE_0);
	a.Out(STATUS, 0x08);
	a.InA(STATUS);
	a.LdAtNNA(RESULT);
	a.Halt();
	Poke(code_at, Code(a));
	rom.SetPage(eMemory::P_ROM_DOS);
	cpu.pc = code_at;
	cpu.sp = STACK;
	cpu.halted = 0;
	ASSERT_TRUE(Run());
	EXPECT_EQ(rom.Page(), eMemory::P_ROM_48);
	// What the other devices on port 0x1F give (the Kempston joystick).
	EXPECT_EQ(Peek(RESULT), machine->Devices().In(STATUS, 0));
	rom.SetPage(eMemory::P_ROM_DOS);
	EXPECT_EQ(machine->Devices().In(TRACK, 0), 0x00);
	EXPECT_EQ(machine->Devices().In(STATUS, 0) & 0x01, 0x00);
	EXPECT_EQ(fdc.Drive(0).motor_off, 0u);   // no Restore ran
}
