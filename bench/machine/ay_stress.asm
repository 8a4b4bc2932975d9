; AY registers 0-13 written with pseudo-random values at pseudo-random
; moments, 10 to 40 writes a frame: every tone, noise and envelope period,
; mixer setting, volume and envelope shape turns up, with the generator
; caught up to each write. Used to compare the AY's output before and after
; a change to its generator.
	org 8000h

AY_SELECT	equ 0FFFDh
AY_DATA_HIGH	equ 0BFh
REGISTERS	equ 14

start:
	di
	ld sp, 0BE00h
	ld hl, 0ACE1h		; any non-zero seed
next:
	call random
	and 0Fh
	cp REGISTERS
	jr nc, next
	ld bc, AY_SELECT
	out (c), a
	call random
	ld b, AY_DATA_HIGH
	out (c), a
	call random
	ld b, a
delay:
	djnz delay
	jr next

; 16-bit xorshift (7, 9, 8) in HL; A = H xor L.
random:
	ld a, h
	rra
	ld a, l
	rra
	xor h
	ld h, a
	ld a, l
	rra
	ld a, h
	rra
	xor l
	ld l, a
	xor h
	ld h, a
	xor l
	ret
