#!/bin/bash
# ARM instructions per emulated frame of the console build, counted under
# qemu-user by the armcount plugin (shared/tools/armcount): for each case the
# emulation alone (vantor-headless) and the emulation with the SDL program's
# picture path, conversion to the 16-bit display and the menus' overlay
# (vantor-headless16). Each figure is (count at 800 frames - count at 300
# frames) / 500, so start-up and file opening drop out.
#
# usage: bench/console/frame_cost.sh [CONSOLE_BUILD] [X86_BUILD] [CASE...]
#   defaults: build-console (tools/setup.sh console), build (for the bench
#   files), every case. ARMCOUNT names the folder of per-frame.sh.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
console=${1:-build-console}
x86=${2:-build}
shift 2 || shift $#
files=$(cd "$x86/bench/machine" && pwd)
armcount=${ARMCOUNT:-$here/../../../shared/tools/armcount}
. "$here/cases.sh"
[ -x "$armcount/per-frame.sh" ] || { echo "frame_cost.sh: no $armcount/per-frame.sh (set ARMCOUNT)" >&2; exit 1; }
[ -f "$files/boot_disk.scl" ] || { echo "frame_cost.sh: build the machine_bench_data target in $x86 first" >&2; exit 1; }

count() { # program args...
	"$armcount/per-frame.sh" "$@" | sed -n 's/^ARM instructions per frame: //p'
}

printf "%-12s %12s %12s %12s\n" case emulation "+ picture" picture
for c in ${*:-$CONSOLE_CASES}; do
	case_args "$c"
	e=$(count "$console/tools/vantor-headless" "${args[@]}")
	d=$(count "$console/host/vantor-headless16" "${args[@]}")
	printf "%-12s %12d %12d %12d\n" "$c" "$e" "$d" $((d - e))
done
