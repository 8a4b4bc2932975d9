#!/bin/bash
# Frames and T-states per host second of the whole program (vantor-headless
# --bench) on idle BASIC, each benchmark program and the long tape loading at
# normal and fast speed; best of a few runs, as the host is noisy.
#
# usage: bench/machine/headless_rates.sh [BUILD_DIR] [FRAMES] [RUNS]
set -euo pipefail

build=${1:-build}
frames=${2:-20000}
runs=${3:-3}
headless=$build/tools/vantor-headless
files=$build/bench/machine

best() { # options...
	local b=0 line
	for ((r = 0; r < runs; ++r)); do
		line=$("$headless" "$@" --frames "$frames" --bench | tail -1)
		b=$(echo "$line" | awk -v b="$b" '{ print ($2 > b) ? $2 : b }')
	done
	awk -v f="$b" 'BEGIN { printf "%9.0f frames/s %6.0f M T-states/s\n", f, f * 71680 / 1e6 }'
}

printf "%-12s " idle; best
for p in cpu_busy ay_music beeper_tune; do
	printf "%-12s " $p; best --set "mode 48k=off" --open "$files/$p.sna"
done
printf "%-12s " tape_normal; best --open "$files/tape_blocks.sna" --open "$files/long_tape.tzx" --tape 0
printf "%-12s " tape_fast; best --open "$files/tape_blocks.sna" --open "$files/long_tape.tzx" --tape 0 --fast-tape
