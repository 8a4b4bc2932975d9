#!/bin/bash
# The console build puts out exactly what the x86 build does: every case of
# cases.sh runs in both vantor-headless builds (the ARM one under qemu-user)
# and the picture (PNG, menus blended in), the WAV of each sound source and
# the saved snapshot must be byte-identical.
#
# usage: bench/console/same_output.sh [CONSOLE_BUILD] [X86_BUILD] [FRAMES]
#   defaults: build-console, build, 300 frames per case
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
console=${1:-build-console}
x86=${2:-build}
frames=${3:-300}
files=$(cd "$x86/bench/machine" && pwd)
qemu=${QEMU:-qemu-arm}
. "$here/cases.sh"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

run() { # folder program...
	local dir=$1
	shift
	mkdir -p "$dir"
	"$@" "${args[@]}" --frames "$frames" --screenshot "$dir/picture.png" --overlay \
		--wav beeper "$dir/beeper.wav" --wav ay "$dir/ay.wav" --wav tape "$dir/tape.wav" \
		--save "$dir/state.sna" >/dev/null
}

passed=0 failed=0
for c in $CONSOLE_CASES; do
	case_args "$c"
	run "$out/$c/x86" "$x86/tools/vantor-headless"
	run "$out/$c/arm" "$qemu" "$console/tools/vantor-headless"
	differ=()
	for f in picture.png beeper.wav ay.wav tape.wav state.sna; do
		cmp -s "$out/$c/x86/$f" "$out/$c/arm/$f" || differ+=("$f")
	done
	if [ ${#differ[@]} -eq 0 ]; then
		echo "same    $c"
		passed=$((passed + 1))
	else
		echo "DIFFERS $c: ${differ[*]}"
		failed=$((failed + 1))
	fi
done
echo "console: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
