// Runs one instruction case on the flat bus: registers and memory given as
// "NAME=value" tokens in, the same tokens checked out. Registers that the
// expectation does not name must keep their values, and so must every byte
// of memory it does not name.
//
// Tokens (values hex unless noted): A F B C D E H L IXH IXL IYH IYL I R IM
// IFF1 IFF2 HALT, AF BC DE HL AF' BC' DE' HL' IX IY SP PC MEMPTR, (addr)=byte;
// in only: T0=start T-state (decimal); out only: T=T-states taken, W=offset
// of the last memory write (0: none), IN=port@offset, OUT=port,value@offset
// (offsets decimal, from the start).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "tests/z80/flat_bus.h"

struct eCase
{
	const char* what;
	std::vector<byte> code;
	const char* in;
	const char* out;
	int steps;
};

class eCaseRunner
{
public:
	// Row 0 of the picture: a border segment 160 T-states wide, where the ULA
	// draws exactly up to each write.
	enum { BORDER_T0 = eUla::FIRST_ROW_TACT + 4, CODE_ORIGIN = 0x8000 };

	static void Run(const eCase& c)
	{
		SCOPED_TRACE(c.what);
		eFlatBus bus;
		eZ80& cpu = *bus.cpu;
		cpu.pc = CODE_ORIGIN;
		int t0 = BORDER_T0;
		for(const std::string& token : Tokens(c.in))
		{
			std::string name, value;
			ASSERT_TRUE(Split(token, name, value)) << token;
			if(name == "T0")
				t0 = atoi(value.c_str());
			else if(name[0] == '(')
				bus.At(word(Hex(name.substr(1)))) = byte(Hex(value));
			else
				ASSERT_TRUE(Set(cpu, name, Hex(value))) << token;
		}
		const word start = cpu.pc;
		for(size_t k = 0; k < c.code.size(); ++k)
			bus.At(word(start + k)) = c.code[k];
		cpu.t = t0;
		bus.ula->UpdateRay(t0);
		std::vector<byte> before(0x10000);
		for(int a = 0; a < 0x10000; ++a)
			before[a] = bus.At(word(a));
		std::vector<int> regs_before;
		for(const char* r : kRegisters)
			regs_before.push_back(Get(cpu, r));
		const int steps = c.steps ? c.steps : 1;
		for(int s = 0; s < steps; ++s)
			cpu.Step();

		std::vector<bool> named_reg(sizeof(kRegisters) / sizeof(kRegisters[0]), false);
		std::vector<bool> named_mem(0x10000, false);
		bool pc_named = false;
		for(const std::string& token : Tokens(c.out))
		{
			std::string name, value;
			ASSERT_TRUE(Split(token, name, value)) << token;
			if(name == "T")
				EXPECT_EQ(atoi(value.c_str()), cpu.t - t0) << "T-states";
			else if(name == "W")
				EXPECT_EQ(atoi(value.c_str()), bus.ula->RenderedTact() - t0) << "last write at";
			else if(name == "IN" || name == "OUT")
				CheckPort(bus, name == "OUT", value, t0);
			else if(name[0] == '(')
			{
				const word a = word(Hex(name.substr(1)));
				named_mem[a] = true;
				EXPECT_EQ(Hex(value), bus.At(a)) << token;
			}
			else
			{
				const int k = Index(name);
				ASSERT_GE(k, 0) << token;
				named_reg[k] = true;
				pc_named |= name == "PC";
				EXPECT_EQ(Hex(value), Get(cpu, name)) << token;
			}
		}
		if(!pc_named)
		{
			EXPECT_EQ(word(start + c.code.size()), cpu.pc) << "PC";
		}
		for(size_t k = 0; k < named_reg.size(); ++k)
		{
			if(!named_reg[k] && !Covered(kRegisters[k], named_reg) && strcmp(kRegisters[k], "PC") &&
			   strcmp(kRegisters[k], "R"))
			{
				EXPECT_EQ(regs_before[k], Get(cpu, kRegisters[k])) << kRegisters[k] << " changed";
			}
		}
		for(int a = 0; a < 0x10000; ++a)
			if(!named_mem[a] && before[a] != bus.At(word(a)))
			{
				ADD_FAILURE() << "memory " << std::hex << a << " changed";
				break;
			}
	}

private:
	static constexpr const char* kRegisters[] = {
		"AF", "BC", "DE", "HL", "AF'", "BC'", "DE'", "HL'", "IX", "IY", "SP", "PC", "MEMPTR",
		"I", "R", "IM", "IFF1", "IFF2", "HALT",
		"A", "F", "B", "C", "D", "E", "H", "L", "IXH", "IXL", "IYH", "IYL",
	};

