; Loads data blocks from tape one after another through the ROM's LD-BYTES
; into RAM page 0 at 0C000h and counts the blocks that loaded (at BLOCKS_OK)
; and those that failed (at BLOCKS_BAD). The ROM routine enables interrupts
; on return; they go to a RAM routine that only returns.
	org 8000h

LD_BYTES	equ 0556h
BLOCK_DEST	equ 0C000h
BLOCK_LENGTH	equ 4000h
DATA_FLAG	equ 0FFh
BLOCKS_OK	equ 8100h
BLOCKS_BAD	equ 8101h

start:
	di
	ld sp, STACK_TOP
	call frame_interrupt_setup
	xor a
	ld (BLOCKS_OK), a
	ld (BLOCKS_BAD), a
next:
	ld ix, BLOCK_DEST
	ld de, BLOCK_LENGTH
	ld a, DATA_FLAG
	scf
	call LD_BYTES
	ld hl, BLOCKS_OK
	jr c, counted
	inc hl
counted:
	inc (hl)
	jr next

isr:
	ei
	reti

	include "frame_interrupt.inc"
