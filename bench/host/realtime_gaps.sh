#!/usr/bin/env bash
# Gaps in the sound of the SDL program on a real-time output: a PulseAudio
# null sink (Debian's pulseaudio and pulseaudio-utils) records a steady AY tone
# played for SECONDS (default 60) through parec, then counts the runs of one
# sample value longer than 1 ms (the tone's half period is 0.5 ms, so a run
# that long is output that stopped). Also prints the program's --report line:
# the machine's frames against the host clock and the CPU time it used.
#   bench/host/realtime_gaps.sh build/host/vantor [SECONDS]
set -euo pipefail
vantor=$(realpath "${1:?path to the vantor program}")
seconds=${2:-60}
work=$(mktemp -d)
trap 'kill $(cat "$work"/*.pid 2>/dev/null) 2>/dev/null; rm -rf "$work"' EXIT
cd "$work"
mkdir pulse
export PULSE_RUNTIME_PATH=$work/pulse HOME=$work PULSE_SERVER=unix:$work/pulse/native
pulseaudio --daemonize=no --exit-idle-time=-1 -n --load="module-null-sink sink_name=vnull rate=44100" \
  --load="module-native-protocol-unix socket=$work/pulse/native auth-anonymous=1" > pulse.log 2>&1 &
echo $! > pulse.pid
for _ in $(seq 50); do pactl info > /dev/null 2>&1 && break; sleep 0.1; done
# A 48K snapshot: AY channel A at period 112 (990 Hz), full volume, then DI; JR $.
python3 - <<'PY'
def ay(r, v): return [0x01, 0xFD, 0xFF, 0x3E, r, 0xED, 0x79, 0x06, 0xBF, 0x3E, v, 0xED, 0x79]
code = ay(0, 112) + ay(1, 0) + ay(7, 0x3E) + ay(8, 15) + [0xF3, 0x18, 0xFE]
ram = bytearray(49152)
ram[0x4000:0x4000 + len(code)] = bytes(code)
ram[0xFF00 - 0x4000:0xFF02 - 0x4000] = bytes([0x00, 0x80])
header = bytearray(27); header[23] = 0x00; header[24] = 0xFF; header[25] = 1; header[26] = 7
open("tone.sna", "wb").write(bytes(header) + bytes(ram))
PY
parec -d vnull.monitor --format=s16le --rate=44100 --channels=2 --raw > tone.raw &
echo $! > parec.pid
sleep 0.5
frames=$(( seconds * 4883 / 100 + 50 ))
SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-dummy} SDL_AUDIODRIVER=pulseaudio "$vantor" tone.sna --quit-after "$frames" --report | tail -1
sleep 0.3
kill "$(cat parec.pid)"; rm parec.pid
python3 - <<'PY'
import array
d = array.array('h'); d.frombytes(open("tone.raw", "rb").read())
left = d[0::2]
sound = [i for i, v in enumerate(left) if v != 0]
if not sound:
    raise SystemExit("no sound recorded")
seg = left[sound[0]:sound[-1] + 1]
limit = 44
gaps = []
start = 0
for i in range(1, len(seg) + 1):
    if i == len(seg) or seg[i] != seg[start]:
        if i - start > limit:
            gaps.append((start, i - start))
        start = i
print("tone %.1f s, gaps over 1 ms: %d" % (len(seg) / 44100.0, len(gaps)))
for s, n in gaps[:20]:
    print("  at %.3f s: %.1f ms" % (s / 44100.0, n / 44.1))
PY
