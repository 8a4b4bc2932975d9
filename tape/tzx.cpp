// TZX: a tape as a list of typed blocks. Data blocks, tones, pulse
// sequences, direct recordings and pauses become pulses; groups, texts,
// messages, archive and hardware info, POKEs and the flow-control blocks
// this deck does not follow (jumps, calls, choices) become described entries.
//
// Damaged images: a block whose fields or stated length run past the end of
// the data is not converted and fails the image, with the blocks before it
// loaded. The strings inside archive info, choice and POKE blocks are read
// only within their own block; a string cut short ends that block's entries.
// Entry texts longer than 279 characters are cut.
#include "tape/tape_image.h"
#include "tape/tzx_texts.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace
{

enum
{
	TZX_STANDARD = 0x10,
	TZX_TURBO = 0x11,
	TZX_TONE = 0x12,
	TZX_PULSES = 0x13,
	TZX_PURE_DATA = 0x14,
	TZX_DIRECT = 0x15,
	TZX_PAUSE = 0x20,
	TZX_GROUP_START = 0x21,
	TZX_GROUP_END = 0x22,
	TZX_JUMP = 0x23,
	TZX_LOOP_START = 0x24,
	TZX_LOOP_END = 0x25,
	TZX_CALL = 0x26,
	TZX_RETURN = 0x27,
	TZX_SELECT = 0x28,
	TZX_STOP_48K = 0x2A,
	TZX_TEXT = 0x30,
	TZX_MESSAGE = 0x31,
	TZX_ARCHIVE = 0x32,
	TZX_HARDWARE = 0x33,
	TZX_EMULATION = 0x34,
	TZX_CUSTOM = 0x35,
	TZX_SNAPSHOT = 0x40,
	TZX_GLUE = 0x5A,              // also the 10-byte file header, "ZXTape!" 0x1A major minor
	GLUE_SIZE = 10,
	EMULATION_SIZE = 9,
	LINE_END = 13,
	CUSTOM_ID_SIZE = 16,
	POKE_SIZE = 5,
	POKE_NO_VALUE = 0x10,         // flag bit 4: the value is asked for ("nn")
	POKE_NO_PAGE = 0x08,          // flag bit 3: no page
	POKE_PAGE = 0x07,
	STOP_PULSE_MS = 1,
};

const char kPokesId[] = "POKEs           ";
const dword kLongestPulse = eTapeImage::STOP_MARKER - 1;

// An entry text under construction, cut at 279 characters.
struct eText
{
	char s[eTapeImage::TEXT_SIZE];
	size_t n;
	eText() : n(0) { s[0] = 0; }
	void Add(const char* text, size_t len)
	{
		for(size_t i = 0; i < len && n < size_t(eTapeImage::TEXT_MAX); ++i)
			s[n++] = text[i];
		s[n] = 0;
	}
	void Add(const char* text) { Add(text, strlen(text)); }
	void Format(const char* format, ...) __attribute__((format(printf, 2, 3)))
	{
		char part[eTapeImage::TEXT_SIZE];
		va_list args;
		va_start(args, format);
		vsnprintf(part, sizeof(part), format, args);
		va_end(args);
		Add(part);
	}
};

// Reads within [p, end); past the end it yields zeros and remembers the fault.
struct eReader
{
	const byte* p;
	const byte* end;
	bool ok;
	eReader(const byte* from, const byte* to) : p(from), end(to), ok(true) {}
	bool Has(size_t n) const { return ok && size_t(end - p) >= n; }
	byte Byte()
	{
		if(!Has(1))
		{
			ok = false;
			return 0;
		}
		return *p++;
	}
	word Word()
	{
		const byte lo = Byte();
		return word(lo | (Byte() << 8));
	}
	// A text of n bytes, or a fault when it does not fit.
	const char* Text(size_t n)
	{
		if(!Has(n))
		{
			ok = false;
			return nullptr;
		}
		const char* t = reinterpret_cast<const char*>(p);
		p += n;
		return t;
	}
};

class eTzxParser
{
public:
	eTzxParser(eTapeImage& i, const byte* d, size_t s) : image(i), data(d), size(s), pos(0),
		loop_count(0), loop_start(0) {}
	bool Parse();

private:
	dword W(size_t at) const { return dword(data[pos + at] | (data[pos + at + 1] << 8)); }
	dword T(size_t at) const { return W(at) | (dword(data[pos + at + 2]) << 16); }
	dword D(size_t at) const { return T(at) | (dword(data[pos + at + 3]) << 24); }
	const byte* At(size_t at) const { return data + pos + at; }
	// Whether the block's first n bytes (its ID included) are in the data.
	bool Has(size_t n) const { return size - pos >= n; }
	// Whether fixed + a length read from the block fit in the data.
	bool Fits(size_t fixed, dword length) const { return Has(fixed) && length <= size - pos - fixed; }

	bool Block(size_t& next);
	bool DataBlock(size_t header, dword n, dword pilot, dword sync1, dword sync2, dword zero,
		dword one, dword pilot_count, dword pause, dword last_bits);
	bool DirectRecording(dword tacts, dword pause, dword last_bits, const byte* samples, dword n);
	void Message(const char* text, size_t n);
	void ArchiveInfo(eReader r);
	void HardwareInfo(const byte* items, dword count);
	void CustomInfo(const byte* id, eReader r);
	void Choice(eReader r);
	void Finish();

	eTapeImage& image;
	const byte* data;
	size_t size;
	size_t pos;
	dword loop_count;
	dword loop_start;
};

bool eTzxParser::Parse()
{
	image.Clear();
	bool ok = true;
	while(pos < size)
	{
		size_t next = 0;
		if(!Block(next))
		{
			ok = false;
			break;
		}
		pos += next;
	}
	Finish();
	// A tape that lists more entries than the table holds plays, but is reported.
	return ok && !image.EntriesDropped();
}

void eTzxParser::Finish()
{
	for(dword i = 0; i < image.BlockCount(); ++i)
	{
		char* text = image.Block(i).text;
		if(text[0] == '*' && text[1] == ' ')
		{
			eText t;
			t.Add(text);
			t.Add(" [UNSUPPORTED]");
			memcpy(text, t.s, t.n + 1);
		}
	}
	for(dword i = 0; i < image.BlockCount(); ++i)
	{
		char* text = image.Block(i).text;
		if(text[0] == '-')
		{
			size_t n = strlen(text);
			while(n < size_t(eTapeImage::TEXT_MAX))
				text[n++] = '-';
			text[n] = 0;
		}
	}
	// Let the last edge end before the tape runs out; a stop marker ends it anyway.
	const dword n = image.Size();
	if(n && image.Pulse(n - 1) < eTapeImage::CLOSING_PULSE)
		image.AppendPulse(eTapeImage::CLOSING_PULSE);
	image.FinishBlocks();
}

bool eTzxParser::DataBlock(size_t header, dword n, dword pilot, dword sync1, dword sync2, dword zero,
	dword one, dword pilot_count, dword pause, dword last_bits)
{
	char text[eTapeImage::TEXT_SIZE];
	DescribeDataBlock(At(header), n, text);
	image.AddBlockEntry(text);
	return image.AppendBlockPulses(At(header), n, pilot, sync1, sync2, zero, one, pilot_count, pause, last_bits);
}

static dword StandardPilots(const byte* data, dword n)
{
	return n && data[0] <= eTapeImage::HEADER_FLAG_LAST ? eTapeImage::HEADER_PILOT_COUNT
		: eTapeImage::DATA_PILOT_COUNT;
}

bool eTzxParser::DirectRecording(dword tacts, dword pause, dword last_bits, const byte* samples, dword n)
{
	const dword tail_bits = last_bits > 8 ? 8 : last_bits;
	// One pulse per level change, counted over all n bytes, plus the last and the pause.
	dword changes = 0;
	int level = 0;
	for(dword i = 0; i < n; ++i)
		for(int b = 7; b >= 0; --b)
		{
			const int bit = (samples[i] >> b) & 1;
			if(bit != level)
			{
				++changes;
				level = bit;
			}
		}
	if(!image.Reserve(changes + 2))
		return false;
	level = 0;
	dword time = 0;
	for(dword i = 0; i < n; ++i)
	{
		const dword bits = i + 1 < n ? 8 : tail_bits;
		for(dword b = 0; b < bits; ++b)
		{
			// A level held beyond 2^32 T-states (20 minutes) stays the longest
			// pulse rather than wrapping into a short one or the stop marker.
			time = time < kLongestPulse - tacts ? time + tacts : kLongestPulse;
			const int bit = (samples[i] >> (7 - b)) & 1;
			if(bit != level)
			{
				image.AppendPulse(time);
				time = 0;
				level = bit;
			}
		}
	}
	image.AppendPulse(time);
	if(pause)
		image.AppendPulse(pause * eTapeImage::TACTS_PER_MS);
	return true;
}

void eTzxParser::Message(const char* text, size_t n)
{
	image.AddBlockEntry("- MESSAGE BLOCK ");
	size_t from = 0;
	for(size_t i = 0; i <= n; ++i)
	{
		if(i < n && byte(text[i]) != LINE_END)
			continue;
		// A final line end adds no empty line.
		if(i == n && from == n)
			break;
		eText line;
		line.Add(text + from, i - from);
		image.AddBlockEntry(line.s);
		from = i + 1;
	}
	image.AddBlockEntry("-");
}

void eTzxParser::ArchiveInfo(eReader r)
{
	image.AddBlockEntry("- ARCHIVE INFO ");
	const byte count = r.Byte();
	for(int i = 0; i < count; ++i)
	{
		const byte type = r.Byte();
		const byte len = r.Byte();
		const char* text = r.Text(len);
		if(!r.ok)
			break;
		eText t;
		t.Format("%s: ", TzxArchiveName(type));
		t.Add(text, len);
		image.AddBlockEntry(t.s);
	}
	image.AddBlockEntry("-");
}

void eTzxParser::HardwareInfo(const byte* items, dword count)
{
	if(!count)
		return;
	image.AddBlockEntry("- HARDWARE TYPE ");
	for(dword i = 0; i < count; ++i)
	{
		const byte* item = items + 3 * i;
		const char* type_name;
		const char* id_name;
		TzxHardwareNames(item[0], item[1], &type_name, &id_name);
		eText t;
		t.Format("%s %s: %s", TzxRelationName(item[2]), type_name, id_name);
		image.AddBlockEntry(t.s);
	}
	image.AddBlockEntry("-");
}

void eTzxParser::CustomInfo(const byte* id, eReader r)
{
	if(memcmp(id, kPokesId, CUSTOM_ID_SIZE))
	{
		eText t;
		t.Add("* custom info: ");
		t.Add(reinterpret_cast<const char*>(id), CUSTOM_ID_SIZE);
		image.AddBlockEntry(t.s);
		return;
	}
	image.AddBlockEntry("- POKEs block ");
	const byte description_len = r.Byte();
	const char* description = r.Text(description_len);
	if(r.ok)
	{
		eText t;
		t.Add(description, description_len);
		image.AddBlockEntry(t.s);
	}
	const byte trainers = r.Byte();
	for(int i = 0; r.ok && i < trainers; ++i)
	{
		const byte name_len = r.Byte();
		const char* name = r.Text(name_len);
		if(!r.ok)
			break;
		eText t;
		t.Add(name, name_len);
		image.AddBlockEntry(t.s);
		const byte pokes = r.Byte();
		if(!r.Has(size_t(pokes) * POKE_SIZE))
			break;
		eText list;
		list.Add("POKE ");
		for(int k = 0; k < pokes; ++k)
		{
			const byte flags = r.Byte();
			const word address = r.Word();
			const byte value = r.Byte();
			r.Byte();   // the value before the POKE
			list.Format("%d,", address);
			if(flags & POKE_NO_VALUE)
				list.Add("nn");
			else
				list.Format("%d", value);
			if(!(flags & POKE_NO_PAGE))
				list.Format("(page %d)", flags & POKE_PAGE);
			list.Add("; ");
		}
		image.AddBlockEntry(list.s);
	}
	image.AddBlockEntry("-");
}

void eTzxParser::Choice(eReader r)
{
	eText t;
	t.Add("* choice: ");
	const byte count = r.Byte();
	for(int i = 0; i < count; ++i)
	{
		r.Word();   // the jump offset, not followed
		const byte len = r.Byte();
		const char* text = r.Text(len);
		if(!r.ok)
			break;
		if(i)
			t.Add(" / ");
		t.Add(text, len);
	}
	image.AddBlockEntry(t.s);
}

bool eTzxParser::Block(size_t& next)
{
	char text[eTapeImage::TEXT_SIZE];
	switch(data[pos])
	{
	case TZX_STANDARD:
		if(!Has(5) || !Fits(5, W(3)))
			return false;
		next = 5 + W(3);
		return DataBlock(5, W(3), eTapeImage::PILOT_PULSE, eTapeImage::SYNC1_PULSE, eTapeImage::SYNC2_PULSE,
			eTapeImage::ZERO_PULSE, eTapeImage::ONE_PULSE, StandardPilots(At(5), W(3)), W(1), 8);
	case TZX_TURBO:
		if(!Has(19) || !Fits(19, T(16)))
			return false;
		next = 19 + T(16);
		return DataBlock(19, T(16), W(1), W(3), W(5), W(7), W(9), W(11), W(14), data[pos + 13]);
	case TZX_TONE:
		if(!Has(5))
			return false;
		image.OpenPulseEntry();
		next = 5;
		return image.AppendPulses(W(1), W(3));
	case TZX_PULSES:
	{
		if(!Has(2) || !Fits(2, 2 * dword(data[pos + 1])))
			return false;
		const dword count = data[pos + 1];
		image.OpenPulseEntry();
		if(!image.Reserve(count))
			return false;
		for(dword i = 0; i < count; ++i)
			image.AppendPulse(W(2 + 2 * i));
		next = 2 + 2 * count;
		return true;
	}
	case TZX_PURE_DATA:
		if(!Has(11) || !Fits(11, T(8)))
			return false;
		image.OpenPulseEntry();
		next = 11 + T(8);
		return image.AppendBlockPulses(At(11), T(8), 0, 0, 0, W(1), W(3), eTapeImage::NO_PILOT, W(6), data[pos + 5]);
	case TZX_DIRECT:
		if(!Has(9) || !Fits(9, T(6)))
			return false;
		image.AddBlockEntry("direct recording");
		next = 9 + T(6);
		return DirectRecording(W(1), W(3), data[pos + 5], At(9), T(6));
	case TZX_PAUSE:
		if(!Has(3))
			return false;
		next = 3;
		if(W(1))
		{
			snprintf(text, sizeof(text), "pause %d ms", int(W(1)));
			image.AddBlockEntry(text);
			return image.AppendPulse(W(1) * eTapeImage::TACTS_PER_MS);
		}
		image.AddBlockEntry("stop the tape");
		return image.AppendPulse(STOP_PULSE_MS * eTapeImage::TACTS_PER_MS) &&
			image.AppendPulse(eTapeImage::STOP_MARKER);
	case TZX_GROUP_START:
	case TZX_TEXT:
	{
		if(!Has(2) || !Fits(2, data[pos + 1]))
			return false;
		eText t;
		t.Add(reinterpret_cast<const char*>(At(2)), data[pos + 1]);
		// Pulse-only blocks right after a group name or a text share its entry.
		image.AddBlockEntry(t.s, true);
		next = 2 + data[pos + 1];
		return true;
	}
	case TZX_GROUP_END:
		next = 1;
		return true;
	case TZX_LOOP_END:
	{
		next = 1;
		// Only the pulses repeat: entries inside the loop are listed once.
		const dword times = loop_count ? loop_count - 1 : 0;
		loop_count = 0;
		return image.RepeatPulses(loop_start, times);
	}
	case TZX_JUMP:
		if(!Has(3))
			return false;
		image.AddBlockEntry("* jump");
		next = 3;
		return true;
	case TZX_LOOP_START:
		if(!Has(3))
			return false;
		loop_count = W(1);
		loop_start = image.Size();
		next = 3;
		return true;
	case TZX_CALL:
		if(!Has(3) || !Fits(3, 2 * W(1)))
			return false;
		image.AddBlockEntry("* call");
		next = 3 + 2 * W(1);
		return true;
	case TZX_RETURN:
		image.AddBlockEntry("* return");
		next = 1;
		return true;
	case TZX_SELECT:
		if(!Has(3) || !Fits(3, W(1)))
			return false;
		Choice(eReader(At(3), At(3 + W(1))));
		next = 3 + W(1);
		return true;
	case TZX_STOP_48K:
		if(!Has(5) || !Fits(5, D(1)))
			return false;
		image.AddBlockEntry("* stop if 48K");
		next = 5 + size_t(D(1));
		return true;
	case TZX_MESSAGE:
		if(!Has(3) || !Fits(3, data[pos + 2]))
			return false;
		Message(reinterpret_cast<const char*>(At(3)), data[pos + 2]);
		next = 3 + data[pos + 2];
		return true;
	case TZX_ARCHIVE:
		if(!Has(3) || !Fits(3, W(1)))
			return false;
		ArchiveInfo(eReader(At(3), At(3 + W(1))));
		next = 3 + W(1);
		return true;
	case TZX_HARDWARE:
		if(!Has(2) || !Fits(2, 3 * dword(data[pos + 1])))
			return false;
		HardwareInfo(At(2), data[pos + 1]);
		next = 2 + 3 * dword(data[pos + 1]);
		return true;
	case TZX_EMULATION:
		if(!Has(EMULATION_SIZE))
			return false;
		image.AddBlockEntry("* emulation info");
		next = EMULATION_SIZE;
		return true;
	case TZX_CUSTOM:
		if(!Has(21) || !Fits(21, D(17)))
			return false;
		CustomInfo(At(1), eReader(At(21), At(21) + D(17)));
		next = 21 + size_t(D(17));
		return true;
	case TZX_SNAPSHOT:
		if(!Has(5) || !Fits(5, T(2)))
			return false;
		image.AddBlockEntry("* snapshot");
		next = 5 + T(2);
		return true;
	case TZX_GLUE:
		if(!Has(GLUE_SIZE))
			return false;
		next = GLUE_SIZE;
		return true;
	}
	// A block this deck does not know: its length cannot be told, so the tape ends here.
	return false;
}

}//namespace

bool ParseTzx(eTapeImage& image, const byte* data, size_t size)
{
	return eTzxParser(image, data, size).Parse();
}
