// The files the whole-machine benchmarks run, written at build time by
// machine_bench_files into the build's bench/machine folder.
#pragma once

#include "core/device.h"

namespace xMachineBench
{
enum
{
	// The long tape: standard-speed data blocks of random bytes, 1 s apart,
	// about 100 s of tape each.
	TAPE_BLOCKS = 10,
	TAPE_BLOCK_BYTES = 0x4000,
	TAPE_DATA_FLAG = 0xFF,
	// Where tape_blocks counts the blocks that loaded and those that failed.
	TAPE_BLOCKS_OK = 0x8100,
	TAPE_BLOCKS_BAD = 0x8101,
	// cpu_busy's interrupt routine counts frames here (a word).
	CPU_BUSY_FRAMES = 0x8100,
};
}//namespace xMachineBench

#ifdef VANTOR_BENCH_FILES
// NAME.sna, long_tape.tzx, disk_a.trd .. disk_d.trd
#define BENCH_FILE(name) VANTOR_BENCH_FILES "/" name
#endif
