#!/bin/bash
# Digests of everything the machine puts out (the sound of the beeper, the AY
# and the tape as WAV, the last picture as PNG) for each benchmark program,
# idle BASIC and tape loading: run before and after a speed change and
# compare, to show the change kept the behaviour.
#
# usage: bench/machine/output_digest.sh [BUILD_DIR] [FRAMES]
set -euo pipefail

build=${1:-build}
frames=${2:-3000}
headless=$build/tools/vantor-headless
files=$build/bench/machine
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

run() { # name options...
	local name=$1
	shift
	"$headless" "$@" --frames "$frames" --wav beeper "$out/b.wav" --wav ay "$out/a.wav" \
		--wav tape "$out/t.wav" --screenshot "$out/p.png"
	printf "%-12s" "$name"
	for f in b.wav a.wav t.wav p.png; do
		printf " %s" "$(sha256sum < "$out/$f" | cut -c1-12)"
	done
	echo
}

echo "program      beeper       ay           tape         picture"
run idle
for p in cpu_busy ay_music beeper_tune endurance ay_stress; do
	run $p --set "mode 48k=off" --open "$files/$p.sna"
done
run tape_fast --open "$files/tape_blocks.sna" --open "$files/long_tape.tzx" --tape 0 --fast-tape
run tape_normal --open "$files/tape_blocks.sna" --open "$files/long_tape.tzx" --tape 0
run disk_boot --open "$files/boot_disk.scl" --key 5:3
run menu --open "$files/ay_music.sna" --key 5:START:1 --overlay
