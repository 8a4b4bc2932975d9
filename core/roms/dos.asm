; Disk operating system for the Beta disk interface (ROM page 3).
;
; It is paged in by an opcode fetch from 0x3D00-0x3DFF while 48K BASIC is
; in, and out again by the first fetch from 0x4000 or above. It calls 48K
; BASIC routines through a RET kept in RAM at 0x5CC2 with a return through
; the RET at 0x3D2F, and reaches the disks only through the WD1793's ports
; (0x1F, 0x3F, 0x5F, 0x7F, system register 0xFF), which answer only while
; this page is in.
;
; Entry points: 0x0000 cold start (boots drive A), 0x3D00 the command
; line, 0x3D03 run the command after REM in a BASIC line, 0x3D13 the
; function call with its number in C, 0x3D21 initialise, 0x3D2F RET.
; The low-level routines other programs call through 0x3D2F sit at the
; addresses those programs use.
;
; Disk layout: 256-byte sectors, 16 per track, sectors 1-16 on the disk
; and 0-15 here; logical track = cylinder x 2 + side on a two-sided disk,
; = cylinder (side 0) on a one-sided one. Track 0 sectors 0-7 hold the
; catalogue (16-byte entries), sector 8 the system sector, whose disk
; type (0x16 80 tracks two sides, 0x17 40/two, 0x18 80/one, 0x19 40/one)
; sets the drive's mode byte; 40-track disks are double-stepped.

	include "system.inc"

; The disk system's variables, inserted at 23734 in front of BASIC's
; channel information; their addresses are what disk software expects.
DV_BASE		equ 0x5CB6
DV_SIZE		equ 112
DV_RET		equ 0x5CC2		; holds RET: the way into 48K BASIC
DV_DRIVE_MODE	equ 0x5CC8		; 4 drives: bit 7 = 80 tracks
DV_AUTOSTART	equ 0x5CD1		; autostart line for saving BASIC
DV_DESC		equ 0x5CDD		; 16-byte file descriptor
DV_NEXT_SECTOR	equ 0x5CF4		; position after the last sector read
DV_NEXT_TRACK	equ 0x5CF5
DV_DRIVE	equ 0x5CF6		; drive of the current operation
DV_VERIFY	equ 0x5CF9		; 0 load, 0xFF verify
DV_STEP_RATE	equ 0x5CFA		; 4 drives; 0xFF = not initialised
DV_LAST_CMD	equ 0x5CFE		; last controller command
DV_SECTOR	equ 0x5CFF		; sector of function 3
DV_BUFFER	equ 0x5D00		; address of function 4
DV_COMPARE	equ 0x5D06		; descriptor bytes compared by find
DV_DEL_CHAR	equ 0x5D08		; first character of the last deleted name
DV_ERROR	equ 0x5D0F		; error code of the last operation
DV_SYSREG	equ 0x5D16		; copy of the system register
DV_DEFAULT	equ 0x5D19		; default drive
DV_FOUND	equ 0x5D1E		; entry found by find
DV_COMMAND	equ 0x5D20		; 3: the first bytes of the command being run
; Kept as TR-DOS keeps them, for programs that look: the command's
; address, BASIC's error return at the last entry and the stack TR-DOS
; would unwind to below it, and flags with the values TR-DOS leaves.
DV_BUF_FLAG	equ 0x5D0C		; 0xFF: no sector buffer in BASIC's area
DV_CMD_MODE	equ 0x5D0E		; COMMAND_FIRST until a started program's first command
COMMAND_FIRST	equ 0xFE
DV_CMD_AT	equ 0x5D11		; 2: address of the command after REM
DV_ERR_SP	equ 0x5D13		; 2: ERR_SP at the last entry
DV_SCREEN_FLAG	equ 0x5D15
DV_TITLE_FLAG	equ 0x5D17
DV_FINISH	equ 0x5D1A		; 2
DV_UNWIND_SP	equ 0x5D1C		; 2: ERR_SP - 2 at the last entry
DV_TEMP		equ 0x5D25

