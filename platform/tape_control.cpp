/*
 * Answers questions about the tape device and drives it, looking the device up through Deck on
 * each call instead of keeping a pointer. When there is no machine or no tape device, queries fall
 * back to zero, an empty string or TS_NONE, and commands return false. TapeProgressText builds its
 * line from the other queries.
 */
#include "platform/tape_control.h"

#include "machine/dazuzo.h"
#include "platform/dazuzo_handler.h"
#include "tape/tape.h"

#include <cstdio>

namespace xPlatform
{

static eTape* Deck()
{
	eDazuzo* m = Machine();
	return m ? m->Get<eTape>() : nullptr;
}

eTapeState TapeState()
{
	const eTape* t = Deck();
	if(!t || !t->IsInserted())
		return TS_NONE;
	if(t->IsStarted())
		return TS_PLAYING;
	return t->AtEnd() ? TS_END : TS_STOPPED;
}

int TapeBlockCount()
{
	const eTape* t = Deck();
	return t && t->IsInserted() ? int(t->Image().BlockCount()) : 0;
}

const char* TapeBlockText(int block)
{
	if(block < 0 || block >= TapeBlockCount())
		return "";
	// The range check also covers a null Deck(): the count is then 0, so no block number passes.
	return Deck()->Image().Block(dword(block)).text;
}

int TapeCurrentBlock()
{
	const eTape* t = Deck();
	if(!t || !t->Image().BlockCount())
		return 0;
	// While playing, the block under the read position; stopped, the next to play.
	return int(t->IsStarted() ? t->Image().BlockAt(t->PlayPosition()) : t->CurrentBlock());
}

int TapeBlockPercent()
{
	const eTape* t = Deck();
	if(!t || !t->IsStarted() || !t->Image().BlockCount())
		return 0;
	const eTapeImage& image = t->Image();
	const dword b = image.BlockAt(t->PlayPosition());
	const dword start = image.Block(b).start;
	const dword end = b + 1 < image.BlockCount() ? image.Block(b + 1).start : image.Size();
	// With start 1000, end 3000 and position 1500, done is 500 and length 2000, which gives 25. A
	// position before start wraps done, so the test below returns before it is used.
	dword done = t->PlayPosition() - start;
	dword length = end - start;
	if(!length || t->PlayPosition() < start)
		return 0;
	// 32-bit only: scale both down until done * 100 cannot overflow.
	while(length > 0x1000000)
	{
		// Once length is at most 0x1000000, a done no larger than it gives a product below 1.7
		// billion, within 32 bits.
		length >>= 1;
		done >>= 1;
	}
	const dword percent = done * 100 / length;
	return percent > 100 ? 100 : int(percent);
}

bool PlayTapeFrom(int block)
{
	eTape* t = Deck();
	if(!t || !t->IsInserted())
		return false;
	t->StopTape();
	t->SelectBlock(block < 0 ? 0 : dword(block));
	t->StartTape();
	return true;
}

bool RewindTape()
{
	eTape* t = Deck();
	if(!t || !t->IsInserted())
		return false;
	t->StopTape();
	t->SelectBlock(0);
	return true;
}

bool TapeProgressText(char* text, size_t size)
{
	if(!size || TapeState() != TS_PLAYING)
		return false;
	const int count = TapeBlockCount();
	if(count)
		snprintf(text, size, "tape %d/%d %d%% %s", TapeCurrentBlock() + 1, count, TapeBlockPercent(),
			TapeBlockText(TapeCurrentBlock()));
	else
		snprintf(text, size, "tape playing");
	return true;
}

}//namespace xPlatform
