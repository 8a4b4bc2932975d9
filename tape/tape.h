// The tape deck: plays a tape image into the EAR input of the machine.
//
// Port: IN from any port with A0 = 0 (xxxxxxxx xxxxxxx0). The keyboard has
// formed the byte already; the deck only sets bit 6 while the signal is high.
// Time unit: 3.5 MHz T-states. Edges are absolute 64-bit T-states against the
// machine's running count, so a pulse spans frames without rebasing, and
// playback advances lazily, only when the CPU reads the port.
// Also sound source 2: while playing it outputs the tape signal as a level,
// through the loudspeaker's low-pass like the beeper.
// The fast-tape step hook skips the iterations of known delay and edge-wait
// loops, each in one go with its exact emulated time.
// Not emulated: the MIC output to tape, motor control, the EAR input feeding
// the speaker.
#pragma once

#include "core/devices.h"
#include "core/frame_clock.h"
#include "core/ports.h"
#include "core/state_stream.h"
#include "sound/device_sound.h"
#include "tape/tape_image.h"

class eZ80;

class eTape : public eDeviceSound
{
public:
	enum
	{
		EAR_BIT = 0x40,
		SIGNAL_LEVEL = 8192,     // sound level while the signal is high: the speaker's
		// A loader's edge loop reads the port once a pass, a few dozen
		// T-states apart, counting the passes in B up or down by one: that
		// many such reads in a row mean a loader is reading the tape. The
		// ROM's keyboard scan, with B rotating, never makes such a run.
		LOADER_READ_GAP = 1000,
		LOADER_RUN = 16,
		// A loader silent this long has left its loop: fast loading ends.
		LOADER_LEFT = 71680,
		// A tape started by a loader stops after a second without one.
		AUTO_STOP_IDLE = 3500000,
		// A hook that finds no loop of its table for this many frames in a
		// row (a loader it does not know) only costs time: it stays out for
		// one frame, then for twice as long each time it proves useless
		// again, up to the longest pause.
		FAST_USELESS_FRAMES = 2,
		FAST_PAUSE_MAX_FRAMES = 64,
		// A loop of the table reads the port inside the hook: this many
		// reads by the CPU itself since the hook last found one mean the
		// loader's loop is not in the table, and the hook proves useless at
		// once instead of at the frame end.
		FAST_USELESS_READS = 64,
	};
	static constexpr qword NEVER = 0x7FFFFFFFFFFFFFFFull;

	explicit eTape(const eFrameClock& clock);
	static eDeviceId Id() { return D_TAPE; }

	void Init() override;
	void Reset() override;
	// EAR input: A0 = 0.
	bool HandlesRead(word port) const override { return xPorts::IsUla(port); }
	void IoRead(word port, byte* value, int tact) override;
	int IoFlags() const override { return IO_READ; }

	// Replaces the tape with an image: type is "tap", "csw" or "tzx". An
	// unknown type fails and leaves the tape as it was; a damaged image fails
	// with what was converted before the fault loaded. Either way the tape is
	// then stopped at block 0 without the fast-tape hook.
	bool OpenImage(const char* type, const void* data, size_t size);
	// Takes the tape out: the deck is empty and stopped, without the hook.
	void Eject();

	// Advances playback to tact of the current frame; 0xFF while the signal is high.
	byte TapeBit(int tact);
	bool IsInserted() const { return image.Size() != 0; }
	bool IsStarted() const { return playing; }
	// Stopped by running off the end of the stream (not by a stop marker or
	// by hand); cleared by the next start, a new block or a new image.
	bool AtEnd() const { return at_end; }
	void StartTape();
	void StopTape();

