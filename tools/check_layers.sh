#!/usr/bin/env bash
# The layering check: every #include "folder/..." in a library folder points
# into its own folder or into a lower layer. Layers, bottom up:
#   0 files                      small file helpers
#   1 core (with core/roms)      the base: device interface and table, memory, ULA, input
#   2 z80 sound disk             the devices on the base
#   3 tape                       the deck (plays into the sound stream, hooks the CPU)
#   4 machine options            the machine and snapshots; the options and settings file
#   5 platform                   the handler
#   6 ui                         the on-screen interface
#   7 tools  8 host  9 libretro  the front ends
# Folders on one layer do not include each other. tests/, bench/ and fuzz/
# may include anything.
#
# usage: tools/check_layers.sh [SOURCE_DIR]   exit status 1 on any upward include
set -euo pipefail
root=${1:-$(dirname "$0")/..}
cd "$root"

rank() {
	case "$1" in
	files) echo 0 ;;
	core) echo 1 ;;
	z80 | sound | disk) echo 2 ;;
	tape) echo 3 ;;
	machine | options) echo 4 ;;
	platform) echo 5 ;;
	ui) echo 6 ;;
	tools) echo 7 ;;
	host) echo 8 ;;
	libretro) echo 9 ;;
	*) echo "" ;;
	esac
}

faults=0
for folder in files core z80 sound disk tape machine options platform ui tools host libretro; do
	[ -d "$folder" ] || continue
	from=$(rank "$folder")
	while IFS=: read -r file line text; do
		target=${text#*\"}
		target=${target%%/*}
		to=$(rank "$target")
		# Headers of other libraries (SDL, libretro) are not ours.
		[ -n "$to" ] || continue
		[ "$target" = "$folder" ] && continue
		if [ "$to" -ge "$from" ]; then
			echo "$file:$line: $folder (layer $from) includes $target (layer $to): ${text}"
			faults=$((faults + 1))
		fi
	done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"/]+/' "$folder" \
		--include='*.h' --include='*.cpp' --include='*.inc' || true)
done

if [ "$faults" -ne 0 ]; then
	echo "layering: $faults include(s) point up or sideways"
	exit 1
fi
echo "layering: every include points down"
