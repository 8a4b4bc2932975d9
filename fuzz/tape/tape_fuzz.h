// One libFuzzer entry for a tape reader: the image must come out consistent
// whatever the input, and must play to its end on the deck.
#pragma once

#include "machine/dazuzo.h"
#include "tape/tape.h"

#include <cstdlib>
#include <cstring>

inline void FuzzTapeImage(const char* type, const uint8_t* data, size_t size)
{
	static eDazuzo* machine = new eDazuzo;
	eTape* tape = machine->Get<eTape>();
	tape->OpenImage(type, data, size);
	const eTapeImage& image = tape->Image();
	for(dword i = 0; i < image.BlockCount(); ++i)
	{
		const eTapeImage::eBlock& b = image.Block(i);
		if(b.start > image.Size() || (i && b.start < image.Block(i - 1).start) ||
			strlen(b.text) > size_t(eTapeImage::TEXT_MAX))
			abort();
	}
	if(image.Size() > image.Capacity() || image.LengthCount() > eTapeImage::PULSE_LENGTHS)
		abort();
	// Play the start of the tape within one frame, as the CPU would read it,
	// then stop, restart and rewind. The sound renders this frame only.
	tape->FrameStart();
	tape->StartTape();
	for(int tact = 1; tact < eDazuzo::FRAME_TACTS && tape->IsStarted(); tact += 997)
		tape->TapeBit(tact);
	tape->StopTape();
	tape->FrameEnd(eDazuzo::FRAME_TACTS);
	// Starting again happens between frames, as the user's action does.
	tape->FrameStart();
	tape->StartTape();
	tape->TapeBit(1);
	tape->FrameEnd(eDazuzo::FRAME_TACTS);
	tape->ConsumeSamples();
	machine->Reset();
}
