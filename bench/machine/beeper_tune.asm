; A beeper tune played by the CPU with interrupts off, as 48K games do: each
; note toggles the speaker bit of port 0FEh after a DJNZ delay of its half
; period, for a number of half cycles; a zero entry starts the tune again.
	org 8000h

SPEAKER		equ 10h

start:
	di
	ld sp, 0BE00h
tune:
	ld ix, notes
note:
	ld c, (ix+0)		; half period: 46 + 13 x C T-states
	ld a, c
	or a
	jr z, tune
	ld d, (ix+1)		; half cycles, times 256
	ld e, 0
	xor a
half:
	xor SPEAKER
	out (0FEh), a
	ld b, c
wait:
	djnz wait
	dec e
	jr nz, half
	dec d
	jr nz, half
	inc ix
	inc ix
	jr note

notes:
	defb 250, 1, 222, 1, 198, 1, 187, 1, 166, 1, 148, 1, 131, 1, 124, 2
	defb 131, 1, 148, 1, 166, 1, 187, 1, 198, 1, 222, 1, 250, 2
	defb 0
