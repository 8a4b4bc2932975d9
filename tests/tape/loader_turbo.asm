; The test tape loader for a turbo block: pilot pulses of 1600 T-states,
; sync pulses of 500, bits of 2 x 400 and 2 x 800, with the same loops as
; the ROM-timed one and a shorter delay before each edge wait.

LENGTH  equ 0x8FF0
RESULT  equ 0x8FF2
DEST    equ 0x9000
PILOT_MIN equ 14        ; passes for a pilot pulse: about 23
PILOT_MAX equ 32
SYNC_MAX  equ 10        ; the first sync pulse: about 4
BIT_MID   equ 13        ; a 0 bit: about 6, a 1 bit: about 20
PILOT_RUN equ 64
DELAY     equ 6

        include "loader_body.inc"