	// A pair is left to its halves' expectations, a half to its pair's.
	static bool Covered(const char* reg, const std::vector<bool>& named)
	{
		static const char* const kParts[][3] = {
			{ "AF", "A", "F" }, { "BC", "B", "C" }, { "DE", "D", "E" }, { "HL", "H", "L" },
			{ "IX", "IXH", "IXL" }, { "IY", "IYH", "IYL" },
		};
		for(const auto& p : kParts)
			for(int k = 0; k < 3; ++k)
				if(!strcmp(reg, p[k]))
					for(int j = 0; j < 3; ++j)
						if(j != k && named[Index(p[j])])
							return true;
		return false;
	}

	static int Index(const std::string& name)
	{
		for(size_t k = 0; k < sizeof(kRegisters) / sizeof(kRegisters[0]); ++k)
			if(name == kRegisters[k])
				return int(k);
		return -1;
	}

	static std::vector<std::string> Tokens(const char* text)
	{
		std::vector<std::string> tokens;
		std::istringstream in(text);
		std::string token;
		while(in >> token)
			tokens.push_back(token);
		return tokens;
	}

	static bool Split(const std::string& token, std::string& name, std::string& value)
	{
		const size_t eq = token.find('=');
		if(eq == std::string::npos)
			return false;
		name = token.substr(0, eq);
		value = token.substr(eq + 1);
		return !name.empty() && !value.empty();
	}

	static int Hex(const std::string& s) { return int(strtol(s.c_str(), nullptr, 16)); }

	// "port@offset" for IN, "port,value@offset" for OUT: the last access of that kind.
	static void CheckPort(eFlatBus& bus, bool write, const std::string& value, int t0)
	{
		const size_t at = value.find('@');
		ASSERT_NE(std::string::npos, at) << value;
		const size_t comma = value.find(',');
		const int port = Hex(value.substr(0, write ? comma : at));
		const int offset = atoi(value.substr(at + 1).c_str());
		const ePortAccess* last = nullptr;
		for(const ePortAccess& a : bus.probe->accesses)
			if(a.write == write)
				last = &a;
		ASSERT_NE(nullptr, last) << (write ? "no OUT" : "no IN");
		EXPECT_EQ(port, last->port) << "port";
		EXPECT_EQ(offset, last->tact - t0) << "port access at";
		if(write)
		{
			EXPECT_EQ(Hex(value.substr(comma + 1, at - comma - 1)), last->value) << "OUT value";
		}
	}

	static bool Set(eZ80& c, const std::string& name, int v)
	{
		if(word* w = Word(c, name))
			*w = word(v);
		else if(byte* b = Byte(c, name))
			*b = byte(v);
		else if(name == "R")
		{
			c.r_low = byte(v);
			c.r_hi = byte(v & 0x80);
		}
		else if(name == "IM")
			c.im = v;
		else
			return false;
		return true;
	}

	static int Get(eZ80& c, const std::string& name)
	{
		if(word* w = Word(c, name))
			return *w;
		if(byte* b = Byte(c, name))
			return *b;
		if(name == "R")
			return c.R();
		if(name == "IM")
			return c.im;
		ADD_FAILURE() << "unknown register " << name;
		return -1;
	}

	static word* Word(eZ80& c, const std::string& n)
	{
		if(n == "AF") return &c.af;
		if(n == "BC") return &c.bc;
		if(n == "DE") return &c.de;
		if(n == "HL") return &c.hl;
		if(n == "AF'") return &c.alt_af;
		if(n == "BC'") return &c.alt_bc;
		if(n == "DE'") return &c.alt_de;
		if(n == "HL'") return &c.alt_hl;
		if(n == "IX") return &c.ix;
		if(n == "IY") return &c.iy;
		if(n == "SP") return &c.sp;
		if(n == "PC") return &c.pc;
		if(n == "MEMPTR") return &c.memptr;
		return nullptr;
	}

	static byte* Byte(eZ80& c, const std::string& n)
	{
		if(n == "A") return &c.a;
		if(n == "F") return &c.f;
		if(n == "B") return &c.b;
		if(n == "C") return &c.c;
		if(n == "D") return &c.d;
		if(n == "E") return &c.e;
		if(n == "H") return &c.h;
		if(n == "L") return &c.l;
		if(n == "IXH") return &c.xh;
		if(n == "IXL") return &c.xl;
		if(n == "IYH") return &c.yh;
		if(n == "IYL") return &c.yl;
		if(n == "I") return &c.i;
		if(n == "IFF1") return &c.iff1;
		if(n == "IFF2") return &c.iff2;
		if(n == "HALT") return &c.halted;
		return nullptr;
	}
};
