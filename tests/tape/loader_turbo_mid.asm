; The test tape loader for a moderate turbo block, about 1.4 times the
; ROM's speed: pilot pulses of 2000 T-states, sync pulses of 600, bits of
; 2 x 600 and 2 x 1200, with the same loops as the ROM-timed one.

LENGTH  equ 0x8FF0
RESULT  equ 0x8FF2
DEST    equ 0x9000
PILOT_MIN equ 16        ; passes for a pilot pulse: about 28
PILOT_MAX equ 40
SYNC_MAX  equ 12        ; the first sync pulse: about 4
BIT_MID   equ 19        ; a 0 bit: about 9, a 1 bit: about 29
PILOT_RUN equ 64
DELAY     equ 14

        include "loader_body.inc"
