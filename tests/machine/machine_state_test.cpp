// Protects the full machine state: a machine restored from a state taken at
// an awkward moment runs on exactly as the original, picture, sound and RAM.
#include <algorithm>

#include <gtest/gtest.h>

#include "machine/machine_state.h"
#include "core/ula.h"
#include "sound/covox.h"
#include "tests/machine/busy_machine.h"
#include "tests/machine/state_sections.h"

namespace
{
using xBusy::Bytes;

// What one frame leaves behind: the picture, every sound source's samples,
// all RAM and the registers the program shows.
struct eFrame
{
	Bytes picture;
	std::vector<dword> samples[3];
	Bytes ram;
	word pc, sp, af;
	int t;
	dword tape_position;

	bool operator==(const eFrame& o) const
	{
		return picture == o.picture && samples[0] == o.samples[0] && samples[1] == o.samples[1] &&
			samples[2] == o.samples[2] && ram == o.ram && pc == o.pc && sp == o.sp && af == o.af && t == o.t &&
			tape_position == o.tape_position;
	}
};

std::vector<dword> Take(eDeviceSound& s)
{
	const dword n = s.ReadyBytes() / eDeviceSound::BYTES_PER_SAMPLE;
	std::vector<dword> v(s.SampleBuffer(), s.SampleBuffer() + n);
	s.ConsumeSamples();
	return v;
}

eFrame RunFrame(eDazuzo& m)
{
	m.Update();
	eFrame f;
	const byte* screen = m.Get<eUla>()->Screen();
	f.picture.assign(screen, screen + eUla::WIDTH * eUla::HEIGHT);
	f.samples[0] = Take(*m.Get<eBeeper>());
	f.samples[1] = Take(*m.Get<eAY>());
	f.samples[2] = Take(*m.Get<eTape>());
	const byte* ram = m.Memory()->Get(eMemory::P_RAM0);
	f.ram.assign(ram, ram + 8 * eMemory::PAGE_SIZE);
	const eZ80& cpu = *m.CPU();
	f.pc = cpu.pc;
	f.sp = cpu.sp;
	f.af = cpu.af;
	f.t = cpu.T();
	f.tape_position = m.Get<eTape>()->PlayPosition();
	return f;
}

// Runs both for frames frames; the first frame after a load redraws the
// picture the state does not hold, so every frame is compared.
void ExpectSameRun(eDazuzo& a, eDazuzo& b, int frames)
{
	for(int i = 0; i < frames; ++i)
	{
		const eFrame fa = RunFrame(a), fb = RunFrame(b);
		ASSERT_TRUE(fa == fb) << "frame " << i << " after the load";
		// And everything else a state holds, field by field.
		Bytes sa(a.StateSize()), sb(b.StateSize());
		ASSERT_TRUE(a.SaveState(sa.data(), sa.size()) && b.SaveState(sb.data(), sb.size()));
		ASSERT_TRUE(sa == sb) << "frame " << i << " after the load";
	}
}

Bytes Save(const eDazuzo& m, bool disks)
{
	Bytes state(disks ? xState::StateSizeWithDisks(m) : m.StateSize());
	if(disks)
		EXPECT_EQ(xState::SaveStateWithDisks(m, state.data(), state.size()), state.size());
	else
		EXPECT_TRUE(m.SaveState(state.data(), state.size()));
	return state;
}

// The moments a state is taken at, found by running the original on.
enum eMoment { M_SECTOR_READ, M_INTERRUPT_HANDLER, M_TAPE_PLAYING, M_LATE_FRAME_END, M_EI_PENDING };

bool Reached(eDazuzo& m, eMoment moment)
{
	const eZ80& cpu = *m.CPU();
	switch(moment)
	{
	case M_SECTOR_READ: return m.Get<eWD1793>()->Busy();
	case M_INTERRUPT_HANDLER: return cpu.pc >= xBusy::HANDLER && cpu.pc < xBusy::HANDLER_END;
	case M_TAPE_PLAYING: return m.Get<eTape>()->IsStarted() && m.Get<eTape>()->PlayPosition() > 100;
	case M_LATE_FRAME_END: return cpu.T() > 8;
	// Interrupts on outside the handler; the test then makes the frame end
	// just after an EI, so that the next frame must refuse the interrupt once.
	case M_EI_PENDING: return cpu.iff1 && cpu.T() > 0 && (cpu.pc < xBusy::HANDLER || cpu.pc >= xBusy::HANDLER_END);
	}
	return false;
}

struct eCase
{
	eMoment moment;
	bool writes;
	bool disks;
	const char* name;
};

class StateRoundTrip : public ::testing::TestWithParam<eCase> {};

TEST_P(StateRoundTrip, RestoredMachineRunsOnIdentically)
{
	const eCase c = GetParam();
	const Bytes program = xBusy::Program(c.writes);
	ASSERT_FALSE(program.empty());
	std::unique_ptr<eDazuzo> a = xBusy::Machine(program);
	// Well into the program, then on to the moment.
	for(int i = 0; i < 30; ++i)
		RunFrame(*a);
	for(int frame = 0; frame < 400 && !Reached(*a, c.moment); ++frame)
		RunFrame(*a);
	ASSERT_TRUE(Reached(*a, c.moment)) << c.name;
	if(c.moment == M_EI_PENDING)
		a->CPU()->ei_tact = a->CPU()->T();
	// The program got somewhere: interrupts, passes, a tape on the move.
	ASSERT_GT(a->Memory()->Read(xBusy::COUNTER) + a->Memory()->Read(xBusy::PASSES), 0);
	const Bytes state = Save(*a, c.disks);

	std::unique_ptr<eDazuzo> b(new eDazuzo);
	xBusy::Prepare(*b, program);
	ASSERT_TRUE(b->LoadState(state.data(), state.size())) << c.name;
	EXPECT_EQ(Save(*b, c.disks), state) << "saved again at once";
	ExpectSameRun(*a, *b, 60);
	if(c.writes)
	{
		byte sa[256], sb[256];
		ASSERT_TRUE(a->Get<eWD1793>()->Drive(0).ReadSector(0, 0, xBusy::WRITTEN_SECTOR, sa));
		ASSERT_TRUE(b->Get<eWD1793>()->Drive(0).ReadSector(0, 0, xBusy::WRITTEN_SECTOR, sb));
		EXPECT_EQ(0, memcmp(sa, sb, 256));
	}
}

INSTANTIATE_TEST_SUITE_P(Moments, StateRoundTrip, ::testing::Values(
	eCase{ M_SECTOR_READ, false, false, "sector read" },
	eCase{ M_INTERRUPT_HANDLER, false, false, "interrupt handler" },
	eCase{ M_TAPE_PLAYING, false, false, "tape playing" },
	eCase{ M_LATE_FRAME_END, false, false, "frame ended late" },
	eCase{ M_EI_PENDING, false, false, "frame ended on an EI" },
	eCase{ M_SECTOR_READ, true, true, "disk written, contents in the state" },
	eCase{ M_INTERRUPT_HANDLER, true, true, "disk written, in the handler" }));

TEST(MachineState, SizeIsFixed)
{
	const Bytes program = xBusy::Program(false);
	std::unique_ptr<eDazuzo> a = xBusy::Machine(program);
	const size_t size = a->StateSize();
	for(int i = 0; i < 30; ++i)
	{
		RunFrame(*a);
		EXPECT_EQ(a->StateSize(), size);
	}
	std::unique_ptr<eDazuzo> fresh(new eDazuzo);
	EXPECT_EQ(fresh->StateSize(), size);
	Bytes small(size - 1);
	EXPECT_FALSE(a->SaveState(small.data(), small.size()));
}

// Every truncation and every single-byte change of the framing fails or
// loads; a failed load leaves the machine exactly as it was.
TEST(MachineState, DamagedStatesChangeNothing)
{
	const Bytes program = xBusy::Program(true);
	std::unique_ptr<eDazuzo> a = xBusy::Machine(program);
	for(int i = 0; i < 20; ++i)
		RunFrame(*a);
	const Bytes good = Save(*a, true);
	// The program has written to the disk: its contents are in the state.
	ASSERT_TRUE(a->Get<eWD1793>()->Drive(0).changed);
	ASSERT_GT(good.size(), a->StateSize());
	std::unique_ptr<eDazuzo> b;
	auto fresh = [&]() {
		b = xBusy::Machine(program);
		for(int i = 0; i < 3; ++i)
			RunFrame(*b);
	};
	fresh();
	const Bytes before = Save(*b, true);
	auto expect_unchanged = [&](const Bytes& bad, const char* what, size_t at) {
		if(b->LoadState(bad.data(), bad.size()))
		{
			// A change that still makes a legal state: start again.
			fresh();
			return false;
		}
		EXPECT_EQ(Save(*b, true), before) << what << " at " << at;
		return true;
	};
	const size_t cuts[] = { 0, 3, 7, 8, 17, 100, good.size() / 2, good.size() - 1 };
	for(size_t n : cuts)
	{
		Bytes cut(good.begin(), good.begin() + long(n));
		EXPECT_TRUE(expect_unchanged(cut, "truncated", n)) << n;
	}
	// Magic, format version, section count, a tag, a version, a length.
	const size_t framing[] = { 0, 4, 6, 8, 12, 14 };
	for(size_t at : framing)
	{
		Bytes bad = good;
		bad[at] ^= 0x5A;
		EXPECT_TRUE(expect_unchanged(bad, "framing", at)) << at;
	}
	// Out-of-range values in the sections: flip bytes across the whole
	// state; many changes are legal values, but none may half-load.
	int refused = 0;
	std::vector<size_t> places;
	for(size_t at = 8; at < 120; ++at)
		places.push_back(at);
	for(size_t at = 120; at < good.size(); at += good.size() / 30)
		places.push_back(at);
	for(size_t at : places)
	{
		Bytes bad = good;
		bad[at] ^= 0xFF;
		if(expect_unchanged(bad, "value", at))
			++refused;
	}
	EXPECT_GT(refused, 0);
	Bytes extra = good;
	extra.push_back(0);
	EXPECT_TRUE(expect_unchanged(extra, "trailing byte", good.size()));
}

// A disk that is not the one the state names: kept while the controller
// is idle, refused while it is busy on it.
TEST(MachineState, OtherDiskOnlyWhileIdle)
{
	const Bytes program = xBusy::Program(false);
	std::unique_ptr<eDazuzo> a = xBusy::Machine(program);
	int frame = 0;
	for(; frame < 400 && !a->Get<eWD1793>()->Busy(); ++frame)
		RunFrame(*a);
	ASSERT_TRUE(a->Get<eWD1793>()->Busy());
	const Bytes state = Save(*a, false);
	std::unique_ptr<eDazuzo> b(new eDazuzo);
	xBusy::Prepare(*b, program);
	b->Get<eWD1793>()->Drive(0).NewTrdosDisk();
	EXPECT_FALSE(b->LoadState(state.data(), state.size()));
}
}

