// Tape playback: the pulse stream against the machine's 64-bit time.
#include "tape/tape.h"

#include "z80/z80.h"

#include <climits>
#include <cstring>
#include <zlib.h>

// All ones, so that ~ swaps it with 0 and the low byte comes out as 0xFF or 0x00.
static const dword kBitHigh = 0xFFFFFFFFu;

eTape::eTape(const eFrameClock& c) : clock(c), cpu(nullptr), next_edge(NEVER), playing(false), at_end(false), play_pos(0), end_pos(0),
	current_block(0), tape_bit(kBitHigh), image_size(0), image_crc(0), auto_start(true), auto_started(false),
	fast_wanted(false), resume_valid(false), resume_pos(0), last_read(0), last_loader(0), last_b(0), loader_run(0),
	hook_found(0), hook_reads(0), hook_read_at(NEVER), hook_read_port(0), hook_read_value(0), hook_useless(0),
	hook_pause(1), hook_out_until(0)
{
	// The tape is heard through the speaker, as a square like the beeper's.
	SpeakerFilter(true);
}

void eTape::Init()
{
	image.Clear();
	playing = at_end = false;
	play_pos = end_pos = 0;
	current_block = 0;
	tape_bit = kBitHigh;
	next_edge = NEVER;
	image_size = image_crc = 0;
	auto_started = resume_valid = false;
	loader_run = 0;
	hook_read_at = NEVER;
}

void eTape::RemoveHook()
{
	// The CPU is created after the devices; nothing to remove before it exists.
	// Only the deck's own hook goes: a hook someone else installed (a
	// debugger's, a test's) is not the tape's to take away.
	if(cpu && cpu->StepHook() == &eTape::FastTapeHook)
		cpu->StepHook(nullptr, nullptr);
	hook_reads = 0;
	hook_read_at = NEVER;
}

void eTape::InstallHook()
{
	// A hook already in place stays, whoever owns it.
	if(cpu && !cpu->StepHook())
		cpu->StepHook(&eTape::FastTapeHook, this);
}

void eTape::Reset()
{
	tape_bit = kBitHigh;
	current_block = 0;
	RemoveHook();
	playing = at_end = false;
	next_edge = NEVER;
	auto_started = resume_valid = false;
	loader_run = 0;
	hook_read_at = NEVER;
}

void eTape::Eject()
{
	RemoveHook();
	image.Clear();
	playing = at_end = false;
	play_pos = end_pos = 0;
	tape_bit = kBitHigh;
	current_block = 0;
	next_edge = NEVER;
	image_size = image_crc = 0;
	auto_started = resume_valid = false;
	loader_run = 0;
	hook_read_at = NEVER;
}

bool eTape::OpenImage(const char* type, const void* data, size_t size)
{
	bool (*parse)(eTapeImage&, const byte*, size_t) = nullptr;
	if(!strcmp(type, "tap"))
		parse = ParseTap;
	else if(!strcmp(type, "csw"))
		parse = ParseCsw;
	else if(!strcmp(type, "tzx"))
		parse = ParseTzx;
	if(!parse)
		return false;
	// Only a known type gets here. Eject() zeroes the image's identity, so the new size and CRC
	// are set after it, and before parsing, so that a partly loaded image has them too.
	Eject();
	// Nothing to read: an empty image, parsed as such.
	static const byte kNothing = 0;
	if(data && size)
	{
		image_size = dword(size);
		image_crc = dword(crc32(0, static_cast<const Bytef*>(data), uInt(size)));
	}
	return parse(image, data ? static_cast<const byte*>(data) : &kNothing, data ? size : 0);
}

void eTape::StartTape()
{
	if(!IsInserted())
		return;
	end_pos = image.Size();
	// The first edge falls at the frame's start. The first read after it flips the level to low
	// and fetches the first pulse.
	next_edge = clock.T();
	tape_bit = kBitHigh;
	// A tape of pulse-only blocks has no entries: it plays from its first pulse.
	play_pos = current_block < image.BlockCount() ? image.Block(current_block).start : 0;
	playing = true;
	at_end = false;
	auto_started = resume_valid = false;
	// The idle times in FrameEnd count from this start, not from a loader of long ago.
	last_loader = clock.T();
}

// Goes on where the automatic stop left the tape, from the pulse it was in.
void eTape::Resume(qword now)
{
	if(!resume_valid)
	{
		StartTape();
		// StartTape() clears the flag, so it is set afterwards; without it FrameEnd would never
		// stop this tape for idleness.
		auto_started = true;
		return;
	}
	end_pos = image.Size();
	play_pos = resume_pos;
	next_edge = now;
	tape_bit = kBitHigh;
	playing = true;
	at_end = false;
	auto_started = true;
	resume_valid = false;
}

