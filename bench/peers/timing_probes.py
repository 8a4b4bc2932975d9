#!/usr/bin/env python3
"""Machine timing probes, run the same in vantor-headless and in FUSE.

Each probe is a small program of our own (assembled here with pasmo) in an
SZX snapshot of a Pentagon 128; it leaves its findings in RAM. Ours runs it
with vantor-headless and saves an SNA to read them from; FUSE (Debian's
fuse-emulator-sdl, a black box) runs it as a Pentagon on Xvfb and prints them
from a debugger breakpoint. The probes use IM 2 and never call the ROM, so
the OpenSE ROM serves FUSE's ROM slots. What is compared:
  - the interrupt window: an EI whose next instruction ends at T 26..41 of a
    frame, and whether that frame's interrupt is still taken;
  - HALT: where in the frame the handler starts and R in it, for the four
    phases of the HALT against the frame;
  - R in a handler entered from running code;
  - the IM 2 vector: which table entry the data bus picks;
  - reads: the AY's sixteen registers after 0xFF and 0x00 were written,
    selects above 15, port 0xFE after OUTs of the border/MIC/EAR bits, ports
    0x1F, 0xFF, 0x7FFD, 0xFFFE, 0x003F, and 0xFF through a paper line;
  - loop passes in 50 frames while an interrupt handler runs.

usage: bench/peers/timing_probes.py [BUILD_DIR]
"""
import os
import re
import struct
import subprocess
import sys
import tempfile

BUILD = sys.argv[1] if len(sys.argv) > 1 else 'build'
HEADLESS = os.path.join(BUILD, 'tools', 'vantor-headless')
ROM = '/usr/share/spectrum-roms/opense.rom'
WORK = tempfile.mkdtemp(prefix='timing-probes-')


def szx(code, org=0x8000):
    """A Pentagon 128 snapshot: DI, IM 1, T 0, 48K BASIC paged, the code at org."""
    banks = [bytearray(16384) for _ in range(8)]
    for i, b in enumerate(code):
        a = org + i
        bank, off = (5, a - 0x4000) if a < 0x8000 else (2, a - 0x8000) if a < 0xC000 else (0, a - 0xC000)
        banks[bank][off] = b
    out = bytearray(b'ZXST' + bytes([1, 4, 7, 0]))

    def block(name, data):
        out.extend(name + struct.pack('<I', len(data)) + data)
    regs = struct.pack('<12H', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x5C3A, 0x8000, org)
    block(b'Z80R', regs + bytes([0x3F, 0, 0, 0, 1]) + struct.pack('<I', 0) + bytes([32, 0]) + struct.pack('<H', 0))
    block(b'SPCR', bytes([7, 0x10, 0, 0, 0, 0, 0, 0]))
    for n in range(8):
        block(b'RAMP', struct.pack('<HB', 0, n) + bytes(banks[n]))
    return bytes(out)


def assemble(source):
    src, binary, sym = (os.path.join(WORK, n) for n in ('p.asm', 'p.bin', 'p.sym'))
    with open(src, 'w') as f:
        f.write(source)
    subprocess.run(['pasmo', '--bin', src, binary, sym], check=True, capture_output=True)
    symbols = {}
    for line in open(sym):
        parts = line.split()
        if len(parts) == 3:
            symbols[parts[0]] = int(parts[2].rstrip('H'), 16)
    return open(binary, 'rb').read(), symbols


def ours(snapshot, frames, addr, n):
    path, sna = os.path.join(WORK, 'o.szx'), os.path.join(WORK, 'o.sna')
    with open(path, 'wb') as f:
        f.write(snapshot)
    subprocess.run([HEADLESS, '--set', 'mode 48k=off', '--open', path, '--frames', str(frames), '--save', sna],
                   check=True, capture_output=True)
    data = open(sna, 'rb').read()
    off = 27 + 16384 + addr - 0x8000        # bank 2 follows bank 5 in an SNA
    return list(data[off:off + n])


def fuse(snapshot, commands, timeout=60):
    """FUSE's printed numbers for a debugger script."""
    path = os.path.join(WORK, 'f.szx')
    with open(path, 'wb') as f:
        f.write(snapshot)
    args = ['xvfb-run', '-a', 'fuse-sdl', '--machine', 'pentagon', '--no-sound', '--no-confirm-actions',
            '--no-autosave-settings', '--no-auto-load', '--rom-pentagon-0', ROM, '--rom-pentagon-1', ROM,
            '--rom-pentagon-2', ROM, '--snapshot', path, '--debugger-command', commands]
    p = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, start_new_session=True)
    try:
        out, _ = p.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        os.killpg(p.pid, 9)
        out, _ = p.communicate()
    return [int(l, 0) for l in out.split('\n') if re.fullmatch(r'0x[0-9a-fA-F]+|\d+', l.strip())]