// 512K of RAM: all 32 pages travel, the mode with them, and the state grows.
TEST(MachineState, Memory512kTravels)
{
	std::unique_ptr<eDazuzo> a(new eDazuzo);
	const size_t size_128k = a->StateSize();
	a->Memory512k(true);
	EXPECT_EQ(a->StateSize(), size_128k + 24 * eMemory::PAGE_SIZE);
	// Bank 21: bits 0-2 = 5, bits 6-7 = 2.
	a->Devices().Out(0x7FFD, 0x85, 0);
	ASSERT_EQ(a->Memory()->PageOf(3), eMemory::P_RAM0 + 21);
	for(int i = 0; i < 256; ++i)
		a->Memory()->Write(word(0xC000 + i * 7), byte(i));
	const Bytes state = Save(*a, false);
	std::unique_ptr<eDazuzo> b(new eDazuzo);
	ASSERT_TRUE(b->LoadState(state.data(), state.size()));
	EXPECT_TRUE(b->Memory512k());
	EXPECT_EQ(b->Memory()->PageOf(3), eMemory::P_RAM0 + 21);
	EXPECT_EQ(0, memcmp(a->Memory()->Get(eMemory::P_RAM0), b->Memory()->Get(eMemory::P_RAM0),
		eMemory::RAM_PAGES * eMemory::PAGE_SIZE));
	// And back: a 128K state makes a 512K machine a 128K one again.
	std::unique_ptr<eDazuzo> c(new eDazuzo);
	const Bytes small = Save(*c, false);
	ASSERT_TRUE(b->LoadState(small.data(), small.size()));
	EXPECT_FALSE(b->Memory512k());
	EXPECT_EQ(b->StateSize(), size_128k);
}

