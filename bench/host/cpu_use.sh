#!/usr/bin/env bash
# Host CPU per emulated second of the SDL program: at the idle BASIC prompt
# and with a busy program (the whole screen rewritten by LDIR every frame,
# the beeper and the AY changing all the time). Uses whatever display and
# sound output SDL finds (set SDL_VIDEODRIVER / SDL_AUDIODRIVER to choose).
#   bench/host/cpu_use.sh build/host/vantor [FRAMES]
set -euo pipefail
vantor=$(realpath "${1:?path to the vantor program}")
frames=${2:-1500}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
python3 - <<'PY'
def ay(r, v): return [0x01, 0xFD, 0xFF, 0x3E, r, 0xED, 0x79, 0x06, 0xBF, 0x3E, v, 0xED, 0x79]
# LD HL,4000h; LD DE,4001h; LD BC,1AFFh; LD (HL),A; LDIR; INC A; OUT (FEh),A;
# LD E,A; LD BC,FFFDh; LD A,0; OUT (C),A; LD B,BFh; OUT (C),E; LD A,E; JR loop
loop = [0x21, 0x00, 0x40, 0x11, 0x01, 0x40, 0x01, 0xFF, 0x1A, 0x77, 0xED, 0xB0, 0x3C, 0xD3, 0xFE,
        0x5F, 0x01, 0xFD, 0xFF, 0x3E, 0x00, 0xED, 0x79, 0x06, 0xBF, 0xED, 0x59, 0x7B, 0x18]
loop.append((0x100 - (len(loop) + 1)) & 0xFF)
code = ay(7, 0x3E) + ay(8, 15) + loop
ram = bytearray(49152)
ram[0x4000:0x4000 + len(code)] = bytes(code)
ram[0xFF00 - 0x4000:0xFF02 - 0x4000] = bytes([0x00, 0x80])
header = bytearray(27); header[23] = 0x00; header[24] = 0xFF; header[25] = 1; header[26] = 7
open("busy.sna", "wb").write(bytes(header) + bytes(ram))
PY
echo "idle BASIC:"
"$vantor" --quit-after "$frames" --report | tail -1
echo "busy program:"
"$vantor" busy.sna --quit-after "$frames" --report | tail -1
