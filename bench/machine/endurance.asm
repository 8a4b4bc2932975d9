; Both sound devices busy for hours: the AY player runs from the frame
; interrupt while the main loop plays the beeper tune with interrupts on.
	org 8000h

start:
	di
	ld sp, STACK_TOP
	call frame_interrupt_setup
	call ay_player_setup
	ei
	jp tune

	include "ay_player.inc"
	include "beeper_player.inc"
	include "frame_interrupt.inc"
