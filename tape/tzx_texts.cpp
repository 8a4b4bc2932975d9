// The TZX number-to-name lists: archive info strings, hardware relations and
// the hardware type list (16 groups as the format first published them).
#include "tape/tzx_texts.h"

#include <cstring>

// Numbers become static text here by position in a table, so inserting, removing or moving an
// entry renames every number after it. Nothing fails on a number outside a table: the caller gets
// a fallback string instead, and the returned pointers refer to constant storage that nobody
// frees. Archive types 0 to 8 index the array directly, 0xFF is matched apart from it, and the
// rest, such as 9, give "info".
const char* TzxArchiveName(byte type)
{
	static const char* const names[] = { "Title", "Publisher", "Author", "Year", "Language", "Type",
		"Price", "Protection", "Origin" };
	// Far outside the array, so it is tested only after the bounds check has failed; a table entry
	// would need 256 slots.
	enum { COMMENT = 0xFF };
	if(type < sizeof(names) / sizeof(names[0]))
		return names[type];
	return type == COMMENT ? "Comment" : "info";
}

const char* TzxRelationName(byte relation)
{
	static const char* const names[] = { "compatible with", "uses", "compatible, but doesn't use",
		"incompatible with" };
	return relation < sizeof(names) / sizeof(names[0]) ? names[relation] : "??";
}

// Each group is its type name followed by the names of ids 0, 1, 2 ...,
// ended by an empty string; a second empty string ends the list.
static const char kHardwareList[] =
	// type 0
	"computer\0"
		"ZX Spectrum 16k\0"
		"ZX Spectrum 48k, Plus\0"
		"ZX Spectrum 48k ISSUE 1\0"
		"ZX Spectrum 128k (Sinclair)\0"
		"ZX Spectrum 128k +2 (Grey case)\0"
		"ZX Spectrum 128k +2A, +3\0"
		"Timex Sinclair TC-2048\0"
		"Timex Sinclair TS-2068\0"
		"Pentagon 128\0"
		"Sam Coupe\0"
		"Didaktik M\0"
		"Didaktik Gama\0"
		"ZX-81 with 1k RAM\0"
		"ZX-81 with 16k RAM or more\0"
		"ZX Spectrum 128k, Spanish version\0"
		"ZX Spectrum, Arabic version\0"
		"TK 90-X\0"
		"TK 95\0"
		"Byte\0"
		"Elwro\0"
		"ZS Scorpion\0"
		"Amstrad CPC 464\0"
		"Amstrad CPC 664\0"
		"Amstrad CPC 6128\0"
		"Amstrad CPC 464+\0"
		"Amstrad CPC 6128+\0"
		"Jupiter ACE\0"
		"Enterprise\0"
		"Commodore 64\0"
		"Commodore 128\0"
		"\0"
	// type 1
	"ext. storage\0"
		"Microdrive\0"
		"Opus Discovery\0"
		"Disciple\0"
		"Plus-D\0"
		"Rotronics Wafadrive\0"
		"TR-DOS (BetaDisk)\0"
		"Byte Drive\0"
		"Watsford\0"
		"FIZ\0"
		"Radofin\0"
		"Didaktik disk drives\0"
		"BS-DOS (MB-02)\0"
		"ZX Spectrum +3 disk drive\0"
		"JLO (Oliger) disk interface\0"
		"FDD3000\0"
		"Zebra disk drive\0"
		"Ramex Millenia\0"
		"Larken\0"
		"\0"
	// type 2
	"ROM/RAM type add-on\0"
		"Sam Ram\0"
		"Multiface\0"
		"Multiface 128k\0"
		"Multiface +3\0"
		"MultiPrint\0"
		"MB-02 ROM/RAM expansion\0"
		"\0"
	// type 3
	"sound device\0"
		"Classic AY hardware (compatible with 128k ZXs)\0"
		"Fuller Box AY sound hardware\0"
		"Currah microSpeech\0"
		"SpecDrum\0"
		"AY ACB stereo (A+C=left, B+C=right); Melodik\0"
		"AY ABC stereo (A+B=left, B+C=right)\0"
		"\0"
	// type 4
	"joystick\0"
		"Kempston\0"
		"Cursor, Protek, AGF\0"
		"Sinclair 2 Left (12345)\0"
		"Sinclair 1 Right (67890)\0"
		"Fuller\0"
		"\0"
	// type 5
	"mice\0"
		"AMX mouse\0"
		"Kempston mouse\0"
		"\0"
	// type 6
	"other controller\0"
		"Trickstick\0"
		"ZX Light Gun\0"
		"Zebra Graphics Tablet\0"
		"\0"
	// type 7
	"serial port\0"
		"ZX Interface 1\0"
		"ZX Spectrum 128k\0"
		"\0"
	// type 8
	"parallel port\0"
		"Kempston S\0"
		"Kempston E\0"
		"ZX Spectrum +3\0"
		"Tasman\0"
		"DK'Tronics\0"
		"Hilderbay\0"
		"INES Printerface\0"
		"ZX LPrint Interface 3\0"
		"MultiPrint\0"
		"Opus Discovery\0"
		"Standard 8255 chip with ports 31,63,95\0"
		"\0"
	// type 9
	"printer\0"
		"ZX Printer, Alphacom 32 & compatibles\0"
		"Generic Printer\0"
		"EPSON Compatible\0"
		"\0"
	// type 10
	"modem\0"
		"VTX 5000\0"
		"T/S 2050 or Westridge 2050\0"
		"\0"
	// type 11
	"digitaiser\0"
		"RD Digital Tracer\0"
		"DK'Tronics Light Pen\0"
		"British MicroGraph Pad\0"
		"\0"
	// type 12
	"network adapter\0"
		"ZX Interface 1\0"
		"\0"
	// type 13
	"keyboard / keypad\0"
		"Keypad for ZX Spectrum 128k\0"
		"\0"
	// type 14
	"AD/DA converter\0"
		"Harley Systems ADC 8.2\0"
		"Blackboard Electronics\0"
		"\0"
	// type 15
	"EPROM Programmer\0"
		"Orme Electronics\0"
		"\0"
	"\0";

void TzxHardwareNames(byte type, byte id, const char** type_name, const char** id_name)
{
	*type_name = "??";
	*id_name = "??";
	const char* p = kHardwareList;
	// An empty string where a group name should start ends the list, so a group name must not be
	// empty.
	for(int t = 0; *p; ++t)
	{
		const char* group = p;
		p += strlen(p) + 1;
		int i = 0;
		// Stops on the empty string that closes the group. The first name after the group name is
		// id 0.
		for(; *p; p += strlen(p) + 1, ++i)
			if(t == type && i == id)
				*id_name = p;
		// Steps over the group's closing empty string; left on it, the outer loop would take it
		// for the end of the list.
		++p;
		if(t == type)
		{
			*type_name = group;
			return;
		}
	}
}
