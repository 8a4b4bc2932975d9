// Z80 programs placed in the TR-DOS ROM page of a whole machine: a small
// assembler for the few instructions disk routines use, and a runner that
// executes frames until the program halts.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/dazuzo.h"
#include "core/memory.h"
#include "core/rom.h"
#include "disk/wd1793.h"
#include "z80/z80.h"

namespace rig
{
typedef std::vector<byte> Bytes;

// Emits machine code at `org`; labels may be used before they are placed.
class Asm
{
public:
	explicit Asm(word o) : org(o) {}

	word Here() const { return word(org + code.size()); }
	void Label(const std::string& name) { labels[name] = Here(); }

	void Di() { Emit({0xF3}); }
	void Halt() { Emit({0x76}); }
	void Nop() { Emit({0x00}); }
	void LdA(byte n) { Emit({0x3E, n}); }
	void LdB(byte n) { Emit({0x06, n}); }
	void LdC(byte n) { Emit({0x0E, n}); }
	void LdD(byte n) { Emit({0x16, n}); }
	void LdBC(word nn) { Emit({0x01, byte(nn), byte(nn >> 8)}); }
	void LdDE(word nn) { Emit({0x11, byte(nn), byte(nn >> 8)}); }
	void LdHL(word nn) { Emit({0x21, byte(nn), byte(nn >> 8)}); }
	void LdIX(word nn) { Emit({0xDD, 0x21, byte(nn), byte(nn >> 8)}); }
	void OutA(byte port) { Emit({0xD3, port}); }   // OUT (n),A: 11 T-states
	void InA(byte port) { Emit({0xDB, port}); }    // IN A,(n): 11
	void Out(byte port, byte v) { LdA(v), OutA(port); }
	void AndN(byte n) { Emit({0xE6, n}); }         // 7
	void CpN(byte n) { Emit({0xFE, n}); }
	void IncA() { Emit({0x3C}); }
	void DecD() { Emit({0x15}); }
	void IncDE() { Emit({0x13}); }                 // 6
	void IncHL() { Emit({0x23}); }
	void IncIX() { Emit({0xDD, 0x23}); }
	void LdAtHLA() { Emit({0x77}); }               // LD (HL),A: 7
	void LdAAtHL() { Emit({0x7E}); }
	void LdAtIXA() { Emit({0xDD, 0x77, 0x00}); }
	void LdAtNNA(word nn) { Emit({0x32, byte(nn), byte(nn >> 8)}); }
	void LdAAtNN(word nn) { Emit({0x3A, byte(nn), byte(nn >> 8)}); }
	void LdAtNNDE(word nn) { Emit({0xED, 0x53, byte(nn), byte(nn >> 8)}); }
	void LdAtNNHL(word nn) { Emit({0x22, byte(nn), byte(nn >> 8)}); }
	void LdAD() { Emit({0x7A}); }
	void ExSPHL() { Emit({0xE3}); }                // 19
	void PushHL() { Emit({0xE5}); }
	void PopHL() { Emit({0xE1}); }
	void Ini() { Emit({0xED, 0xA2}); }             // 16
	void Outi() { Emit({0xED, 0xA3}); }            // 16
	void Jr(const std::string& l) { Rel(0x18, l); }     // 12
	void JrZ(const std::string& l) { Rel(0x28, l); }    // 12 / 7
	void JrNZ(const std::string& l) { Rel(0x20, l); }
	void Djnz(const std::string& l) { Rel(0x10, l); }
	void Jp(const std::string& l) { Abs(0xC3, l); }     // 10
	void JpM(const std::string& l) { Abs(0xFA, l); }    // 10
	void JpNZ(const std::string& l) { Abs(0xC2, l); }
	void Call(const std::string& l) { Abs(0xCD, l); }
	void Ret() { Emit({0xC9}); }

	// Resolves the labels; the code is then ready to load.
	const Bytes& Code()
	{
		for(const Fix& f : fixes)
		{
			const auto it = labels.find(f.label);
			EXPECT_NE(it, labels.end()) << f.label;
			if(it == labels.end())
				continue;
			if(f.relative)
			{
				const int d = int(it->second) - int(org + f.at + 1);
				EXPECT_TRUE(d >= -128 && d <= 127) << f.label;
				code[f.at] = byte(d);
			}
			else
			{
				code[f.at] = byte(it->second);
				code[f.at + 1] = byte(it->second >> 8);
			}
		}
		return code;
	}

	const word org;

private:
	struct Fix
	{
		size_t at;
		std::string label;
		bool relative;
	};
	void Emit(std::initializer_list<int> bytes)
	{
		for(int b : bytes)
			code.push_back(byte(b));
	}
	void Rel(byte op, const std::string& l)
	{
		Emit({op, 0});
		fixes.push_back(Fix{code.size() - 1, l, true});
	}
	void Abs(byte op, const std::string& l)
	{
		Emit({op, 0, 0});
		fixes.push_back(Fix{code.size() - 2, l, false});
	}
	Bytes code;
	std::map<std::string, word> labels;
	std::vector<Fix> fixes;
};

struct Machine : ::testing::Test
{
	enum { PROGRAM = 0x0100, STACK = 0x6000 };

	std::unique_ptr<eDazuzo> machine{new eDazuzo};
	eWD1793& fdc = *machine->Get<eWD1793>();
	eRom& rom = *machine->Get<eRom>();
	eZ80& cpu = *machine->CPU();
	eMemory& memory = *machine->Memory();

	// Places the program in the TR-DOS ROM page and starts it there.
	void Load(Asm& a)
	{
		const Bytes& code = a.Code();
		memcpy(memory.Get(eMemory::P_ROM_DOS) + a.org, code.data(), code.size());
		rom.SetPage(eMemory::P_ROM_DOS);
		cpu.pc = a.org;
		cpu.sp = STACK;
		cpu.iff1 = cpu.iff2 = 0;
		cpu.halted = 0;
	}
	// Runs whole frames until the program halts.
	bool Run(int max_frames = 5000)
	{
		for(int f = 0; f < max_frames; ++f)
		{
			machine->Update();
			if(cpu.halted)
				return true;
		}
		ADD_FAILURE() << "the program did not halt";
		return false;
	}
	byte Peek(word a) const { return memory.Read(a); }
	Bytes Peek(word a, size_t n) const
	{
		Bytes b(n);
		for(size_t i = 0; i < n; ++i)
			b[i] = memory.Read(word(a + i));
		return b;
	}
	void Poke(word a, const Bytes& b)
	{
		for(size_t i = 0; i < b.size(); ++i)
			memory.Write(word(a + i), b[i]);
	}
};
}
