#!/bin/bash
# Host instructions per emulated frame and per T-state of the whole program
# (vantor-headless), counted by callgrind: repeatable on a noisy machine.
# Each case runs twice, for a short and a long count of frames; the
# difference leaves out start-up, file opening and shut-down.
#
# usage: bench/machine/callgrind.sh [BUILD_DIR] [CASE...]
#   cases: idle cpu ay beeper tape disk (default: all), and the bare
#   processors of bench/peers on the CPU-bound program: ours libz80ex
set -euo pipefail

build=${1:-build}
shift || true
cases=${*:-idle cpu ay beeper tape disk}
headless=$build/tools/vantor-headless
files=$build/bench/machine
frame_tacts=71680
short=${SHORT_FRAMES:-300}
long=${LONG_FRAMES:-800}

for tool in valgrind "$headless"; do
	command -v "$tool" >/dev/null || { echo "callgrind.sh: $tool not found" >&2; exit 1; }
done
[ -f "$files/cpu_busy.sna" ] || { echo "callgrind.sh: build the machine_bench_data target first" >&2; exit 1; }

# Total instructions a command executes under callgrind.
instructions() {
	valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
		sed -n 's/.*Collected : *\([0-9]*\).*/\1/p'
}

report() { # name instructions frames
	awk -v n="$1" -v i="$2" -v f="$3" -v t=$frame_tacts \
		'BEGIN { printf "%-8s %12.0f instructions/frame %6.2f instructions/T-state\n", n, i / f, i / f / t }'
}

headless_case() { # name options...
	local name=$1
	shift
	local a b
	a=$(instructions "$headless" "$@" --frames "$short")
	b=$(instructions "$headless" "$@" --frames "$long")
	report "$name" $((b - a)) $((long - short))
}

for c in $cases; do
	case $c in
	idle) headless_case idle ;;
	cpu) headless_case cpu --set "mode 48k=off" --open "$files/cpu_busy.sna" ;;
	ay) headless_case ay --open "$files/ay_music.sna" ;;
	beeper) headless_case beeper --open "$files/beeper_tune.sna" ;;
	tape) headless_case tape --open "$files/tape_blocks.sna" --open "$files/long_tape.tzx" --tape 0 --fast-tape ;;
	disk)
		# One pass of the disk benchmark: start-up is a small part of 3154 frames.
		disk_bench=$build/bench/disk/disk_read_bench
		i=$(instructions "$disk_bench" --benchmark_min_time=0)
		s=$(valgrind --tool=none "$disk_bench" --benchmark_min_time=0 2>/dev/null |
			sed -n 's/.*emulated_s=\([0-9.]*\).*/\1/p')
		f=$(awk -v s="$s" 'BEGIN { printf "%d", s * 3500000 / 71680 + 0.5 }')
		report disk "$i" "$f"
		;;
	ours | libz80ex)
		peers=$build/bench/peers/cpu_peers
		[ -x "$peers" ] || { echo "callgrind.sh: $peers not built" >&2; exit 1; }
		side=$c
		[ $c = libz80ex ] && side=z80ex
		a=$(instructions "$peers" --only $side "$short")
		b=$(instructions "$peers" --only $side "$long")
		report "$c" $((b - a)) $((long - short))
		;;
	*) echo "callgrind.sh: unknown case $c" >&2; exit 2 ;;
	esac
done
