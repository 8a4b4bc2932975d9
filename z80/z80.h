// Placeholder CPU with the interface the machine, the snapshots and the fast
// tape rely on; the full Z80 core replaces the body.
#pragma once

#include "core/devices.h"
#include "core/memory.h"

class eZ80;
// Called before each instruction of a frame's main part while installed.
typedef void (*eStepHook)(eZ80* cpu, void* context);

class eZ80
{
public:
	eZ80(eMemory& m, eDevices& d, int frame_tacts)
		: memory(m), devices(d), step_hook(nullptr), step_context(nullptr), t(0), im(0), ei_tact(0),
		  frame_tacts(frame_tacts)
	{
	}
	void Reset() {}
	void ExecuteFrame(int int_len) { (void)int_len; }
	int T() const { return t; }
	int FrameTacts() const { return frame_tacts; }

	void StepHook(eStepHook hook, void* context)
	{
		step_hook = hook;
		step_context = context;
	}
	eStepHook StepHook() const { return step_hook; }
	void* StepHookContext() const { return step_context; }

	eMemory& memory;
	eDevices& devices;
	eStepHook step_hook;
	void* step_context;
	int t;
	int im;
	int ei_tact;
	int frame_tacts;
	// Registers, little-endian pairs: the high half is B, D, H, A.
	word pc = 0, sp = 0;
	byte r_low = 0, i = 0, r_hi = 0, iff1 = 0, iff2 = 0, halted = 0;
	word memptr = 0;
	union { word ix = 0; struct { byte xl, xh; }; };
	union { word iy = 0; struct { byte yl, yh; }; };
	union { word bc = 0; struct { byte c, b; }; };
	union { word de = 0; struct { byte e, d; }; };
	union { word hl = 0; struct { byte l, h; }; };
	union { word af = 0; struct { byte f, a; }; };
	word alt_bc = 0, alt_de = 0, alt_hl = 0, alt_af = 0;
};
