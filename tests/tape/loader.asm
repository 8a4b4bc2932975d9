; A tape loader in the style of the ROM's: edges are timed by counting
; passes of a sampling loop in B, after a fixed delay loop. It loads the
; data block that follows on the tape (flag 0xFF) to 0x9000, as many bytes
; as the word at LENGTH says, and stores 1 at RESULT when the block came in
; whole with a good checksum, 0 otherwise. Then the CPU stops (DI; HALT).

LENGTH  equ 0x8FF0
RESULT  equ 0x8FF2
DEST    equ 0x9000
PILOT_MIN equ 20        ; passes for a pilot pulse: about 29
PILOT_MAX equ 40
SYNC_MAX  equ 14        ; the first sync pulse: about 3
BIT_MID   equ 28        ; a 0 bit (two short pulses): about 13, a 1 bit: about 42
PILOT_RUN equ 64        ; pilot pulses in a row before looking for the sync

        org 0x8000

entry:  di
        ld ix, DEST
        ld de, (LENGTH)
        call load
        ld a, 0
        jr nc, done
        inc a
done:   ld (RESULT), a
        halt

; Carry set on success.
load:   in a, (0xFE)
        rra
        and 0x20
        ld c, a                 ; bit 5 of C: the EAR level last seen
find:   ld h, PILOT_RUN
pilot:  ld b, 0
        call edge1
        ret nc
        ld a, b
        cp PILOT_MIN
        jr c, find
        cp PILOT_MAX
        jr nc, find
        dec h
        jr nz, pilot
sync:   ld b, 0
        call edge1
        ret nc
        ld a, b
        cp SYNC_MAX
        jr nc, sync
        ld b, 0                 ; the second sync pulse
        call edge1
        ret nc
        call getbyte
        ret nc
        ld a, l
        cp 0xFF                 ; the flag of a data block
        jr nz, fail
        ld h, l                 ; H: the running checksum
bytes:  ld a, d
        or e
        jr z, check
        call getbyte
        ret nc
        ld (ix+0), l
        inc ix
        dec de
        ld a, h
        xor l
        ld h, a
        jr bytes
check:  call getbyte
        ret nc
        ld a, h
        xor l
        jr nz, fail
        scf
        ret
fail:   and a
        ret

; One byte into L, most significant bit first; carry set when it came in.
getbyte:   ld l, 1                 ; the marker bit leaves through carry after 8 bits
nextbit: ld b, 0
        call edge2
        ret nc
        ld a, b
        cp BIT_MID
        ccf                     ; carry: a long bit, a 1
        rl l
        jr nc, nextbit
        scf
        ret

; Two edges, or one: carry set when found, clear on time-out or SPACE.
edge2:  call edge1
        ret nc
edge1:  ld a, 22
delay:  dec a
        jr nz, delay
        and a
sample: inc b
        ret z
        ld a, 0x7F
        in a, (0xFE)
        rra
        ret nc
        xor c
        and 0x20
        jr z, sample
        ld a, c
        xor 0x20
        ld c, a
        scf
        ret
