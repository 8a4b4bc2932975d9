# The console cases, shared by frame_cost.sh and same_output.sh (sourced).
# CONSOLE_CASES names them; case_args NAME sets the array args to the case's
# vantor-headless options. $files must name the x86 build's bench/machine
# folder, which holds the benchmark programs, the tape and the disks.
CONSOLE_CASES="idle cpu ay beeper beeper_ay tape_normal tape_fast disk menu"

case_args() {
	case $1 in
	idle) args=() ;;
	cpu) args=(--set "mode 48k=off" --open "$files/cpu_busy.sna") ;;
	ay) args=(--open "$files/ay_music.sna") ;;
	beeper) args=(--open "$files/beeper_tune.sna") ;;
	beeper_ay) args=(--open "$files/endurance.sna") ;;
	tape_normal) args=(--open "$files/tape_blocks.sna" --open "$files/long_tape.tzx" --tape 0) ;;
	tape_fast) args=(--open "$files/tape_blocks.sna" --open "$files/long_tape.tzx" --tape 0 --fast-tape) ;;
	# The service menu's choice 3 boots the disk: its program loads a picture
	# from the disk again and again.
	disk) args=(--open "$files/boot_disk.scl" --key 5:3) ;;
	# The menu stays open over a running program.
	menu) args=(--open "$files/ay_music.sna" --key 5:START:1) ;;
	*) echo "unknown case $1 (cases: $CONSOLE_CASES)" >&2; return 2 ;;
	esac
}
