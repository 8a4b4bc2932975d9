/*
 * Each write's two output bits pick one of four levels, 0 to 9192.
 */
#include "sound/beeper.h"

void eBeeper::IoWrite(word port, byte value, int tact)
{
	(void)port;
	const dword level = ((value & SPEAKER_BIT) ? SPEAKER_LEVEL : 0) + ((value & MIC_BIT) ? MIC_LEVEL : 0);
	SetLevels(dword(tact), level, level);
}
