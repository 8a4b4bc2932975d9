// Tape playback: the pulse stream against the machine's 64-bit time.
#include "tape/tape.h"

#include "z80/z80.h"

#include <cstring>

static const dword kBitHigh = 0xFFFFFFFFu;

eTape::eTape(const eFrameClock& c) : clock(c), cpu(nullptr), next_edge(NEVER), playing(false), at_end(false), play_pos(0), end_pos(0),
	current_block(0), tape_bit(kBitHigh)
{
}

void eTape::Init()
{
	image.Clear();
	playing = at_end = false;
	play_pos = end_pos = 0;
	current_block = 0;
	tape_bit = kBitHigh;
	next_edge = NEVER;
}

void eTape::RemoveHook()
{
	// The CPU is created after the devices; nothing to remove before it exists.
	// Only the deck's own hook goes: a hook someone else installed (a
	// debugger's, a test's) is not the tape's to take away.
	if(cpu && cpu->StepHook() == &eTape::FastTapeHook)
		cpu->StepHook(nullptr, nullptr);
}

void eTape::Reset()
{
	tape_bit = kBitHigh;
	current_block = 0;
	RemoveHook();
	playing = at_end = false;
	next_edge = NEVER;
}

void eTape::Empty()
{
	RemoveHook();
	image.Clear();
	playing = at_end = false;
	play_pos = end_pos = 0;
	tape_bit = kBitHigh;
	current_block = 0;
	next_edge = NEVER;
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
	Empty();
	// Nothing to read: an empty image, parsed as such.
	static const byte kNothing = 0;
	return parse(image, data ? static_cast<const byte*>(data) : &kNothing, data ? size : 0);
}

void eTape::StartTape()
{
	if(!IsInserted())
		return;
	end_pos = image.Size();
	next_edge = clock.T();
	tape_bit = kBitHigh;
	// A tape of pulse-only blocks has no entries: it plays from its first pulse.
	play_pos = current_block < image.BlockCount() ? image.Block(current_block).start : 0;
	playing = true;
	at_end = false;
}

void eTape::SelectBlock(dword block)
{
	if(playing)
		return;
	const dword count = image.BlockCount();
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
	RemoveHook();
	next_edge = NEVER;
}

void eTape::StopTape()
{
	if(playing)
		Stop();
	else
		RemoveHook();
}

byte eTape::TapeBit(int tact)
{
	const qword frame_start = clock.T();
	const qword now = frame_start + qword(int64_t(tact));
	while(now > next_edge)
	{
		// Edges of earlier frames are past hearing: only this frame's make sound.
		if(int32_t(dword(next_edge) - dword(frame_start)) >= 0)
		{
			const dword level = tape_bit ? SIGNAL_LEVEL : 0;
			SetLevels(dword(tact), level, level);
		}
		tape_bit = ~tape_bit;
		if(play_pos == end_pos)
		{
			Stop();
			break;
		}
		const dword length = image.Pulse(play_pos++);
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
	*value |= TapeBit(tact) & EAR_BIT;
}