// The RAM windows of a state must name RAM pages: a ROM page there would be
// writable through that window and the machine's ROM changed for good.
TEST(MachineState, RomPagesInRamWindowsAreRefused)
{
	std::unique_ptr<eDazuzo> a(new eDazuzo);
	const Bytes good = Save(*a, false);
	const char tag[] = "MEM ";
	const auto mem = std::search(good.begin(), good.end(), tag, tag + 4);
	ASSERT_NE(mem, good.end());
	// Tag, section version, length, then the page of each window.
	const size_t pages_at = size_t(mem - good.begin()) + 4 + 2 + 4;
	ASSERT_TRUE(a->LoadState(good.data(), good.size()));
	for(int window = 1; window < 4; ++window)
	{
		for(int rom = eMemory::P_ROM_128; rom <= eMemory::P_ROM_DOS; ++rom)
		{
			Bytes bad = good;
			ASSERT_GE(bad[pages_at + size_t(window)], eMemory::P_RAM0) << window;
			bad[pages_at + size_t(window)] = byte(rom);
			std::unique_ptr<eDazuzo> b(new eDazuzo);
			const Bytes before = Save(*b, false);
			EXPECT_FALSE(b->LoadState(bad.data(), bad.size())) << "window " << window << " page " << rom;
			EXPECT_EQ(Save(*b, false), before) << "window " << window << " page " << rom;
			EXPECT_GE(b->Memory()->PageOf(window), eMemory::P_RAM0);
		}
	}
}