; Private variables in bytes the layout leaves unused.
PV_TARGET	equ 0x5CB7		; 2: BASIC routine being called
PV_SP		equ 0x5CB9		; 2: stack at entry, for returns and errors
PV_BUF		equ 0x5CBB		; 2: the 256-byte sector buffer
PV_RESTORED	equ 0x5CBD		; drive the track register belongs to
PV_MODE		equ 0x5CBE		; MODE_* bits
PV_TMP		equ 0x5CC0		; 2
PV_RETRY	equ 0x5CC3		; tries left for the current sector
PV_SAVED	equ 0x5CC4		; 4: bytes set aside while saving BASIC
PV_FN_A		equ 0x5CD3		; A of a function call
PV_LINE_SP	equ 0x5CD4		; 2: the caller's stack under the command line
; Stream reads and writes (the second descriptor of copying, unused here).
PV_S_DST	equ 0x5CED		; 2: where the next byte goes
PV_S_CNT	equ 0x5CEF		; 2: bytes still to read
PV_S_POS	equ 0x5CF1		; 2: logical sector number (track x 16 + sector)
PV_S_SKIP	equ 0x5CF3		; bytes to skip in the first sector
; The catalogue menu (bytes of the layout used only while copying files).
PV_CACHE	equ 0x5CD7		; 2: the catalogue read into free memory
PV_COUNT	equ 0x5CD9		; files in the menu
PV_SELECTED	equ 0x5CDA
PV_TOP		equ 0x5CDB		; first file shown
PV_HELD		equ 0x5CDC		; menu inputs held in the previous frame
; Verifying, which never runs with the menu.
PV_VERIFY_AT	equ PV_CACHE		; 2: memory still to compare
PV_VERIFY_CHUNK	equ PV_COUNT		; 2: bytes compared in this step

MODE_BASIC	equ 0x01		; entered from BASIC (USR)
MODE_COLD	equ 0x02		; cold start: BASIC is not running yet
MODE_INTS	equ 0x04		; interrupts were enabled at entry
MODE_FUNCTION_BIT equ 3
MODE_FUNCTION	equ 1 << MODE_FUNCTION_BIT	; a function call through 0x3D13
MODE_LINE_BIT	equ 4
MODE_LINE	equ 1 << MODE_LINE_BIT	; a command typed at the command line
MODE_QUIET_BIT	equ 5
MODE_QUIET	equ 1 << MODE_QUIET_BIT	; the first command of a program just started