void eTape::Fast(bool on)
{
	fast_wanted = on;
	if(on && IsInserted())
		InstallHook();
	else
		RemoveHook();
}

bool eTape::LoaderActive() const
{
	// last_loader may lie later than the frame's start, where a difference of unsigned times would
	// wrap; the sum does not.
	return last_loader + AUTO_STOP_IDLE > clock.T();
}

void eTape::SenseLoader(qword now)
{
	if(!cpu)
		return;
	const byte b = cpu->b;
	// The byte casts let the count wrap: B going from 0xFF to 0x00, or back, is still a step of
	// one.
	const bool counting = byte(b - last_b) == 1 || byte(last_b - b) == 1;
	if(counting && now - last_read < LOADER_READ_GAP)
	{
		if(++loader_run >= LOADER_RUN)
			last_loader = now;
	}
	else
		loader_run = 0;
	last_b = b;
	// Updated on every CPU read, counted or not: HookReadStill compares the hook's kept read with
	// this time to see whether another came after it.
	last_read = now;
	if(loader_run >= LOADER_RUN && !playing && auto_start && IsInserted() && !at_end)
		Resume(now);
}

void eTape::FrameEnd(dword tacts)
{
	eDeviceSound::FrameEnd(tacts);
	const qword now = clock.T() + tacts;
	if(playing && auto_started && now - last_loader > AUTO_STOP_IDLE)
	{
		// Keep the place: the next loader goes on from here, not from the
		// start of the block.
		const dword pos = play_pos;
		Stop();
		// Set after Stop(), which clears resume_valid.
		resume_pos = pos;
		resume_valid = true;
		return;
	}
	if(!fast_wanted)
		return;
	const dword found = hook_found;
	hook_found = 0;
	if(cpu && cpu->StepHook() == &eTape::FastTapeHook)
	{
		if(found)
		{
			hook_useless = 0;
			hook_pause = 1;
		}
		else if(++hook_useless >= FAST_USELESS_FRAMES)
			HookUseless(now);
	}
	// Decided anew at each frame end. HookUseless() has already moved hook_out_until past now, so
	// a hook just found useless goes out here.
	if(playing && now - last_loader <= LOADER_LEFT && now >= hook_out_until)
		InstallHook();
	else
		RemoveHook();
}

// The hook stays out for its pause from now on, and the next pause is longer.
void eTape::HookUseless(qword now)
{
	hook_useless = 0;
	hook_reads = 0;
	// The pauses run 1, 2, 4 and so on up to 64 times LOADER_LEFT: 71680 T-states first, then
	// 143360. A frame in which the hook finds a loop puts the factor back to 1.
	hook_out_until = now + qword(hook_pause) * LOADER_LEFT;
	if(hook_pause < FAST_PAUSE_MAX_FRAMES)
		hook_pause *= 2;
}

void eTape::SelectBlock(dword block)
{
	if(playing)
		return;
	const dword count = image.BlockCount();
	// With five blocks, a request for block 7 selects block 4; without entries the selection is 0.
	current_block = !count ? 0 : block < count ? block : count - 1;
	at_end = false;
}

void eTape::Stop()
{
	if(image.BlockCount())
		current_block = image.BlockAt(play_pos);
	at_end = play_pos == end_pos;
	if(at_end)
		current_block = 0;
	tape_bit = kBitHigh;
	playing = false;
	auto_started = resume_valid = false;
	RemoveHook();
	next_edge = NEVER;
}

void eTape::StopTape()
{
	// On a stopped deck only the hook goes. Stop() would work out current_block from the old
	// play_pos and lose a choice made by SelectBlock().
	if(playing)
		Stop();
	else
		RemoveHook();
}

int eTape::NextEdgeTact() const
{
	const qword frame_start = clock.T();
	// Compared in 64 bits before narrowing; NEVER ends up here as well.
	if(next_edge >= frame_start + qword(INT_MAX))
		return INT_MAX;
	// The edge is overdue: any read in this frame will cross it.
	if(next_edge < frame_start)
		return -1;
	return int(next_edge - frame_start);
}

