; A tape loader in the style of the ROM's: edges are timed by counting
; passes of a sampling loop in B, after a fixed delay loop. It loads the
; data block that follows on the tape (flag 0xFF) to 0x9000, as many bytes
; as the word at LENGTH says, and stores 1 at RESULT when the block came in
; whole with a good checksum, 0 otherwise. Then the CPU stops (DI; HALT).
; This one expects the ROM's timings; loader_turbo.asm the same code with
; shorter ones.

LENGTH  equ 0x8FF0
RESULT  equ 0x8FF2
DEST    equ 0x9000
PILOT_MIN equ 20        ; passes for a pilot pulse: about 29
PILOT_MAX equ 40
SYNC_MAX  equ 14        ; the first sync pulse: about 3
BIT_MID   equ 28        ; a 0 bit (two short pulses): about 13, a 1 bit: about 42
PILOT_RUN equ 64        ; pilot pulses in a row before looking for the sync
DELAY     equ 22        ; passes of the delay loop before each edge wait

        include "loader_body.inc"
