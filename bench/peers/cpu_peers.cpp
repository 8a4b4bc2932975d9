// Emulated T-states per host second of the same Z80 program (bench/machine's
// cpu_busy: a CPU-bound loop under IM 2 frame interrupts) on this machine's
// processor and on libz80ex, in one run: the two alternate in rounds so the
// host's drift reaches both alike, and each side's best round counts.
//
// Ours runs as in the machine: paged memory, and the screen catch-up before
// every write with the picture finished each frame. libz80ex gets a flat
// 64 KB array behind its callbacks, interrupts at each frame start while the
// window is open, and no devices.
//
// usage: cpu_peers [FRAMES [ROUNDS]]     both, alternating (default 20000 x 5)
//        cpu_peers --only ours|z80ex FRAMES   one side once (for callgrind)
#include <z80ex/z80ex.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/machine/bench_files.h"
#include "core/memory.h"
#include "core/ula.h"
#include "machine/dazuzo.h"
#include "z80/z80.h"

namespace
{
typedef std::vector<byte> Bytes;

enum
{
	ORIGIN = 0x8000,
	FRAME = eDazuzo::FRAME_TACTS,
	INT_WINDOW = eDazuzo::INT_LEN,
	ROM_END = 0x4000,
	CHECK_FROM = 0x4000,   // the screen, the program's data and the stack
};

bool ReadProgram(Bytes& code)
{
	FILE* f = fopen(VANTOR_CPU_BUSY_BIN, "rb");
	if(!f)
		return false;
	int c;
	while((c = fgetc(f)) != EOF)
		code.push_back(byte(c));
	fclose(f);
	return !code.empty();
}

// A digest of RAM, so both sides can be seen to have run the same program.
dword Digest(const byte* (*at)(void*, word), void* context)
{
	dword h = 2166136261u;
	for(dword a = CHECK_FROM; a < 0x10000; ++a)
		h = (h ^ *at(context, word(a))) * 16777619u;
	return h;
}

struct eRun
{
	double seconds;
	qword tstates;
	dword digest;
};

double Now()
{
	return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// --- this machine's processor -----------------------------------------------

const byte* OursAt(void* context, word a)
{
	static byte v;
	v = static_cast<eMemory*>(context)->Read(a);
	return &v;
}

eRun RunOurs(const Bytes& code, int frames)
{
	std::unique_ptr<eDazuzo> m(new eDazuzo);
	eMemory* memory = m->Memory();
	for(size_t i = 0; i < code.size(); ++i)
		memory->Write(word(ORIGIN + i), code[i]);
	eZ80* cpu = m->CPU();
	eUla* ula = m->Get<eUla>();
	cpu->pc = ORIGIN;
	cpu->iff1 = cpu->iff2 = 0;
	cpu->halted = 0;
	const double start = Now();
	for(int f = 0; f < frames; ++f)
	{
		cpu->ExecuteFrame(INT_WINDOW);
		ula->FrameUpdate();
	}
	const double seconds = Now() - start;
	return { seconds, qword(frames) * FRAME, Digest(OursAt, memory) };
}

// --- libz80ex ---------------------------------------------------------------

struct eFlat
{
	byte ram[0x10000];
};

Z80EX_BYTE FlatRead(Z80EX_CONTEXT*, Z80EX_WORD a, int, void* m) { return static_cast<eFlat*>(m)->ram[a]; }
void FlatWrite(Z80EX_CONTEXT*, Z80EX_WORD a, Z80EX_BYTE v, void* m)
{
	if(a >= ROM_END)
		static_cast<eFlat*>(m)->ram[a] = v;
}
Z80EX_BYTE PortRead(Z80EX_CONTEXT*, Z80EX_WORD, void*) { return 0xFF; }
void PortWrite(Z80EX_CONTEXT*, Z80EX_WORD, Z80EX_BYTE, void*) {}
Z80EX_BYTE BusRead(Z80EX_CONTEXT*, void*) { return 0xFF; }

const byte* FlatAt(void* context, word a) { return &static_cast<eFlat*>(context)->ram[a]; }

eRun RunZ80ex(const Bytes& code, int frames)
{
	std::unique_ptr<eFlat> m(new eFlat);
	memset(m->ram, 0, sizeof(m->ram));
	memcpy(m->ram + ORIGIN, code.data(), code.size());
	Z80EX_CONTEXT* cpu =
	    z80ex_create(FlatRead, m.get(), FlatWrite, m.get(), PortRead, nullptr, PortWrite, nullptr, BusRead, nullptr);
	z80ex_set_reg(cpu, regPC, ORIGIN);
	const double start = Now();
	int t = 0;
	for(int f = 0; f < frames; ++f)
	{
		// The interrupt is offered while the window lasts, as the machine does.
		while(t < INT_WINDOW)
		{
			const int accepted = z80ex_int(cpu);
			if(accepted)
			{
				t += accepted;
				break;
			}
			t += z80ex_step(cpu);
		}
		while(t < FRAME)
			t += z80ex_step(cpu);
		t -= FRAME;
	}
	const double seconds = Now() - start;
	z80ex_destroy(cpu);
	return { seconds, qword(frames) * FRAME, Digest(FlatAt, m.get()) };
}

double Rate(const eRun& r)
{
	return r.seconds > 0 ? double(r.tstates) / r.seconds : 0;
}
}//namespace

int main(int argc, char** argv)
{
	Bytes code;
	if(!ReadProgram(code))
	{
		fprintf(stderr, "cpu_peers: cannot read %s\n", VANTOR_CPU_BUSY_BIN);
		return 1;
	}
	if(argc == 4 && !strcmp(argv[1], "--only"))
	{
		const int frames = atoi(argv[3]);
		const eRun r = !strcmp(argv[2], "z80ex") ? RunZ80ex(code, frames) : RunOurs(code, frames);
		printf("%s: %.0f T-states/s\n", argv[2], Rate(r));
		return 0;
	}
	const int frames = argc > 1 ? atoi(argv[1]) : 20000;
	const int rounds = argc > 2 ? atoi(argv[2]) : 5;
	double best_ours = 0, best_peer = 0;
	dword digest_ours = 0, digest_peer = 0;
	for(int r = 0; r < rounds; ++r)
	{
		const eRun ours = RunOurs(code, frames);
		const eRun peer = RunZ80ex(code, frames);
		if(Rate(ours) > best_ours)
			best_ours = Rate(ours);
		if(Rate(peer) > best_peer)
			best_peer = Rate(peer);
		digest_ours = ours.digest;
		digest_peer = peer.digest;
	}
	printf("program: cpu_busy, %d frames x %d rounds, best round each\n", frames, rounds);
	printf("ours:     %12.0f T-states/s\n", best_ours);
	printf("libz80ex: %12.0f T-states/s\n", best_peer);
	printf("ratio ours/libz80ex: %.2f\n", best_peer > 0 ? best_ours / best_peer : 0);
	printf("memory after the run: %s\n", digest_ours == digest_peer ? "identical" : "DIFFERENT");
	return digest_ours == digest_peer ? 0 : 1;
}
