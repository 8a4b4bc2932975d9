; A CPU-bound main loop, as a game's busiest frames: block copies into the
; screen, 8-bit loads and ALU work through HL and the index registers, CB bit
; and shift operations, 16-bit arithmetic and calls with stack traffic. The
; frame interrupt counts frames at FRAME_COUNT under IM 2.
	org 8000h

FRAME_COUNT	equ 8100h
DATA_START	equ 9000h
DATA_END	equ 0A200h

start:
	di
	ld sp, STACK_TOP
	call frame_interrupt_setup
	ld hl, DATA_START	; data the loop reads: a pattern, so its results vary
seed:
	ld a, l
	xor h
	ld (hl), a
	inc hl
	ld a, h
	cp DATA_END / 256
	jr nz, seed
	ei
loop:
	ld hl, 9000h
	ld de, 4800h		; the middle third of the screen
	ld bc, 0020h
	ldir
	ld ix, 9000h
	ld iy, 0A000h
	ld hl, 9100h
	ld b, 16
inner:
	ld a, (ix+0)
	add a, (iy+1)
	ld (ix+2), a
	bit 0, a
	srl a
	xor (hl)
	ld c, a
	add a, c
	and 7Fh
	inc hl
	inc ix
	inc iy
	call work
	djnz inner
	jp loop

work:
	push hl
	add hl, hl
	sbc hl, de
	rl (hl)
	inc a
	pop hl
	ret

isr:
	push hl
	ld hl, (FRAME_COUNT)
	inc hl
	ld (FRAME_COUNT), hl
	pop hl
	ei
	reti

	include "frame_interrupt.inc"