byte eTape::TapeBit(int tact)
{
	const qword frame_start = clock.T();
	const qword now = frame_start + qword(int64_t(tact));
	// A read catches up on every edge since the last one. With next_edge at 1000 and pulses of 600
	// and 700 to come, a read at 2000 flips at 1000 and 1600 and leaves next_edge at 2300. A read
	// exactly on an edge still sees the level before it.
	while(now > next_edge)
	{
		// Edges of earlier frames are past hearing: only this frame's make sound.
		if(int32_t(dword(next_edge) - dword(frame_start)) >= 0)
		{
			const dword level = tape_bit ? SIGNAL_LEVEL : 0;
			SetLevels(dword(tact), level, level);
		}
		tape_bit = ~tape_bit;
		// Checked only when another pulse is needed, so the last one plays its full length. The
		// break keeps the loop from reading past the stream and from adding to the NEVER that
		// Stop() has set.
		if(play_pos == end_pos)
		{
			Stop();
			break;
		}
		const dword length = image.Pulse(play_pos++);
		// play_pos is already past the marker, so Stop() selects the block beginning there, if one
		// does, and the next start does not meet the same marker again.
		if(length == eTapeImage::STOP_MARKER)
		{
			Stop();
			break;
		}
		next_edge += length;
	}
	return byte(tape_bit);
}

void eTape::IoRead(word port, byte* value, int tact)
{
	(void)port;
	const qword now = clock.T() + qword(int64_t(tact));
	// Comes before TapeBit(), so a tape started by this very read already supplies its bit.
	SenseLoader(now);
	if(cpu && cpu->StepHook() == &eTape::FastTapeHook && ++hook_reads >= FAST_USELESS_READS)
	{
		// Taken out between two instructions: the CPU goes on without it.
		HookUseless(now);
		// FrameEnd will not put it back before hook_out_until.
		RemoveHook();
	}
	*value |= TapeBit(tact) & EAR_BIT;
}

void eTape::SaveState(eStateWriter& out) const
{
	// LoadState() reads these fields in the same order and widths; last_b travels as 32 bits.
	out.U32(image_size);
	out.U32(image_crc);
	out.Bool(playing);
	out.U64(next_edge);
	out.U32(play_pos);
	out.U32(end_pos);
	out.U32(current_block);
	out.U32(tape_bit);
	out.Bool(cpu && cpu->StepHook() == &eTape::FastTapeHook);
	out.Bool(fast_wanted);
	out.Bool(auto_started);
	out.Bool(resume_valid);
	out.U32(resume_pos);
	out.U64(last_read);
	out.U64(last_loader);
	out.U32(last_b);
	out.U32(loader_run);
	SaveRendererState(out);
}

bool eTape::LoadState(eStateReader& in, bool apply)
{
	const dword size = in.U32();
	const dword crc = in.U32();
	const bool was_playing = in.Bool();
	const qword edge = in.U64();
	const dword pos = in.U32();
	const dword end = in.U32();
	const dword block = in.U32();
	const dword bit = in.U32();
	const bool fast = in.Bool();
	const bool wanted = in.Bool();
	const bool by_loader = in.Bool();
	const bool resumable = in.Bool();
	const dword resume_at = in.U32();
	const qword read_at = in.U64();
	const qword loader_at = in.U64();
	const dword b = in.U32();
	const dword run = in.U32();
	// A copy of the reader at the renderer's part: the first pass only checks it, and the copy
	// applies it once the whole state has proved valid.
	eStateReader renderer = in;
	LoadRendererState(in, false);
	const bool same = size == image_size && crc == image_crc;
	in.Check(same || !was_playing);
	// TapeBit() inverts the whole word, so only these two values keep it a clean two-level signal.
	in.Check(bit == 0 || bit == kBitHigh);
	if(same)
	{
		// Positions mean something only against the same image; there they must stay inside its
		// stream.
		in.Check(pos <= end && end <= image.Size());
		in.Check(block == 0 || block < image.BlockCount());
	}
	// Nothing in the deck has changed up to here, so a bad state or a mere check leaves it as it
	// was.
	if(!in.Ok() || !apply)
		return in.Ok();
	LoadRendererState(renderer, true);
	if(!same)
	{
		StopTape();
		return true;
	}
	playing = was_playing;
	next_edge = edge;
	play_pos = pos;
	end_pos = end;
	current_block = block;
	tape_bit = bit;
	fast_wanted = wanted;
	auto_started = by_loader;
	// A resume position outside the image does not fail the load; the next loader then starts from
	// current_block.
	resume_valid = resumable && resume_at <= image.Size();
	resume_pos = resume_at;
	last_read = read_at;
	// The kept read is not part of the state and belongs to the time before the load.
	hook_read_at = NEVER;
	last_loader = loader_at;
	last_b = byte(b);
	loader_run = run;
	if(fast && cpu)
		cpu->StepHook(eTape::FastTapeHook, this);
	else
		RemoveHook();
	return true;
}
