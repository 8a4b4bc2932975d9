/*
 * Keeps one byte per half-row, where a cleared bit is a pressed key, and answers a read by ANDing
 * the selected rows.
 */
#include "core/keyboard.h"

#include <cstring>

// Half-row r, bits 0-4; 'c' CAPS SHIFT, 'e' ENTER, 's' SYMBOL SHIFT.
static const char kKeyTable[8][6] = {
	"cZXCV", "ASDFG", "QWERT", "12345", "09876", "POIUY", "eLKJH", " sMNB",
};

void eKeyboard::Reset()
{
	memset(rows, 0xFF, sizeof(rows));
}

void eKeyboard::Set(int row, int bit, bool pressed)
{
	if(pressed)
		rows[row] &= byte(~(1 << bit));
	else
		rows[row] |= byte(1 << bit);
}

void eKeyboard::OnKey(char key, bool pressed, bool caps, bool symbol)
{
	bool found = false;
	for(int r = 0; r < 8 && !found; ++r)
		for(int b = 0; b < 5; ++b)
			if(kKeyTable[r][b] == key)
			{
				Set(r, b, pressed);
				found = true;
				break;
			}
	// Done after the table search, so caps and symbol win even when key is 'c' or 's'.
	Set(0, 0, caps);
	Set(7, 1, symbol);
}

void eKeyboard::IoRead(word port, byte* value, int tact)
{
	(void)tact;
	byte v = 0xBF;
	// High byte 0xFC selects rows 0 and 1; a key down in either reads as 0.
	for(int r = 0; r < 8; ++r)
		if(!(port & (0x100 << r)))
			v &= rows[r];
	*value = v;
}