	// The deck starts by itself when a loader starts reading (where it was
	// stopped, or from the selected block) and, once started that way, stops
	// when no loader has read for AUTO_STOP_IDLE, keeping its place.
	void AutoStart(bool on) { auto_start = on; }
	bool AutoStart() const { return auto_start; }
	// Fast loading wanted: the hook is in while the tape plays and a loader
	// reads it, and out as soon as the loader leaves its loop or the tape
	// stops, so what was loaded runs at its own speed. Turning it on puts
	// the hook in at once.
	void Fast(bool on);
	bool Fast() const { return fast_wanted; }
	// A loader's pass at tact of this frame, skipped by the fast-tape hook.
	void LoaderPass(int tact) { last_loader = clock.T() + qword(int64_t(tact)); }
	// The fast-tape hook found a loop of its table.
	void HookFound()
	{
		++hook_found;
		hook_reads = 0;
	}
	// A read of the fast-tape hook: kept so that the next pass reading the
	// same port need not read again while nothing it reads can have changed.
	void HookRead(word port, byte value)
	{
		hook_read_at = last_read;
		hook_read_port = port;
		hook_read_value = value;
	}
	// What a read of port at tact of this frame would find, when that is the
	// hook's last read: no read came after it, it was made in this frame
	// (keys change between frames only), and the tape's next edge comes no
	// earlier than tact.
	bool HookReadStill(word port, int tact, byte* value) const
	{
		const qword now = clock.T() + qword(int64_t(tact));
		if(hook_read_at != last_read || hook_read_port != port || last_read < clock.T() || now < last_read ||
			now > next_edge)
			return false;
		*value = hook_read_value;
		return true;
	}
	// The machine's time of the CPU's last read of the port (keyboard or tape).
	qword LastRead() const { return last_read; }
	// A loader read the tape within the last AUTO_STOP_IDLE.
	bool LoaderActive() const;
	void FrameEnd(dword tacts) override;
	// While stopped: the next start plays from this block (past the last,
	// from the last). Block 0 rewinds.
	void SelectBlock(dword block);

	// The CPU step hook of fast loading; context is the eTape. Installed with
	// cpu->StepHook(eTape::FastTapeHook, tape) and removed by every stop.
	static void FastTapeHook(eZ80* cpu, void* context);
	// The CPU, once the machine has made it (after the devices): the deck
	// removes its hook from it on every stop.
	void Cpu(eZ80* c) { cpu = c; }

	// What tells one tape image from another: the size and CRC-32 of the
	// file it was read from (0 and 0 without a tape).
	dword ImageSize() const { return image_size; }
	dword ImageCrc() const { return image_crc; }

	// The image's identity, the play position, the signal, whether it plays
	// and whether the fast-tape hook is in. The pulses are not stored: a state
	// holds the identity, and loading needs the same image in the deck. When
	// the deck holds another image, a state of a stopped tape leaves it as it
	// is (stopped); one of a playing tape does not load.
	void SaveState(eStateWriter& out) const;
	bool LoadState(eStateReader& in, bool apply);

	const eTapeImage& Image() const { return image; }
	dword CurrentBlock() const { return current_block; }
	dword PlayPosition() const { return play_pos; }
	qword NextEdge() const { return next_edge; }
	// The next edge against the current frame's start; INT_MAX when it is
	// further away than that or the tape is stopped. Until a read later than
	// this tact, the EAR level stays as the last read found it.
	int NextEdgeTact() const;

private:
	void Stop();
	void RemoveHook();
	void InstallHook();
	void SenseLoader(qword now);
	void HookUseless(qword now);
	void Resume(qword now);

	const eFrameClock& clock;
	eZ80* cpu;
	qword next_edge;
	bool playing;
	bool at_end;
	dword play_pos;
	dword end_pos;
	dword current_block;
	dword tape_bit;
	dword image_size;
	dword image_crc;
	// Loader sensing and the automatic deck.
	bool auto_start;
	bool auto_started;   // the deck runs because a loader started it
	bool fast_wanted;
	bool resume_valid;   // an automatic stop left resume_pos to go on from
	dword resume_pos;
	qword last_read;     // the last CPU read of the port
	qword last_loader;   // the last read or skipped pass of a loader
	byte last_b;
	dword loader_run;
	// Whether the fast-tape hook pays: loops found in this frame, frames in a
	// row without one, and the pause it keeps out for (host time only: the
	// hook never changes what the machine does).
	dword hook_found;
	dword hook_reads;    // port reads with the hook in since it last found a loop
	qword hook_read_at;  // the hook's last read (see HookRead); NEVER: none to go by
	word hook_read_port;
	byte hook_read_value;
	int hook_useless;
	int hook_pause;
	qword hook_out_until;
	eTapeImage image;
};
