#!/bin/bash
# Peer comparisons, each in one run so the host's drift reaches both sides:
#  1. the processor: the same Z80 program on ours and on libz80ex (cpu_peers);
#  2. the whole machine: the same 128K snapshot (and idle BASIC) in
#     vantor-headless --bench and in FUSE (Debian's fuse-emulator-sdl) as a
#     Pentagon with the OpenSE ROMs, stopped by a debugger breakpoint after N
#     frames. FUSE's frame rate is (N - SHORT) / (time of N - time of SHORT),
#     which leaves out its start-up; ours is what --bench reports.
# Rounds alternate ours and FUSE; each side's best round counts.
#
# usage: bench/peers/compare.sh [BUILD_DIR]   (env: FRAMES, SHORT, ROUNDS)
set -euo pipefail

build=${1:-build}
frames=${FRAMES:-30000}
short=${SHORT:-1000}
rounds=${ROUNDS:-3}
headless=$build/tools/vantor-headless
files=$build/bench/machine
roms=/usr/share/spectrum-roms

echo "== processor: ours against libz80ex"
if [ -x "$build/bench/peers/cpu_peers" ]; then
	"$build/bench/peers/cpu_peers" 20000 5
else
	echo "cpu_peers not built (libz80ex-dev missing)"
fi

echo "== whole machine: vantor-headless against FUSE"
for tool in fuse-sdl Xvfb; do
	command -v $tool >/dev/null || { echo "$tool not found: install fuse-emulator-sdl and xvfb"; exit 0; }
done
[ -f "$roms/opense.rom" ] || { echo "OpenSE ROM not found: install opense-basic"; exit 0; }

# One X server of our own for every FUSE run.
display=:$((90 + RANDOM % 100))
Xvfb "$display" -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null' EXIT
sleep 1

now() { date +%s.%N; }

# fuse_seconds FRAMES [SNAPSHOT]: wall time of FUSE running FRAMES frames.
# With a snapshot the breakpoint also asks for IM 2, which only the
# benchmark program sets: a snapshot that did not run never stops in time.
fuse_seconds() {
	local n=$1 snapshot=${2:-} cond="spectrum:frames == $1" start
	local args=(--machine pentagon --no-sound --speed 100000
		--rom-pentagon-0 "$roms/opense.rom" --rom-pentagon-1 "$roms/opense.rom"
		--rom-pentagon-2 "$roms/opense.rom" --no-confirm-actions --no-autosave-settings)
	if [ -n "$snapshot" ]; then
		args+=(--snapshot "$snapshot")
		cond="$cond && z80:im == 2"
	fi
	start=$(now)
	DISPLAY=$display timeout -s KILL 300 fuse-sdl "${args[@]}" \
		--debugger-command "break time 100 if $cond
commands 1
exit
end" >/dev/null 2>&1 || { echo "FUSE did not stop after $n frames" >&2; return 1; }
	awk -v a="$start" -v b="$(now)" 'BEGIN { printf "%.4f", b - a }'
}

ours_fps() { # options...
	"$headless" "$@" --frames "$frames" --bench | sed -n 's/^frames\/s: \([0-9.]*\).*/\1/p'
}

compare() { # name snapshot-or-empty
	local name=$1 snapshot=$2 best_ours=0 best_fuse=0 open=()
	[ -n "$snapshot" ] && open=(--set "mode 48k=off" --open "$snapshot")
	for ((r = 0; r < rounds; ++r)); do
		local o a b f
		o=$(ours_fps "${open[@]}")
		a=$(fuse_seconds "$short" "$snapshot")
		b=$(fuse_seconds "$frames" "$snapshot")
		f=$(awk -v n=$((frames - short)) -v a="$a" -v b="$b" 'BEGIN { printf "%.1f", n / (b - a) }')
		best_ours=$(awk -v x="$o" -v y="$best_ours" 'BEGIN { print (x > y) ? x : y }')
		best_fuse=$(awk -v x="$f" -v y="$best_fuse" 'BEGIN { print (x > y) ? x : y }')
	done
	awk -v n="$name" -v o="$best_ours" -v f="$best_fuse" -v k="$frames" -v r="$rounds" 'BEGIN {
		printf "%-9s %d frames x %d rounds: vantor %8.1f frames/s, FUSE %8.1f frames/s, ratio %.2f\n",
			n, k, r, o, f, o / f }'
}

compare cpu_busy "$files/cpu_busy.sna"
compare idle ""
