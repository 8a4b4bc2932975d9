; Disk timing probe, run from a disk under the disk system: a whole track
; read through the function call (15635), which moves the head with a seek
; to the track it is already on before every sector; then a Restore with
; verify issued by the probe itself through the disk ROM's OUT (C),A, which
; the function call that follows waits out. The harness notes when the CPU
; reaches each mark_* label and when the controller is busy.
	org 32768
start:
mark_0:
	ld hl,0A000h
	ld de,0100h		; logical track 1, sector 0
	ld bc,1005h		; 16 sectors, read
	call 3D13h
mark_track_read:
	ld a,0Ch		; Restore, verify, 6 ms steps
	ld c,1Fh		; command register
	ld ix,mark_verify_issued
	push ix
	ld ix,2A53h		; OUT (C),A : RET
	push ix
	jp 3D2Fh		; a RET inside the disk ROM
mark_verify_issued:
	ld hl,0A000h
	ld de,0000h
	ld bc,0105h
	call 3D13h
mark_end:
	jr mark_end