def prints(addr, n):
    return ''.join('print [0x%04x]\n' % (addr + k) for k in range(n))


def fuse_at_stop(snapshot, stop, addr, n, before=''):
    return fuse(snapshot, before + 'break 0x%04x\ncommands %d\n%sexit\nend' %
                (stop, before.count('commands') + 1, prints(addr, n)))


def delay(t):
    """Code taking exactly t T-states (t >= 31)."""
    for b in range(4):
        for nn in range(1, 65536):
            rest = t - (26 * nn + 5) - 7 * b
            if rest < 0:
                break
            if rest % 4 == 0 and rest // 4 <= 20:
                return ('\tld bc,%d\ndl:\tdec bc\n\tld a,b\n\tor c\n\tjr nz,dl\n' % nn +
                        '\tld a,0\n' * b + '\tnop\n' * (rest // 4))
    raise ValueError(t)


IM2_SETUP = '\torg 8000h\n\tdi\n\tld sp,8000h\n\tld a,82h\n\tld i,a\n\tim 2\n'
IM2_TABLE = '\torg 8200h\n\tds 257,84h\n\torg 8484h\nhandler:\n'
rows = []


def row(name, a, b):
    rows.append((name, a, b))
    print('%-44s ours %-28s FUSE %-28s %s' % (name, a, b, 'same' if a == b else 'DIFFERS'), flush=True)


def window():
    # The HALT before the first handler starts 2 T-states into a 4 T-state
    # cycle, so the handler starts at T 21; the delay puts EI so that the
    # NOP after it ends at T `end` of the next frame.
    for end in range(26, 42):
        code, s = assemble(IM2_SETUP + '\tei\n\thalt\nstop:\tjr stop\n' + IM2_TABLE +
                           '\tld a,(state)\n\tor a\n\tjr nz,second\n\tinc a\n\tld (state),a\n' +
                           delay(71680 + end - 8 - 21 - 41) +
                           '\tei\n\tnop\n\tdi\n\tld a,2\n\tld (result),a\n\tjp stop\n'
                           'second:\tld a,1\n\tld (result),a\n\tjp stop\nstate: db 0\nresult: db 0\n')
        snap = szx(code)
        name = {1: 'taken', 2: 'not taken'}
        a = name.get(ours(snap, 4, s['result'], 1)[0])
        b = fuse_at_stop(snap, s['stop'], s['result'], 1)
        row('interrupt, EI + NOP ending at T %d' % end, a, name.get(b[0]) if b else None)


def halt_and_r():
    for phase, pad in ((0, ''), (1, '\tld a,(9000h)\n'), (2, '\tld a,0\n\tld a,0\n'), (3, '\tld a,0\n')):
        code, s = assemble(IM2_SETUP + '\txor a\n\tld r,a\n' + pad + '\tei\n\thalt\n\tnop\nstop:\tjr stop\n' +
                           IM2_TABLE + '\tld a,r\n\tld (found),a\n\tpop hl\n\tld (found+1),hl\n\tjp stop\n'
                           'found: ds 3\n')
        snap = szx(code)
        a = ours(snap, 3, s['found'], 3)
        b = fuse_at_stop(snap, s['stop'], s['found'], 3, 'break 0x8484\ncommands 1\nprint ula:tstates\ncontinue\nend\n')
        row('HALT phase %d: R in handler, return address' % phase, (a[0], hex(a[1] | a[2] << 8)),
            (b[1], hex(b[2] | b[3] << 8)) if len(b) == 4 else None)
        rows[-1] += ('FUSE handler at T %s' % (b[0] if b else None),)
    code, s = assemble(IM2_SETUP + '\txor a\n\tld r,a\n\tei\nloop:\tnop\n\tnop\n\tnop\n\tjr loop\n'
                       'stop:\tjr stop\n' + IM2_TABLE + '\tld a,r\n\tld (found),a\n\tjp stop\nfound: db 0\n')
    snap = szx(code)
    row('R in a handler entered from running code', ours(snap, 3, s['found'], 1),
        fuse_at_stop(snap, s['stop'], s['found'], 1))


def im2_bus():
    code, s = assemble(IM2_SETUP + '\tei\n\thalt\nstop:\tjr stop\n\torg 8200h\n\tds 254,90h\n\tdb 90h,91h,91h\n'
                       '\torg 9090h\n\tld a,1\n\tjp got\n\torg 9190h\n\tdb 3Eh,3Eh,03h\n'
                       'got:\tld (found),a\n\tjp stop\nfound: db 0\n')
    snap = szx(code)
    name = {1: 'below 0xFE', 0x3E: '0xFE', 3: '0xFF'}
    b = fuse_at_stop(snap, s['stop'], s['found'], 1)
    row('IM 2 vector: data bus byte', name.get(ours(snap, 3, s['found'], 1)[0]), name.get(b[0]) if b else None)


def reads():
    source = IM2_SETUP + '''
	ld ix,found
	ld hl,5800h        ; attributes: column + 40h
	ld c,24
arow:	ld b,32
	ld a,40h
acol:	ld (hl),a
	inc hl
	inc a
	djnz acol
	dec c
	jr nz,arow
	ld e,0
ay:	ld bc,0FFFDh
	out (c),e
	ld b,0BFh
	ld a,0FFh
	out (c),a
	ld b,0FFh
	in a,(c)
	ld (ix+0),a
	ld b,0BFh
	xor a
	out (c),a
	ld b,0FFh
	in a,(c)
	ld (ix+1),a
	inc ix
	inc ix
	inc e
	ld a,e
	cp 16
	jr nz,ay
	ld bc,0FFFDh
	ld a,14
	out (c),a
	ld b,0BFh
	ld a,5Ah
	out (c),a
	ld b,0FFh
	ld a,16
	out (c),a
	in a,(c)
	ld (ix+0),a
	ld a,1Eh
	out (c),a
	in a,(c)
	ld (ix+1),a
	inc ix
	inc ix
	ld hl,fevals
	ld d,6
fe:	ld a,(hl)
	inc hl
	out (0FEh),a
	xor a
	in a,(0FEh)
	ld (ix+0),a
	inc ix
	dec d
	jr nz,fe
	xor a
	in a,(1Fh)
	ld (ix+0),a
	xor a
	in a,(0FFh)
	ld (ix+1),a
	ld bc,7FFDh
	in a,(c)
	ld (ix+2),a
	ld bc,0FFFEh
	in a,(c)
	ld (ix+3),a
	ld bc,003Fh
	in a,(c)
	ld (ix+4),a
	ld de,5
	add ix,de
	ei
	halt
	di
''' + delay(17989 + 96 * 224 - 40 - 43) + '''
	ld b,24
fl:	in a,(0FFh)
	ld (ix+0),a
	inc ix
	djnz fl
stop:	jr stop
fevals: db 00h,07h,08h,10h,18h,0E7h
''' + IM2_TABLE + '\tei\n\treti\n\torg 9000h\nfound: ds 80\n'
    code, s = assemble(source)
    snap = szx(code)
    n = 32 + 2 + 6 + 5 + 24
    a = ours(snap, 3, s['found'], n)
    b = fuse_at_stop(snap, s['stop'], s['found'], n)
    if len(b) != n:
        b = [None] * n
    hx = lambda v: ' '.join('%02X' % x if x is not None else '--' for x in v)
    for r in range(16):
        row('AY R%d read after FF / 00' % r, hx(a[2 * r:2 * r + 2]), hx(b[2 * r:2 * r + 2]))
    row('AY select 16 / 0x1E (R14 = 5A) read', hx(a[32:34]), hx(b[32:34]))
    row('port FE after OUT 00 07 08 10 18 E7', hx(a[34:40]), hx(b[34:40]))
    row('ports 1F FF 7FFD FFFE 003F (top border)', hx(a[40:45]), hx(b[40:45]))
    row('port FF every 53 T from paper line 96', hx(a[45:]), hx(b[45:]))


def loops():
    code, s = assemble(IM2_SETUP + '''
	ei
	halt
	ld hl,0
	ld a,(ticks)
	add a,50
	ld b,a
count:	inc hl
	ld a,(ticks)
	cp b
	jr nz,count
	ld (passes),hl
	di
stop:	jr stop
''' + IM2_TABLE + '\tpush af\n\tld a,(ticks)\n\tinc a\n\tld (ticks),a\n\tpop af\n\tei\n\treti\n'
                       'ticks: db 0\npasses: dw 0\n')
    snap = szx(code)
    a = ours(snap, 60, s['passes'], 2)
    b = fuse_at_stop(snap, s['stop'], s['passes'], 2)
    row('loop passes in 50 frames (mod 65536)', a[0] | a[1] << 8, b[0] | b[1] << 8 if len(b) == 2 else None)


if __name__ == '__main__':
    # pasmo and xvfb-run come with tools/setup.sh; the peer is installed by hand.
    for tool, package in (('pasmo', 'pasmo'), ('fuse-sdl', 'fuse-emulator-sdl'), ('xvfb-run', 'xvfb')):
        if subprocess.run(['sh', '-c', 'command -v ' + tool], capture_output=True).returncode:
            sys.exit('%s not found: install %s' % (tool, package))
    if not os.path.exists(ROM) or not os.path.exists(HEADLESS):
        sys.exit('needs %s and %s' % (ROM, HEADLESS))
    window()
    halt_and_r()
    im2_bus()
    reads()
    loops()
    print('%d of %d probes differ' % (sum(1 for r in rows if r[1] != r[2]), len(rows)))