; BASIC system variables and routines (48K BASIC's documented addresses).
KSTATE		equ 0x5C00
REPDEL		equ 0x5C09
STRMS		equ 0x5C10
CHARS		equ 0x5C36
RASP		equ 0x5C38
ERR_NR		equ 0x5C3A
FLAGS		equ 0x5C3B
ERR_SP		equ 0x5C3D
NEWPPC		equ 0x5C42
NSPPC		equ 0x5C44
PPC		equ 0x5C45		; line being run; -2 for the edit line
EDIT_LINE_PPC	equ 0xFFFE
BORDCR		equ 0x5C48
VARS		equ 0x5C4B
CHANS		equ 0x5C4F
PROG		equ 0x5C53
NXTLIN		equ 0x5C55
DATADD		equ 0x5C57
E_LINE		equ 0x5C59
K_CUR		equ 0x5C5B
CH_ADD		equ 0x5C5D
X_PTR		equ 0x5C5F
WORKSP		equ 0x5C61
STKBOT		equ 0x5C63
STKEND		equ 0x5C65
MEM		equ 0x5C68
DF_SZ		equ 0x5C6B
UDG		equ 0x5C7B
P_POSN		equ 0x5C7F
PIP		equ 0x5C39		; key click length
TV_DATA		equ 0x5C0E		; 2: control code being printed and its first operand
START_PIP	equ 0x1E
START_TV_DATA	equ 0x0716
PR_CC		equ 0x5C80
ATTR_P		equ 0x5C8D
MEMBOT		equ 0x5C92
RAMTOP		equ 0x5CB2
P_RAMT		equ 0x5CB4

CHANS_BASIC	equ DV_BASE		; where BASIC alone keeps its channels
CHANS_DOS	equ DV_BASE + DV_SIZE	; 23846, after the disk variables
CHANNEL_DATA	equ 21			; K, S, R, P records and the end marker
STREAM_DATA	equ 14			; streams -3 to 3
PROG_DOS	equ CHANS_DOS + CHANNEL_DATA
UDG_COUNT	equ 21 * 8
TOP_RAMTOP	equ 0xFFFF - UDG_COUNT

ROM_ERROR	equ 0x0008
ROM_PRINT	equ 0x0010
ROM_CLS		equ 0x0D6B
ROM_CLS_LOWER	equ 0x0D6E
ROM_CHAN_OPEN	equ 0x1601
ROM_MAKE_ROOM	equ 0x1655
ROM_SET_MIN	equ 0x16B0		; empties the edit line and the workspace
ROM_EDITOR	equ 0x0F2C		; edits the line at E_LINE until ENTER
ROM_RECLAIM2	equ 0x19E8
ROM_SCANNING	equ 0x24FB		; evaluates the expression at CH_ADD
ROM_STK_FETCH	equ 0x2BF1		; a string's start (DE) and length (BC) from the calculator stack
ROM_FIND_INT2	equ 0x1E99		; a number from the calculator stack as BC
ROM_LINE_RUN	equ 0x1B8A
ROM_STMT_NEXT_LINE equ 0x1B7D		; after a statement: on to line NEWPPC (NSPPC bit 7 clear)
ROM_MAIN_DEFAULT equ 0x1303		; the main loop's return from LINE-RUN
; Tables 48K BASIC copies at its cold start.
ROM_CHANNELS	equ 0x15AF
ROM_STREAMS	equ 0x15C6
ROM_UDG_FONT	equ 0x3E08		; the letters A-U of the character set
ROM_MAIN_LOOP	equ 0x1200		; searched for the call of LINE-RUN
MAIN_SCAN_SIZE	equ 0x0200

; BASIC reports raised for disk errors.
REPORT_OK	equ 0xFF
REPORT_NONSENSE	equ 0x0B		; C Nonsense in BASIC
REPORT_NO_ROOM	equ 0x03		; 4 Out of memory
REPORT_INTEGER	equ 0x0A		; B Integer out of range
REPORT_LOADING	equ 0x1A		; R Tape loading error

; Disk system error codes (in 23823, and returned in BC).
ERR_NONE	equ 0
ERR_NO_FILE	equ 1
ERR_EXISTS	equ 2
ERR_NO_SPACE	equ 3
ERR_DIR_FULL	equ 4
ERR_NO_DISK	equ 6
ERR_DISK	equ 7
ERR_SYNTAX	equ 8
ERR_BAD_COMMAND	equ 12			; an empty name; code run by RUN came back
ERR_VERIFY	equ 13

; Catalogue and system sector.
ENTRY_SIZE	equ 16
MAX_FILES	equ 128
CAT_SECTORS	equ 8
SYSTEM_SECTOR	equ 8			; track 0, sectors numbered from 0
SYS_FREE_SECTOR	equ 0xE1
SYS_FREE_TRACK	equ 0xE2
SYS_TYPE	equ 0xE3			; 0x16 80 tracks two sides ... 0x19 40 tracks one side
DISK_80_DOUBLE	equ 0x16
SYS_FILES	equ 0xE4
SYS_FREE_COUNT	equ 0xE5
SYS_ID		equ 0xE7
SYS_DELETED	equ 0xF4
SYS_LABEL	equ 0xF5
TRDOS_ID	equ 0x10
DELETED_MARK	equ 0x01
NAME_LEN	equ 8
D_TYPE		equ 8			; descriptor offsets
D_START		equ 9
D_LENGTH	equ 11
D_SECTORS	equ 13
D_SECTOR	equ 14
D_TRACK		equ 15
BASIC_TRAILER	equ 4			; 0x80, 0xAA, autostart line
TRAILER_MARK1	equ 0x80
TRAILER_MARK2	equ 0xAA
NO_AUTOSTART	equ 0x8000
MAX_LINE	equ 0x4000

BUFFER_SIZE	equ 256
DOS_STACK	equ 112			; room for this system's stack above the buffer
STACK_RESERVE	equ 80			; stack kept free below the buffer
BASIC_LOAD_ROOM	equ 80 + 290		; free above a loaded program, below this stack: as TR-DOS asks

; ------------------------------------------------------------------------
	org 0x0000
cold_vector:
	di
	jp cold_start

	ds 0x0038 - $, 0xFF
; Frame interrupt while this page is in: nothing to do here; BASIC's own
; handler runs whenever BASIC is paged in.
interrupt:
	ei
	ret

	ds 0x0066 - $, 0xFF
nmi:
	retn

	ds 0x0100 - $, 0xFF
	include "dos_fdc.inc"
	include "dos_basic.inc"
	include "dos_files.inc"
	include "dos_commands.inc"
	include "dos_functions.inc"
	include "dos_menu.inc"
code_end:

; ------------------------------------------------------------------------
; Low-level routines at the addresses programs call through 0x3D2F.

	ds 0x1E3A - $, 0xFF
gadget_out_c:
	out (c), a
	ret

	ds 0x1FF3 - $, 0xFF
gadget_system1:
	out (FDC_SYSTEM), a
	ret

	ds 0x2090 - $, 0xFF
; Reads one sector into HL with the controller's track and sector
; registers already set (C = data port).
gadget_read_sector:
	ld a, FDC_READ
	out (FDC_COMMAND), a
	call fdc_read_loop
	ret

	ds 0x2A53 - $, 0xFF
gadget_out_c2:
	out (c), a
	ret

	ds 0x2F0C - $, 0xFF
gadget_system2:
	out (FDC_SYSTEM), a
	ret

	ds 0x2F5F - $, 0xFF
gadget_restore:
	ld a, FDC_RESTORE
	out (FDC_COMMAND), a
	; fall into the wait at 0x2F65
	ds 0x2F65 - $, 0x00
gadget_restore_wait:
	jp fdc_wait

	ds 0x2FC3 - $, 0xFF
gadget_command:
	out (FDC_COMMAND), a
	ret

; ------------------------------------------------------------------------
	ds 0x3D00 - $, 0xFF
entry_enter:				; 0x3D00
	jp dos_enter
entry_command:				; 0x3D03
	jp dos_command
entry_channel_in:			; 0x3D06
	jp channel_unsupported
	ds 0x3D0D - $, 0
entry_channel_out:			; 0x3D0D
	jp channel_unsupported
entry_3d10:				; 0x3D10
	ret
	ds 0x3D13 - $, 0
entry_function:				; 0x3D13
	jp dos_function
	ds 0x3D21 - $, 0
entry_init:				; 0x3D21
	jp dos_init
entry_3d24:				; 0x3D24
	ret
	ds 0x3D2F - $, 0
entry_ret:				; 0x3D2F
	ret
; Returns from RAM routines that run with 48K BASIC paged in.
entry_after_copy:			; 0x3D30
	jp cold_after_copy
; Where code started by RUN ... CODE returns to.
entry_after_run:			; 0x3D33
	jp run_code_returned
; Where a command typed at the command line comes back to.
entry_line_next:			; 0x3D36
	jp command_line

	ds 0x3EF5 - $, 0xFF
gadget_wait:
	jp fdc_wait

	ds 0x3FCA - $, 0xFF
; Writes bytes from HL through the data port (C) until INTRQ.
gadget_write_loop:
	in a, (FDC_SYSTEM)
	and FDC_REQUESTS
	jr z, gadget_write_loop
	ret m
	outi
	jr gadget_write_loop

	ds 0x4000 - $, 0xFF