// The AY section names the chip's clock; a state with a zero clock is
// refused, never divided by.
TEST(MachineState, AZeroAyClockIsRefused)
{
	std::unique_ptr<eDazuzo> a(new eDazuzo);
	Bytes bad = Save(*a, false);
	const char tag[] = "AY  ";
	const auto ay = std::search(bad.begin(), bad.end(), tag, tag + 4);
	ASSERT_NE(ay, bad.end());
	// Tag, section version, length, the tick rate, then the clock.
	const size_t clock_at = size_t(ay - bad.begin()) + 4 + 2 + 4 + 4;
	ASSERT_NE(0, bad[clock_at] | bad[clock_at + 1] | bad[clock_at + 2] | bad[clock_at + 3]);
	for(size_t k = 0; k < 4; ++k)
		bad[clock_at + k] = 0;
	std::unique_ptr<eDazuzo> b(new eDazuzo);
	const Bytes before = Save(*b, false);
	EXPECT_FALSE(b->LoadState(bad.data(), bad.size()));
	EXPECT_EQ(Save(*b, false), before);
}

// TurboSound and the Covox: the second chip mid-tone, the chip select and
// the DAC's level travel, and the restored machine sounds the same.
TEST(MachineState, TurboSoundAndCovoxTravel)
{
	std::unique_ptr<eDazuzo> a(new eDazuzo);
	eDevices& d = a->Devices();
	d.Out(0xFFFD, 0xFE, 0);            // the second chip
	d.Out(0xFFFD, 7, 0);
	d.Out(0xBFFD, 0x3E, 0);            // tone A only
	d.Out(0xFFFD, 8, 0);
	d.Out(0xBFFD, 12, 0);
	d.Out(0xFFFD, 0, 0);
	d.Out(0xBFFD, 77, 0);
	d.Out(0x00FB, 0x9C, 0);
	for(int i = 0; i < 3; ++i)
		RunFrame(*a);
	a->Devices().Out(0x00FB, 0x31, 0);
	// The restored machine starts with empty sample buffers; so does the original.
	Take(*a->SecondAY());
	Take(*a->Get<eCovox>());
	const Bytes state = Save(*a, false);
	std::unique_ptr<eDazuzo> b(new eDazuzo);
	ASSERT_TRUE(b->LoadState(state.data(), state.size()));
	EXPECT_EQ(Save(*b, false), state);
	EXPECT_EQ(1, b->Get<eAY>()->ActiveChip());
	EXPECT_EQ(0x31, b->Get<eCovox>()->Value());
	for(int i = 0; i < 5; ++i)
	{
		RunFrame(*a);
		RunFrame(*b);
		const std::vector<dword> second_a = Take(*a->SecondAY()), second_b = Take(*b->SecondAY());
		const std::vector<dword> covox_a = Take(*a->Get<eCovox>()), covox_b = Take(*b->Get<eCovox>());
		ASSERT_FALSE(second_a.empty());
		EXPECT_EQ(second_a, second_b) << "frame " << i;
		EXPECT_EQ(covox_a, covox_b) << "frame " << i;
	}
	// The switches travel too.
	a->TurboSound(false);
	a->Covox(false);
	const Bytes off = Save(*a, false);
	ASSERT_TRUE(b->LoadState(off.data(), off.size()));
	EXPECT_FALSE(b->TurboSound());
	EXPECT_FALSE(b->Covox());
	EXPECT_EQ(*b->Devices().Writers(0x00FB), nullptr);
}

// A state from before TurboSound and the Covox (no TSND, no COVX) loads
// with the second chip reset and the Covox at 0.
TEST(MachineState, AStateWithoutTheAddOnsLoadsThemSilent)
{
	std::unique_ptr<eDazuzo> a(new eDazuzo);
	Bytes state = Save(*a, false);
	const Bytes stripped = xStateSections::Without(state, { "TSND", "COVX", "SPKR" });
	ASSERT_LT(stripped.size(), state.size());
	std::unique_ptr<eDazuzo> b(new eDazuzo);
	b->Devices().Out(0xFFFD, 0xFE, 0);
	b->Devices().Out(0xFFFD, 8, 0);
	b->Devices().Out(0xBFFD, 15, 0);
	b->Devices().Out(0x00FB, 0x44, 0);
	ASSERT_TRUE(b->LoadState(stripped.data(), stripped.size()));
	EXPECT_EQ(0, b->Get<eAY>()->ActiveChip());
	EXPECT_EQ(0, b->SecondAY()->Register(8));
	EXPECT_EQ(0, b->Get<eCovox>()->Value());
	// Without the optional sections the state is what the fuller one holds.
	EXPECT_EQ(Save(*b, false), state);
}
