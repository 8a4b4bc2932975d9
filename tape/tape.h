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

	// Advances playback to tact of the current frame; 0xFF while the signal is high.
	byte TapeBit(int tact);
	bool IsInserted() const { return image.Size() != 0; }
	bool IsStarted() const { return playing; }
	// Stopped by running off the end of the stream (not by a stop marker or
	// by hand); cleared by the next start, a new block or a new image.
	bool AtEnd() const { return at_end; }
	void StartTape();
	void StopTape();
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
	void Empty();
	void Stop();
	void RemoveHook();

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
	eTapeImage image;
};
