#!/bin/bash
# Host instructions of each tape load of tape_bench, normal against fast,
# counted by callgrind inside the machine's frames only (building the
# machine is left out): exact and repeatable on a busy machine, where the
# benchmark's times are not.
#
# usage: bench/tape/callgrind_ratio.sh [BUILD_DIR] [CASE...]
#   cases: the tape_bench names without BM_ (default: all of them)
set -euo pipefail

build=${1:-build}
shift || true
bench=$build/bench/tape/tape_bench
for tool in valgrind "$bench"; do
	command -v "$tool" >/dev/null || { echo "callgrind_ratio.sh: $tool not found" >&2; exit 1; }
done
cases=${*:-$("$bench" --benchmark_list_tests | sed -n 's|^BM_\([^/]*\)/fast:0$|\1|p')}

# Instructions of one run of a case, frames only.
instructions() { # case fast
	valgrind --tool=callgrind --toggle-collect='eDazuzo::Update()' --callgrind-out-file=/dev/null \
		"$bench" --benchmark_filter="^BM_$1/fast:$2\$" --benchmark_min_time=0 2>&1 >/dev/null |
		sed -n 's/.*Collected : *\([0-9]*\).*/\1/p'
}

printf "%-22s %14s %14s %7s\n" tape normal fast ratio
for c in $cases; do
	n=$(instructions "$c" 0)
	f=$(instructions "$c" 1)
	awk -v c="$c" -v n="$n" -v f="$f" 'BEGIN { printf "%-22s %14d %14d %7.2f\n", c, n, f, n / f }'
done
