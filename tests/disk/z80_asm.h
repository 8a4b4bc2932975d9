// A small Z80 assembler for the instructions disk routines use: enough to
// write test and benchmark programs readably, with forward labels.
#pragma once

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "core/device.h"

namespace rig
{
// Turns calls into Z80 bytes in memory. Each instruction method appends its encoding at once,
// while jumps, calls and label loads append zero operands and queue a fix. Label() ties a name to
// the current address, and Resolve() then writes the real operands, so it has to run after the
// last instruction and label and before the bytes are used.
typedef std::vector<byte> Bytes;

// Emits machine code at `org`; labels may be used before they are placed.
class Asm
{
public:
	explicit Asm(word o) : org(o) {}

	// Address of the next byte to be emitted, so a label placed now names the instruction that
	// follows. With org 0x0100 and three bytes emitted it gives 0x0103.
	word Here() const { return word(org + code.size()); }
	// Placing the same name again moves the label, and every jump to it, earlier ones included,
	// resolves to the last place.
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
	// Overwrites A with the value sent; the flags stay as they were.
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
	void LdAB() { Emit({0x78}); }
	void IncB() { Emit({0x04}); }
	void IncD() { Emit({0x14}); }
	void OrAtHL() { Emit({0xB6}); }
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
	void LdHL(const std::string& l) { Abs(0x21, l); }
	void Ret() { Emit({0xC9}); }
	// Any other instruction, as its bytes.
	void Db(std::initializer_list<int> bytes) { Emit(bytes); }

	// Resolves the labels; false names a label missing or out of a relative
	// jump's reach in `bad`.
	bool Resolve(std::string* bad = nullptr)
	{
		// Stops at the first bad label; operands fixed before it stay patched.
		for(const Fix& f : fixes)
		{
			const auto it = labels.find(f.label);
			if(it == labels.end())
			{
				if(bad)
					*bad = f.label;
				return false;
			}
			if(f.relative)
			{
				// The Z80 counts a relative jump from the byte after its displacement. At org
				// 0x0100 a JR emitted first has its displacement at offset 1, so a jump to itself
				// gives 0x0100 - 0x0102 = -2, stored as 0xFE.
				const int d = int(it->second) - int(org + f.at + 1);
				if(d < -128 || d > 127)
				{
					if(bad)
						*bad = f.label;
					return false;
				}
				code[f.at] = byte(d);
			}
			else
			{
				// Low byte first, as the Z80 reads 16-bit operands.
				code[f.at] = byte(it->second);
				code[f.at + 1] = byte(it->second >> 8);
			}
		}
		return true;
	}
	// Label operands read as zero here until Resolve() has filled them in.
	const Bytes& Code() const { return code; }

	const word org;

private:
	struct Fix
	{
		// Offset in `code` of the operand's first byte, not of the opcode.
		size_t at;
		std::string label;
		bool relative;
	};
	// Takes ints so that opcodes and byte operands share one list without narrowing errors; only
	// the low eight bits of each are kept.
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

}
