; A beeper tune with interrupts off, as 48K games play their music.
	org 8000h

start:
	di
	ld sp, 0BE00h
	jp tune

	include "beeper_player.inc"
