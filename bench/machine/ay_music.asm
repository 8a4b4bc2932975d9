; AY music alone: the player runs from the frame interrupt while the main
; loop only waits for the next interrupt, as a music demo does.
	org 8000h

start:
	di
	ld sp, STACK_TOP
	call frame_interrupt_setup
	call ay_player_setup
	ei
main:
	halt
	jr main

	include "ay_player.inc"
	include "frame_interrupt.inc"
