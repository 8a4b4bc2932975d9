#include "z80/z80.h"

#include <cstring>

#include "z80/op_tables.h"

eZ80::eZ80(eMemory& m, eDevices& devs, int tacts_per_frame)
	: code(m.code), memory(m), rom(*devs.Get<eRom>()), ula(*devs.Get<eUla>()), devices(devs), step_hook(nullptr),
	  step_context(nullptr), t(0), im(0), ei_tact(0), frame_tacts(tacts_per_frame), pc(0), sp(0), r_low(0), i(0),
	  r_hi(0), iff1(0), iff2(0), halted(0), memptr(0), ix(0), iy(0), bc(0), de(0), hl(0), af(0), alt_bc(0),
	  alt_de(0), alt_hl(0), alt_af(0)
{
	memcpy(normal_ops, xZ80::normal_table, sizeof(normal_ops));
	memcpy(cb_ops, xZ80::cb_table, sizeof(cb_ops));
	memcpy(dd_ops, xZ80::dd_table, sizeof(dd_ops));
	memcpy(fd_ops, xZ80::fd_table, sizeof(fd_ops));
	memcpy(ed_ops, xZ80::ed_table, sizeof(ed_ops));
	memcpy(xycb_ops, xZ80::xycb_table, sizeof(xycb_ops));
	byte* const slots[8] = { &b, &c, &d, &e, &h, &l, nullptr, &a };
	memcpy(reg_slots, slots, sizeof(reg_slots));
}

void eZ80::Reset()
{
	pc = 0;
	i = 0;
	r_low = 0;
	r_hi = 0;
	iff1 = iff2 = 0;
	halted = 0;
	im = 0;
}

void eZ80::StepTrapped()
{
	rom.CheckDosSwitch(pc);
	const byte op = Fetch();
	normal_ops[op](*this);
}

void eZ80::ExecuteFrame(int int_len)
{
	// DI; HALT stops the processor for good: nothing can wake it.
	if(!iff1 && halted)
		return;
	while(t < int_len)
	{
		if(iff1 && t != ei_tact)
		{
			Interrupt();
			break;
		}
		Step();
		if(halted)
			break;
	}
	ei_tact = -1;
	if(halted)
	{
		// Still halted here only when the window was missed (a hook ran the
		// previous frame long): the processor keeps idling, it runs no code.
		if(t < frame_tacts)
			Halt();
	}
	else
	{
		// The frame length in a local: nothing an instruction does changes it,
		// and the compiler cannot know that of a member.
		const int end = frame_tacts;
		// A hook may take itself out within the frame: the rest of the
		// frame then runs without the per-instruction test.
		while(t < end && step_hook)
			StepWithHook();
		while(t < end)
			Step();
	}
	// An EI that ended the frame matches the next frame's first T-state.
	ei_tact -= frame_tacts;
	t -= frame_tacts;
}

void eZ80::Interrupt()
{
	// The acknowledge is an M1 cycle with its own refresh: R counts it.
	r_low = byte(r_low + 1);
	word vector;
	if(im == 2)
	{
		const word entry = word((i << 8) | IM2_VECTOR_LOW);
		vector = Read16(entry);
		t += IM2_TACTS;
	}
	else
	{
		vector = IM1_VECTOR;
		t += IM1_TACTS;
	}
	Push(pc);
	iff1 = iff2 = 0;
	halted = 0;
	memptr = pc = vector;
}

void eZ80::Halt()
{
	// n refresh cycles of 4 T-states reach the first boundary at or past the
	// frame end; an instruction that already ended past it idles no further.
	const int left = frame_tacts - t;
	int n = (left - 1) / 4 + 1;
	if(n < 0)
		n = 0;
	r_low = byte(r_low + n);
	t += 4 * n;
	halted = 1;
}
