// A whole machine driven frame by frame, with the screen read back as text.
#pragma once

#include "core/kempston.h"
#include "core/keyboard.h"
#include "core/memory.h"
#include "core/ram.h"
#include "core/rom.h"
#include "core/ula.h"
#include "machine/dazuzo.h"

#include "z80/z80.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace xRomTest
{

enum { PICTURE_W = 320, BORDER_X = 32, BORDER_Y = 24, ROWS = 24, COLUMNS = 32 };

// 96 glyphs of 8 bytes, characters 32-127.
typedef const byte* eFont;

inline eFont Basic48Font(const eDazuzo& m)
{
	return m.Memory()->Get(eMemory::P_ROM_48) + 0x3D00;
}

// Character row `row` of the picture, matched glyph by glyph against the
// font: a cell's commonest colour is its paper, every other colour ink.
// Cells that match no glyph read as '?'.
inline std::string PictureRow(eDazuzo& m, int row, eFont font, int first = 32, int count = 96)
{
	const byte* picture = m.Get<eUla>()->Screen();
	std::string text;
	for(int col = 0; col < COLUMNS; ++col)
	{
		const byte* cell = picture + (BORDER_Y + row * 8) * PICTURE_W + BORDER_X + col * 8;
		int histogram[16] = {};
		for(int y = 0; y < 8; ++y)
			for(int x = 0; x < 8; ++x)
				++histogram[cell[y * PICTURE_W + x] & 15];
		int paper = 0;
		for(int c = 1; c < 16; ++c)
			if(histogram[c] > histogram[paper])
				paper = c;
		byte bits[8];
		for(int y = 0; y < 8; ++y)
		{
			bits[y] = 0;
			for(int x = 0; x < 8; ++x)
				if((cell[y * PICTURE_W + x] & 15) != paper)
					bits[y] |= 0x80 >> x;
		}
		char found = '?';
		for(int g = 0; g < count; ++g)
		{
			if(!memcmp(bits, font + g * 8, 8))
			{
				found = char(first + g);
				break;
			}
		}
		text += found;
	}
	return text;
}

// The whole picture as 24 lines of text.
inline std::string PictureText(eDazuzo& m, eFont font, int first = 32, int count = 96)
{
	std::string all;
	for(int r = 0; r < ROWS; ++r)
		all += PictureRow(m, r, font, first, count) + "\n";
	return all;
}

// Address of a label in a pasmo symbol file, or -1.
inline int SymbolAddress(const char* path, const char* name)
{
	FILE* f = fopen(path, "r");
	if(!f)
		return -1;
	char line[256];
	int found = -1;
	while(found < 0 && fgets(line, sizeof(line), f))
	{
		char label[128];
		unsigned value;
		if(sscanf(line, "%127s EQU %xH", label, &value) == 2 && !strcmp(label, name))
			found = int(value);
	}
	fclose(f);
	return found;
}

// The service ROM's own menu font: 64 glyphs, characters 32-95.
inline eFont ServiceFont(const eDazuzo& m)
{
	int at = SymbolAddress(VANTOR_BINARY_DIR "/core/roms/service.sym", "font_base");
	return at < 0 ? nullptr : m.Memory()->Get(eMemory::P_ROM_SYS) + at;
}

// Records which ROM pages ran code and whether the disk system started at
// its cold start.
struct ePageWatch
{
	bool ran[4] = {};
	bool dos_cold_start = false;
	int first_page = -1;
	void Attach(eDazuzo& m)
	{
		machine = &m;
		m.CPU()->StepHook(&ePageWatch::Step, this);
	}
	static void Step(eZ80* cpu, void* context)
	{
		ePageWatch* w = static_cast<ePageWatch*>(context);
		int page = w->machine->Get<eRom>()->Page();
		if(cpu->pc < 0x4000)
		{
			w->ran[page & 3] = true;
			if(w->first_page < 0)
				w->first_page = page;
			if(page == eMemory::P_ROM_DOS && cpu->pc == 0)
				w->dos_cold_start = true;
		}
	}
	eDazuzo* machine = nullptr;
};

// True when some character row of the picture contains the text.
inline bool PictureHas(eDazuzo& m, const char* text, eFont font, int first = 32, int count = 96)
{
	for(int r = 0; r < ROWS; ++r)
		if(PictureRow(m, r, font, first, count).find(text) != std::string::npos)
			return true;
	return false;
}

// Runs frames until the text shows, at most `limit`; returns the frames run
// or -1.
inline int FramesUntil(eDazuzo& m, const char* text, eFont font, int limit)
{
	for(int i = 1; i <= limit; ++i)
	{
		m.Update();
		if(PictureHas(m, text, font))
			return i;
	}
	return -1;
}

inline void RunFrames(eDazuzo& m, int frames)
{
	for(int i = 0; i < frames; ++i)
		m.Update();
}

// One key stroke through the matrix: held for a few frames, then let go
// long enough for BASIC's keyboard scan to forget it (it keeps a released
// key for five frames), so the same key can follow.
inline void Press(eDazuzo& m, char key, bool caps = false, bool symbol = false)
{
	eKeyboard* k = m.Get<eKeyboard>();
	k->OnKey(key, true, caps, symbol);
	RunFrames(m, 3);
	k->OnKey(key, false, false, false);
	RunFrames(m, 7);
}

// Frames given to a typed line's command before the next key.
enum { COMMAND_FRAMES = 60 };

// One character of typed text: a letter or digit is its key, '\n' is ENTER
// (with time for the line's command), and '+', '"', ':', ',' and '*' are
// their SYMBOL SHIFT keys.
inline void TypeChar(eDazuzo& m, char c)
{
	if(c == '\n')
	{
		Press(m, 'e');
		RunFrames(m, COMMAND_FRAMES);
	}
	else if(c == '+')
		Press(m, 'K', false, true);
	else if(c == '"')
		Press(m, 'P', false, true);
	else if(c == ':')
		Press(m, 'Z', false, true);
	else if(c == ',')
		Press(m, 'N', false, true);
	else if(c == '*')
		Press(m, 'B', false, true);
	else if(c >= 'a' && c <= 'z')
		Press(m, char(c - 'a' + 'A'));
	else
		Press(m, c);
}

// Types plain text: letters, digits, space, '+', '"', ':', ',', '*' and '\n' (ENTER).
inline void Type(eDazuzo& m, const char* text)
{
	for(; *text; ++text)
		TypeChar(m, *text);
}

// Keys as 48K BASIC's editor takes them, one keyword a key: a letter or
// digit is that key in the mode the cursor is in (K gives the keyword, L
// the lower case letter), '~' before a key presses it in extended mode,
// '^' in extended mode with SYMBOL SHIFT; '"', ':', ',' and '*' are SYMBOL
// SHIFT keys; '\n' is ENTER.
inline void TypeKeys48(eDazuzo& m, const char* keys)
{
	for(const char* k = keys; *k; ++k)
	{
		const char c = *k;
		if(c == '~' || c == '^')
		{
			Press(m, 's', true, true);       // CAPS and SYMBOL SHIFT: extended mode
			if(!*++k)
				break;
			Press(m, *k >= 'a' && *k <= 'z' ? char(*k - 'a' + 'A') : *k, false, c == '^');
		}
		else
			TypeChar(m, c);
	}
}

inline void Joystick(eDazuzo& m, char direction)
{
	eKempstonJoy* j = m.Get<eKempstonJoy>();
	j->OnKey(direction, true);
	RunFrames(m, 3);
	j->OnKey(direction, false);
	RunFrames(m, 3);
}

}//namespace xRomTest
