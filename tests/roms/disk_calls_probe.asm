; Disk call probe, run from a disk under the disk system: sectors read,
; written and read back through the function call (15635), then, after five
; seconds of interrupts with the drive left alone (its motor stops and its
; head lifts), one more sector read. The error code (23823) of each call
; goes to results; the harness notes when the CPU reaches each mark_* label.
	org 32768
start:
	ld hl,0A000h		; the bytes to write: address low XOR high
fill:
	ld a,l
	xor h
	ld (hl),a
	inc hl
	ld a,h
	cp 0B0h
	jr nz,fill
mark_0:
	ld hl,0C000h
	ld de,0100h		; logical track 1, sector 0
	ld bc,1005h		; 16 sectors, read
	call 3D13h
	ld a,(5D0Fh)
	ld (results),a
mark_write:
	ld hl,0A000h
	ld de,0500h		; logical track 5, free on this disk
	ld bc,1006h		; 16 sectors, write
	call 3D13h
	ld a,(5D0Fh)
	ld (results+1),a
mark_read_back:
	ld hl,0D000h
	ld de,0500h
	ld bc,1005h
	call 3D13h
	ld a,(5D0Fh)
	ld (results+2),a
mark_pause:
	ei
	ld b,250
pause:
	halt
	djnz pause
mark_after_pause:
	ld hl,0E000h
	ld de,0503h		; logical track 5, sector 3
	ld bc,0105h
	call 3D13h
	ld a,(5D0Fh)
	ld (results+3),a
mark_end:
	jr mark_end
results:
	db 0FFh,0FFh,0FFh,0FFh
