// The duration and the moment of the last memory write and of the port access of every writing or I/O instruction, bare and behind DD and FD.
#include <gtest/gtest.h>

#include <vector>

#include "tests/z80/flat_bus.h"

namespace
{

enum
{
	NONE = -1,
	CODE = 0x8000,
	// The top border: the ULA draws exactly up to the moment of each write.
	T0 = eUla::FIRST_ROW_TACT + 4,
	PREFIX_TACTS = 4,
};

// A run of opcodes that share their timing. Operand bytes 05 00 90 follow
// the opcode: d = 5, n = 5, nn = 0x0005, whatever the instruction reads.
struct eGroup
{
	const char* what;
	std::vector<byte> lead;  // bytes before the opcode (CB, ED)
	byte first;
	int count;
	int stride;
	byte f;                  // chosen so that conditional calls are taken
	int tacts;
	int write_at;            // offset of the last write, NONE: no write
	char port;               // 'I', 'O' or 0
	int port_at;
	bool behind_prefix;      // also run behind DD and FD, 4 T-states later
};

const eGroup kGroups[] = {
	{ "LD (BC),A / LD (DE),A", {}, 0x02, 2, 0x10, 0x00, 7, 7, 0, 0, true },
	{ "LD (nn),A", {}, 0x32, 1, 1, 0x00, 13, 13, 0, 0, true },
	{ "LD (nn),HL", {}, 0x22, 1, 1, 0x00, 16, 16, 0, 0, false },
	{ "INC (HL) / DEC (HL)", {}, 0x34, 2, 1, 0x00, 11, 11, 0, 0, false },
	{ "LD (HL),n", {}, 0x36, 1, 1, 0x00, 10, 10, 0, 0, false },
	{ "LD (HL),B..L", {}, 0x70, 6, 1, 0x00, 7, 7, 0, 0, false },
	{ "LD (HL),A", {}, 0x77, 1, 1, 0x00, 7, 7, 0, 0, false },
	{ "PUSH BC / DE", {}, 0xC5, 2, 0x10, 0x00, 11, 11, 0, 0, true },
	{ "PUSH HL", {}, 0xE5, 1, 1, 0x00, 11, 11, 0, 0, false },
	{ "PUSH AF", {}, 0xF5, 1, 1, 0x00, 11, 11, 0, 0, true },
	{ "CALL NZ/NC/PO/P taken", {}, 0xC4, 4, 0x10, 0x00, 17, 4, 0, 0, true },
	{ "CALL Z/C/PE/M taken", {}, 0xCC, 4, 0x10, 0xFF, 17, 4, 0, 0, true },
	{ "CALL nn", {}, 0xCD, 1, 1, 0x00, 17, 4, 0, 0, true },
	{ "RST", {}, 0xC7, 8, 8, 0x00, 11, 4, 0, 0, true },
	{ "EX (SP),HL", {}, 0xE3, 1, 1, 0x00, 19, 4, 0, 0, false },
	{ "OUT (n),A", {}, 0xD3, 1, 1, 0x00, 11, NONE, 'O', 11, true },
	{ "IN A,(n)", {}, 0xDB, 1, 1, 0x00, 11, NONE, 'I', 11, true },

	{ "rotates and shifts of (HL)", { 0xCB }, 0x06, 8, 8, 0x00, 15, 8, 0, 0, false },
	{ "BIT n,(HL)", { 0xCB }, 0x46, 8, 8, 0x00, 12, NONE, 0, 0, false },
	{ "RES n,(HL)", { 0xCB }, 0x86, 8, 8, 0x00, 15, 8, 0, 0, false },
	{ "SET n,(HL)", { 0xCB }, 0xC6, 8, 8, 0x00, 15, 8, 0, 0, false },

	{ "IN r,(C)", { 0xED }, 0x40, 8, 8, 0x00, 12, NONE, 'I', 12, true },
	{ "OUT (C),r", { 0xED }, 0x41, 8, 8, 0x00, 12, NONE, 'O', 12, true },
	{ "LD (nn),BC / DE", { 0xED }, 0x43, 2, 0x10, 0x00, 20, 8, 0, 0, true },
	{ "ED LD (nn),HL", { 0xED }, 0x63, 1, 1, 0x00, 20, 20, 0, 0, true },
	{ "LD (nn),SP", { 0xED }, 0x73, 1, 1, 0x00, 20, 8, 0, 0, true },
	{ "RRD / RLD", { 0xED }, 0x67, 2, 8, 0x00, 18, 8, 0, 0, true },
	{ "LDI / LDD", { 0xED }, 0xA0, 2, 8, 0x00, 16, 16, 0, 0, true },
	{ "LDIR / LDDR repeating", { 0xED }, 0xB0, 2, 8, 0x00, 21, 16, 0, 0, true },
	{ "INI / IND", { 0xED }, 0xA2, 2, 8, 0x00, 16, 16, 'I', 16, true },
	{ "INIR / INDR repeating", { 0xED }, 0xB2, 2, 8, 0x00, 21, 16, 'I', 16, true },
	{ "OUTI / OUTD", { 0xED }, 0xA3, 2, 8, 0x00, 16, NONE, 'O', 16, true },
	{ "OTIR / OTDR repeating", { 0xED }, 0xB3, 2, 8, 0x00, 21, NONE, 'O', 16, true },
};

// The index forms that write: right after the prefix and opcode fetches.
const eGroup kIndexGroups[] = {
	{ "LD (nn),IX", {}, 0x22, 1, 1, 0x00, 20, 8, 0, 0, false },
	{ "INC (IX+d) / DEC (IX+d)", {}, 0x34, 2, 1, 0x00, 23, 8, 0, 0, false },
	{ "LD (IX+d),n", {}, 0x36, 1, 1, 0x00, 19, 8, 0, 0, false },
	{ "LD (IX+d),B..L", {}, 0x70, 6, 1, 0x00, 19, 8, 0, 0, false },
	{ "LD (IX+d),A", {}, 0x77, 1, 1, 0x00, 19, 8, 0, 0, false },
	{ "EX (SP),IX", {}, 0xE3, 1, 1, 0x00, 23, 8, 0, 0, false },
	{ "PUSH IX", {}, 0xE5, 1, 1, 0x00, 15, 8, 0, 0, false },
	{ "DDCB rotates and shifts", { 0xCB, 0x05 }, 0x00, 64, 1, 0x00, 23, 12, 0, 0, false },
	{ "DDCB BIT", { 0xCB, 0x05 }, 0x40, 64, 1, 0x00, 20, NONE, 0, 0, false },
	{ "DDCB RES and SET", { 0xCB, 0x05 }, 0x80, 128, 1, 0x00, 23, 12, 0, 0, false },
};

// Runs one instruction from T0 and checks its length and access moments.
void Check(const char* what, const std::vector<byte>& code, byte f, int tacts, int write_at, char port,
		   int port_at)
{
	eFlatBus bus;
	eZ80& c = *bus.cpu;
	c.pc = CODE;
	c.sp = 0x9000;
	c.hl = 0x9100;
	c.ix = 0x9200;
	c.iy = 0x9300;
	c.de = 0xA000;
	c.bc = 0x0205; // the repeating block forms go on
	c.a = 0x12;
	c.f = f;
	word a = CODE;
	for(byte b : code)
		bus.At(a++) = b;
	for(byte b : { 0x05, 0x00, 0x90 })
		bus.At(a++) = b;
	c.t = T0;
	bus.ula->UpdateRay(T0);
	c.Step();

	EXPECT_EQ(tacts, c.t - T0) << what << " T-states";
	EXPECT_EQ(write_at == NONE ? 0 : write_at, bus.ula->RenderedTact() - T0) << what << " last write";
	const ePortAccess* access = nullptr;
	for(const ePortAccess& p : bus.probe->accesses)
		access = &p;
	if(!port)
	{
		EXPECT_EQ(nullptr, access) << what << " port access";
		return;
	}
	ASSERT_NE(nullptr, access) << what << " port access";
	EXPECT_EQ(port == 'O', access->write) << what;
	EXPECT_EQ(1u, bus.probe->accesses.size()) << what;
	EXPECT_EQ(port_at, access->tact - T0) << what << " port access";
}

void CheckGroup(const eGroup& g, const std::vector<byte>& prefixes, int extra)
{
	for(int k = 0; k < g.count; ++k)
	{
		std::vector<byte> code = prefixes;
		code.insert(code.end(), g.lead.begin(), g.lead.end());
		code.push_back(byte(g.first + k * g.stride));
		const int shift = g.write_at == NONE ? 0 : extra;
		SCOPED_TRACE(testing::Message() << g.what << " opcode " << std::hex << int(code.back()) << " behind "
										<< prefixes.size() << " prefixes");
		Check(g.what, code, g.f, g.tacts + extra, g.write_at == NONE ? NONE : g.write_at + shift, g.port,
			  g.port_at + extra);
	}
}

TEST(Z80Timing, WritesAndPortAccessesOfTheUnprefixedCbAndEdSets)
{
	for(const eGroup& g : kGroups)
		CheckGroup(g, {}, 0);
}

TEST(Z80Timing, PrefixedPlainInstructionsKeepTheirMomentsFourLater)
{
	for(const byte prefix : { 0xDD, 0xFD })
		for(const eGroup& g : kGroups)
			if(g.behind_prefix)
				CheckGroup(g, { prefix }, PREFIX_TACTS);
}

TEST(Z80Timing, IndexFormsWriteRightAfterTheirFetches)
{
	const std::vector<byte> runs[] = { { 0xDD }, { 0xFD }, { 0xFD, 0xDD }, { 0xDD, 0xDD, 0xFD } };
	for(const std::vector<byte>& run : runs)
		for(const eGroup& g : kIndexGroups)
			CheckGroup(g, run, PREFIX_TACTS * int(run.size() - 1));
}

} // namespace
