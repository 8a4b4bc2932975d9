; AY music played from the frame interrupt, the way music players work:
; every frame registers 0-12 are written from the current step, a new step
; every 8 frames changes the three tone periods and the noise period and
; restarts the envelope on channel C. Channel A decays by one volume level a
; frame, B holds, C follows the envelope; noise is mixed into C only.
	org 8000h

AY_SELECT	equ 0FFFDh
AY_DATA_HIGH	equ 0BFh	; 0BFFDh
MIXER_NOISE_C	equ 18h		; tones on, noise off on A and B
VOLUME_B	equ 12
VOLUME_ENVELOPE	equ 10h
ENVELOPE_FINE	equ 00h
ENVELOPE_COARSE	equ 04h
SHAPE_TRIANGLE	equ 0Eh
R_SHAPE		equ 13

start:
	di
	ld sp, STACK_TOP
	call frame_interrupt_setup
	ld a, MIXER_NOISE_C
	ld (regs + 7), a
	ld a, VOLUME_B
	ld (regs + 9), a
	ld a, VOLUME_ENVELOPE
	ld (regs + 10), a
	ld a, ENVELOPE_FINE
	ld (regs + 11), a
	ld a, ENVELOPE_COARSE
	ld (regs + 12), a
	call new_step
	ei
main:
	halt
	jr main

isr:
	push af
	push bc
	push de
	push hl
	ld hl, frame
	inc (hl)
	ld a, (hl)
	and 7
	call z, new_step
	ld a, (frame)
	and 7
	cpl
	and 0Fh			; 15 down to 8 across the step
	ld (regs + 8), a
	call write_registers
	pop hl
	pop de
	pop bc
	pop af
	ei
	reti

new_step:
	ld a, (step)
	inc a
	and 15
	ld (step), a
	call period_of
	ld (regs + 0), hl
	ld a, (step)
	add a, 5
	call period_of
	ld (regs + 2), hl
	ld a, (step)
	add a, 9
	call period_of
	ld (regs + 4), hl
	ld a, (step)
	add a, 4
	and 1Fh
	ld (regs + 6), a
	ld bc, AY_SELECT
	ld a, R_SHAPE
	out (c), a
	ld b, AY_DATA_HIGH
	ld a, SHAPE_TRIANGLE
	out (c), a
	ret

; HL = the tone period of note A mod 16.
period_of:
	and 15
	add a, a
	ld l, a
	ld h, 0
	ld de, notes
	add hl, de
	ld a, (hl)
	inc hl
	ld h, (hl)
	ld l, a
	ret

write_registers:
	ld hl, regs
	ld d, 0
	ld e, 13
next_register:
	ld bc, AY_SELECT
	out (c), d
	ld b, AY_DATA_HIGH
	ld a, (hl)
	out (c), a
	inc hl
	inc d
	dec e
	jr nz, next_register
	ret

; Tone periods (chip clock / 16 / f) of two octaves of a C major scale and back.
notes:
	defw 0354h, 02F6h, 02A3h, 027Ch, 0238h, 01FAh, 01C3h, 01AAh
	defw 017Ch, 0152h, 012Dh, 011Ch, 00FDh, 00E1h, 00D5h, 00BEh
frame:
	defb 0
step:
	defb 0
regs:
	defs 14, 0

	include "frame_interrupt.inc"
