// The Zilog Z80 processor of the machine, one instruction at a time.
//
// Time unit: T-states of the 3.5 MHz clock, counted from the start of the
// current video frame. Every instruction takes its documented Zilog time;
// there is no memory or I/O contention. Memory is reached through the window
// pointers of eMemory, ports through the device table's dispatch, and every
// memory write first lets the ULA draw up to the moment of the write.
// Not emulated: NMI, the data bus value of an IM 0/IM 2 acknowledge (IM 0
// behaves as IM 1, IM 2 reads its vector at I * 256 + 0xFF), the WAIT pin.
#pragma once

#include "core/devices.h"
#include "core/memory.h"
#include "core/rom.h"
#include "core/ula.h"

class eStateReader;
class eStateWriter;
class eZ80;
// Called before each instruction of a frame's main part while installed.
typedef void (*eStepHook)(eZ80* cpu, void* context);

class eZ80
{
public:
	// Executes the rest of an instruction once its opcode byte is fetched.
	typedef void (*eOp)(eZ80& cpu);
	// DDCB/FDCB operation: takes the operand byte, returns the result byte.
	typedef byte (*eXyCbOp)(eZ80& cpu, byte v);

	enum
	{
		OPCODE_FETCH_TACTS = 4,
		IM1_TACTS = 13,           // interrupt acceptance in IM 0 and IM 1
		IM2_TACTS = 19,
		IM1_VECTOR = 0x0038,
		IM2_VECTOR_LOW = 0xFF,    // the bus idles high: the table entry is at I * 256 + 0xFF
	};
	// Bits of F.
	enum
	{
		CF = 0x01,
		NF = 0x02,
		PF = 0x04,
		F3 = 0x08,
		HF = 0x10,
		F5 = 0x20,
		ZF = 0x40,
		SF = 0x80,
	};

	eZ80(eMemory& m, eDevices& devs, int tacts_per_frame);

	void Reset();
	// Runs from the current T-state to the end of the frame; the maskable
	// interrupt is offered while t < int_len. On return t holds the overshoot.
	void ExecuteFrame(int int_len);
	int T() const { return t; }
	int FrameTacts() const { return frame_tacts; }

	// Every register, the interrupt state, HALT, the pending EI and the
	// T-state within the frame. The step hook is the installer's to restore.
	void SaveState(eStateWriter& out) const;
	// Reads what SaveState wrote; changes the processor only when apply is
	// set and everything read is in range.
	bool LoadState(eStateReader& in, bool apply);

	void StepHook(eStepHook hook, void* context)
	{
		step_hook = hook;
		step_context = context;
	}
	eStepHook StepHook() const { return step_hook; }
	void* StepHookContext() const { return step_context; }

	// One whole instruction, with the TR-DOS ROM switch before its fetch
	// where the fetch traps.
	void Step()
	{
		const byte* block = code[pc >> 8];
		if(!block)
		{
			StepTrapped();
			return;
		}
		const byte op = block[pc];
		++pc;
		++r_low;
		t += OPCODE_FETCH_TACTS;
		normal_ops[op](*this);
	}
	// Step where the fetch traps: the ROM switch test, then the fetch.
	void StepTrapped();
	// Step with the hook first; only while a hook is in. The ROM switch
	// acts only where the fetch traps, as in Step.
	void StepWithHook()
	{
		if(!code[pc >> 8])
			rom.CheckDosSwitch(pc);
		step_hook(this, step_context);
		const byte op = Fetch();
		normal_ops[op](*this);
	}
	// Accepts the maskable interrupt now, whatever IFF1 says.
	void Interrupt();
	// HALT: idles in 4 T-state refresh cycles up to the frame end.
	void Halt();
	// R as Z80 code sees it.
	byte R() const { return byte((r_hi & 0x80) | (r_low & 0x7F)); }

	// Memory and port access used by the instruction handlers.
	byte Read(word addr) const { return memory.read[addr >> 14][addr & (eMemory::PAGE_SIZE - 1)]; }
	word Read16(word addr) const { return word(Read(addr) | (Read(word(addr + 1)) << 8)); }
	void Write(word addr, byte v)
	{
		// The ULA draws what the screen showed up to now before a byte of it
		// changes; other stores leave the picture alone.
		byte* w = memory.write[addr >> 14];
		if(!w)
			return;
		byte* const p = w + (addr & (eMemory::PAGE_SIZE - 1));
		if(ula.Watches(p) && t > ula.RenderedTact())
			ula.UpdateRay(t);
		*p = v;
	}
	void Write16(word addr, word v)
	{
		Write(addr, byte(v));
		Write(word(addr + 1), byte(v >> 8));
	}
	// An opcode byte: M1 cycle with its refresh.
	byte Fetch()
	{
		const byte op = Read(pc++);
		++r_low;
		t += OPCODE_FETCH_TACTS;
		return op;
	}
	// An operand byte or word at PC; its time is in the instruction's total.
	byte Imm() { return Read(pc++); }
	word Imm16()
	{
		const word v = Read16(pc);
		pc += 2;
		return v;
	}
	void Push(word v)
	{
		Write(--sp, byte(v >> 8));
		Write(--sp, byte(v));
	}
	word Pop()
	{
		const word v = Read16(sp);
		sp += 2;
		return v;
	}
	byte In(word port) { return devices.In(port, t); }
	void Out(word port, byte v) { devices.Out(port, v, t); }

	// memory.code, the first member: one load fewer per instruction.
	const byte* const* const code;
	eMemory& memory;
	eRom& rom;
	eUla& ula;
	eDevices& devices;
	eStepHook step_hook;
	void* step_context;
	int t;
	int im;
	// t right after the latest EI; an interrupt is refused while t equals it.
	int ei_tact;
	int frame_tacts;
	word pc, sp;
	byte r_low, i, r_hi, iff1, iff2, halted;
	word memptr;
	// Register pairs, little-endian: the high half is B, D, H, A, IXH, IYH.
	union { word ix; struct { byte xl, xh; }; };
	union { word iy; struct { byte yl, yh; }; };
	union { word bc; struct { byte c, b; }; };
	union { word de; struct { byte e, d; }; };
	union { word hl; struct { byte l, h; }; };
	union { word af; struct { byte f, a; }; };
	word alt_bc, alt_de, alt_hl, alt_af;

	eOp normal_ops[256];
	eOp cb_ops[256];
	eOp dd_ops[256];
	eOp fd_ops[256];
	eOp ed_ops[256];
	eXyCbOp xycb_ops[256];
	// Register codes 0-7 of the encoding: B, C, D, E, H, L, none, A.
	byte* reg_slots[8];

private:
	eZ80(const eZ80&) = delete;
	eZ80& operator=(const eZ80&) = delete;
};
