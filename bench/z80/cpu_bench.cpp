// Emulated T-states per host second on a CPU-heavy program, and frames per second of the idle machine.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/memory.h"
#include "core/ula.h"
#include "machine/dazuzo.h"
#include "z80/z80.h"

namespace
{

const word kOrigin = 0x8000;
const int kBootFrames = 250; // 5 s of emulated time: the ROM has settled in its key-wait loop

// Machine code assembled at kOrigin, with forward jumps patched by hand.
class eProgram
{
public:
	word Here() const { return word(kOrigin + code.size()); }
	void Emit(std::initializer_list<byte> bytes) { code.insert(code.end(), bytes.begin(), bytes.end()); }
	void EmitWord(word w) { Emit({ byte(w), byte(w >> 8) }); }
	void Jr(byte opcode, word target) { Emit({ opcode, byte(target - (Here() + 2)) }); }
	std::vector<byte> code;
};

// A fixed mix: block copy, 8-bit loads and ALU through HL and the index
// registers, CB bit and shift operations, 16-bit arithmetic and a call with
// stack traffic, looping for ever with interrupts off.
std::vector<byte> CpuMix()
{
	eProgram p;
	p.Emit({ 0xF3 });                    // DI
	p.Emit({ 0x31 }); p.EmitWord(0xC000); // LD SP,0xC000
	const word loop = p.Here();
	p.Emit({ 0x21 }); p.EmitWord(0x9000); // LD HL,0x9000
	p.Emit({ 0x11 }); p.EmitWord(0xA000); // LD DE,0xA000
	p.Emit({ 0x01 }); p.EmitWord(0x0020); // LD BC,0x0020
	p.Emit({ 0xED, 0xB0 });              // LDIR
	p.Emit({ 0xDD, 0x21 }); p.EmitWord(0x9000); // LD IX,0x9000
	p.Emit({ 0xFD, 0x21 }); p.EmitWord(0xA000); // LD IY,0xA000
	p.Emit({ 0x21 }); p.EmitWord(0x9100); // LD HL,0x9100
	p.Emit({ 0x06, 0x10 });              // LD B,16
	const word inner = p.Here();
	p.Emit({ 0xDD, 0x7E, 0x00 });        // LD A,(IX+0)
	p.Emit({ 0xFD, 0x86, 0x01 });        // ADD A,(IY+1)
	p.Emit({ 0xDD, 0x77, 0x02 });        // LD (IX+2),A
	p.Emit({ 0xCB, 0x47 });              // BIT 0,A
	p.Emit({ 0xCB, 0x3F });              // SRL A
	p.Emit({ 0xAE });                    // XOR (HL)
	p.Emit({ 0x4F });                    // LD C,A
	p.Emit({ 0x81 });                    // ADD A,C
	p.Emit({ 0xE6, 0x7F });              // AND 0x7F
	p.Emit({ 0x23 });                    // INC HL
	p.Emit({ 0xDD, 0x23 });              // INC IX
	p.Emit({ 0xFD, 0x23 });              // INC IY
	const size_t call_at = p.code.size();
	p.Emit({ 0xCD, 0x00, 0x00 });        // CALL sub
	p.Jr(0x10, inner);                   // DJNZ inner
	p.Emit({ 0xC3 }); p.EmitWord(loop);  // JP loop
	const word sub = p.Here();
	p.code[call_at + 1] = byte(sub);
	p.code[call_at + 2] = byte(sub >> 8);
	p.Emit({ 0xE5 });                    // PUSH HL
	p.Emit({ 0x29 });                    // ADD HL,HL
	p.Emit({ 0xED, 0x52 });              // SBC HL,DE
	p.Emit({ 0xCB, 0x16 });              // RL (HL)
	p.Emit({ 0x3C });                    // INC A
	p.Emit({ 0xE1 });                    // POP HL
	p.Emit({ 0xC9 });                    // RET
	return p.code;
}

void LoadCpuMix(eDazuzo& m)
{
	const std::vector<byte> code = CpuMix();
	// RAM page 2 is at 0x8000 after a reset.
	byte* ram = m.Memory()->Get(eMemory::P_RAM0 + 2);
	for(size_t k = 0; k < code.size(); ++k)
		ram[kOrigin - 0x8000 + k] = code[k];
	m.CPU()->pc = kOrigin;
	m.CPU()->iff1 = m.CPU()->iff2 = 0;
	m.CPU()->halted = 0;
}

// The whole machine: every device's frame work included.
void BM_CpuMixInMachine(benchmark::State& state)
{
	eDazuzo m;
	LoadCpuMix(m);
	qword tstates = 0;
	for(auto _ : state)
	{
		m.Update();
		tstates += qword(m.FrameTacts());
	}
	state.counters["tstates/s"] = benchmark::Counter(double(tstates), benchmark::Counter::kIsRate);
	state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CpuMixInMachine)->MinTime(2.0);

// The processor alone with the screen catch-up its writes drive: the ULA
// finishes each frame, the other devices are left out.
void BM_CpuMixWithScreen(benchmark::State& state)
{
	eDazuzo m;
	LoadCpuMix(m);
	eZ80* cpu = m.CPU();
	eUla* ula = m.Get<eUla>();
	qword tstates = 0;
	for(auto _ : state)
	{
		cpu->ExecuteFrame(eDazuzo::INT_LEN);
		ula->FrameUpdate();
		tstates += qword(cpu->FrameTacts());
	}
	state.counters["tstates/s"] = benchmark::Counter(double(tstates), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CpuMixWithScreen)->MinTime(2.0);

void BM_IdleBootedMachine(benchmark::State& state)
{
	eDazuzo m;
	for(int f = 0; f < kBootFrames; ++f)
		m.Update();
	for(auto _ : state)
		m.Update();
	state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_IdleBootedMachine)->MinTime(2.0);

} // namespace
