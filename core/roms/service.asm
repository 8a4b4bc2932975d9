; Service ROM (ROM page 2): the page the machine starts in after a reset in
; 128K mode. It shows a boot menu and hands over to the chosen system:
;   1 128K BASIC (the editor ROM, page 0), 2 48K BASIC (page 1),
;   3 disk (the disk system's cold start, which boots drive A).
; Keys 1-3 choose directly; cursor keys 6/7, a Kempston joystick up/down,
; ENTER, 0 or fire move and pick. Without input, 128K BASIC starts after
; about two seconds.
;
; Paging facts the handover relies on: bit 4 of the paging port only moves
; between the two pages of the current pair (service/disk system or
; editor/48K BASIC), and the disk system's page turns into 48K BASIC at the
; first opcode fetch from 0x4000 or above. So the way to the editor ROM is
; a short routine in RAM: select the disk system page, which the next fetch
; from RAM turns into 48K BASIC, then clear bit 4 to reach the editor.

	include "system.inc"

FRAMES_TO_BOOT	equ 100		; about two seconds at 48.8 frames per second
CHOICES		equ 3
STACK_TOP	equ 0x7F00
HANDOVER_RAM	equ 0x7F00		; where the handover routines run from

; Variables in RAM page 5, above the screen.
frames		equ 0x7F80		; 2 bytes: frames since the menu appeared
selection	equ 0x7F82		; 0-2
held		equ 0x7F83		; input bits seen in the previous frame
waiting		equ 0x7F84		; 1 while the automatic choice is pending

; Input bits of read_input.
IN_UP		equ 0x01
IN_DOWN		equ 0x02
IN_FIRE		equ 0x04
IN_KEY1		equ 0x08
IN_KEY2		equ 0x10
IN_KEY3		equ 0x20

ATTR_NORMAL	equ 0x38		; black ink on white paper
ATTR_SELECTED	equ 0x4F		; bright white ink on blue paper
ATTR_TITLE	equ 0x39		; blue ink on white paper
BORDER_WHITE	equ 7

MENU_ROW	equ 9			; character row of the first choice
MENU_COLUMN	equ 10

	org 0x0000
reset:
	di
	ld sp, STACK_TOP
	jp start

	ds 0x0038 - $, 0xFF
; Frame interrupt (IM 1): counts frames for the automatic choice.
interrupt:
	push hl
	ld hl, (frames)
	inc hl
	ld (frames), hl
	pop hl
	ei
	ret

	ds 0x0066 - $, 0xFF
nmi:
	retn

start:
	im 1
	ld a, BORDER_WHITE
	out (ULA_PORT), a
	; Screen page 5 at 0x4000 after a reset: clear pixels, paint paper.
	ld hl, SCREEN
	ld de, SCREEN + 1
	ld bc, SCREEN_PIXELS - 1
	ld (hl), 0
	ldir
	ld hl, ATTRS
	ld de, ATTRS + 1
	ld bc, ATTR_SIZE - 1
	ld (hl), ATTR_NORMAL
	ldir
	ld hl, texts
_draw:
	ld a, (hl)			; row, 0xFF ends the list
	cp 0xFF
	jr z, _drawn
	ld d, a
	inc hl
	ld e, (hl)			; column
	inc hl
	call print_at
	jr _draw
_drawn:
	ld a, ATTR_TITLE
	ld hl, ATTRS + 3 * 32
	ld b, 32
_title:
	ld (hl), a
	inc hl
	djnz _title
	xor a
	ld (selection), a
	ld hl, 0
	ld (frames), hl
	ld a, 1
	ld (waiting), a
	; Keys held through the reset count as pressed now, so holding 2 or 3
	; while resetting picks that choice at once.
	xor a
	ld (held), a
	call show_selection
	ei

menu_loop:
	halt
	call read_input
	ld c, a
	ld a, (held)
	cpl
	and c				; inputs that appeared this frame
	ld b, a
	ld a, c
	ld (held), a
	ld a, b
	or a
	jr nz, _input
	ld a, (waiting)
	or a
	jr z, menu_loop
	ld hl, (frames)
	ld de, FRAMES_TO_BOOT
	or a
	sbc hl, de
	jr c, menu_loop
	ld a, (selection)
	jr boot
_input:
	xor a
	ld (waiting), a			; any input stops the automatic choice
	ld a, b
	ld c, 0
	bit 3, a			; IN_KEY1
	jr nz, _direct
	inc c
	bit 4, a			; IN_KEY2
	jr nz, _direct
	inc c
	bit 5, a			; IN_KEY3
	jr nz, _direct
	bit 2, a			; IN_FIRE
	jr nz, _fire
	ld hl, selection
	bit 0, a			; IN_UP
	jr z, _down
	ld a, (hl)
	or a
	jr nz, _up
	ld a, CHOICES
_up:
	dec a
	ld (hl), a
	call show_selection
	jr menu_loop
_down:
	ld a, (hl)
	inc a
	cp CHOICES
	jr c, _store
	xor a
_store:
	ld (hl), a
	call show_selection
	jr menu_loop
_direct:
	ld a, c
	ld (selection), a
	call show_selection
	ld a, (selection)
	jr boot
_fire:
	ld a, (selection)
	; fall through

; A = choice 0-2.
boot:
	di
	or a
	jr z, boot_128
	dec a
	jr z, boot_48
boot_disk:
	; OUT (C),A at the top of RAM; its successor is fetched from 0x0000
	; with the disk system already paged in.
	ld hl, 0x79ED			; ED 79 = OUT (C),A
	ld (TOP_HANDOVER), hl
	ld bc, PAGING_PORT
	ld a, PAGE_ROM_HIGH
	jp TOP_HANDOVER
boot_48:
	ld hl, handover_48
	ld bc, handover_48_end - handover_48
	jr run_handover
boot_128:
	ld hl, handover_128
	ld bc, handover_128_end - handover_128
run_handover:
	ld de, HANDOVER_RAM
	ldir
	jp HANDOVER_RAM

; Copied to RAM and run there (see the paging facts at the top).
handover_128:
	ld bc, PAGING_PORT
	ld a, PAGE_ROM_HIGH
	out (c), a			; disk system page; the next fetch makes it 48K BASIC
	xor a
	out (c), a			; 48K BASIC -> editor ROM, RAM page 0, normal screen
	jp 0
handover_128_end:

handover_48:
	ld bc, PAGING_PORT
	ld a, PAGE_ROM_HIGH
	out (c), a			; disk system page; the next fetch makes it 48K BASIC
	ld a, PAGE_ROM_HIGH | PAGE_LOCK48
	out (c), a			; stay in 48K BASIC, RAM page 0, paging locked
	jp 0
handover_48_end:

; Returns A = IN_* bits of the keys and the joystick held now.
read_input:
	ld c, 0
	ld a, ROW_1_5 >> 8
	in a, (ULA_PORT)
	cpl
	bit 0, a
	jr z, _no1
	set 3, c
_no1:
	bit 1, a
	jr z, _no2
	set 4, c
_no2:
	bit 2, a
	jr z, _no3
	set 5, c
_no3:
	ld a, ROW_0_6 >> 8
	in a, (ULA_PORT)
	cpl
	bit 0, a			; 0: fire of the cursor keys
	jr z, _no0
	set 2, c
_no0:
	bit 3, a			; 7: up
	jr z, _no7
	set 0, c
_no7:
	bit 4, a			; 6: down
	jr z, _no6
	set 1, c
_no6:
	ld a, ROW_ENTER_H >> 8
	in a, (ULA_PORT)
	bit 0, a
	jr nz, _noenter
	set 2, c
_noenter:
	in a, (KEMPSTON_PORT)
	ld b, a
	and KEMPSTON_NONE		; not a Kempston interface: ignore the port
	jr nz, _done
	bit 3, b
	jr z, _noup
	set 0, c
_noup:
	bit 2, b
	jr z, _nodown
	set 1, c
_nodown:
	bit 4, b
	jr z, _done
	set 2, c
_done:
	ld a, c
	ret

; Paints the choice rows, the selected one highlighted.
show_selection:
	ld a, (selection)
	ld c, a
	ld b, 0
	ld hl, ATTRS + MENU_ROW * 32
_row:
	ld a, ATTR_NORMAL
	ld e, a
	ld a, b
	cp c
	jr nz, _paint
	ld e, ATTR_SELECTED
_paint:
	push bc
	push hl
	ld b, 32
_cell:
	ld (hl), e
	inc hl
	djnz _cell
	pop hl
	ld de, 64			; choices are two rows apart
	add hl, de
	pop bc
	inc b
	ld a, b
	cp CHOICES
	jr c, _row
	ret

; Prints the zero-terminated text at HL at character row D, column E.
; Returns HL after the terminator.
print_at:
	push hl
	ld a, d
	and 0x18
	or SCREEN >> 8
	ld h, a
	ld a, d
	and 7
	rrca
	rrca
	rrca
	or e
	ld l, a
	ex de, hl			; DE = screen address
	pop hl
_char:
	ld a, (hl)
	inc hl
	or a
	ret z
	push hl
	push de
	sub 32
	ld l, a
	ld h, 0
	add hl, hl
	add hl, hl
	add hl, hl
	ld bc, font_base
	add hl, bc
	ld b, 8
_line:
	ld a, (hl)
	ld (de), a
	inc hl
	inc d
	djnz _line
	pop de
	inc e
	pop hl
	jr _char

; Row, column, text; a row of 0xFF ends the list.
texts:
	db 3, 13
	db "VANTOR", 0
	db MENU_ROW, MENU_COLUMN
	db "1  128K BASIC", 0
	db MENU_ROW + 2, MENU_COLUMN
	db "2  48K BASIC", 0
	db MENU_ROW + 4, MENU_COLUMN
	db "3  DISK", 0
	db 20, 6
	db "1-3 OR FIRE TO START", 0
	db 0xFF

	include "font.inc"

	ds 0x4000 - $, 0xFF
