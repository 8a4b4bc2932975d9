; Paging lock probe, run from RAM like a demo made for 48K BASIC: it locks
; the paging port with bank 0 at 0xC000 and 48K BASIC in, puts a routine
; into bank 0 and takes IM 2 interrupts, then makes stray OUTs to ports with
; A15 = 0 and A1 = 0 (as a sound or border routine with a careless port
; number does), each asking for bank 7, the shadow screen and the 128K
; editor, and runs on: it calls bank 0 after each, sums the ROM and waits
; out fifty interrupts. The harness fills bank 7 with RST 0, so a stray page
; change sends the program to the start of the ROM.
	org 8000h
start:
	di
	ld sp,start
	ld bc,7FFDh
	ld a,30h		; bank 0, normal screen, 48K BASIC, locked
	out (c),a
	ld hl,routine
	ld de,0C000h
	ld bc,routine_end-routine
	ldir
	ld a,high vectors
	ld i,a
	im 2
	ei
	ld a,0Fh		; bank 7, shadow screen, 128K editor
	out (0FDh),a		; port 0x0FFD
	call 0C000h
	halt
	ld bc,3FFCh
	ld a,1Fh		; the same with 48K BASIC
	out (c),a
	call 0C000h
	halt
	ld bc,00FDh
	ld a,0Fh
	out (c),a
	call 0C000h
	halt
	ld hl,0			; the sum of the ROM's 16384 bytes
	ld de,0
sum:
	ld a,e
	add a,(hl)
	ld e,a
	jr nc,no_carry
	inc d
no_carry:
	inc hl
	ld a,h
	cp 40h
	jr nz,sum
	ld (rom_sum),de
	ld b,50
wait:
	halt
	djnz wait
	ld a,5Ah
	ld (done),a
finish:
	jr finish

; Copied to 0xC000 in bank 0.
routine:
	ld hl,calls
	inc (hl)
	ret
routine_end:

calls:	db 0
ticks:	dw 0
rom_sum: dw 0
done:	db 0

	org 8200h
vectors:
	ds 257,84h

	org 8484h
handler:
	push hl
	ld hl,(ticks)
	inc hl
	ld (ticks),hl
	pop hl
	ei
	reti
