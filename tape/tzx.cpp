// TZX: a tape as a list of typed blocks. Data blocks, tones, pulse
// sequences, generalized data, direct recordings, signal levels and pauses
// become pulses; groups, texts, messages, archive and hardware info, POKEs
// and the flow-control blocks this deck does not follow (jumps, calls,
// choices) become described entries.
//
// Damaged images: a block whose fields or stated length run past the end of
// the data is not converted and fails the image, with the blocks before it
// loaded. The strings inside archive info, choice and POKE blocks are read
// only within their own block; a string cut short ends that block's entries.
// Entry texts longer than 279 characters are cut.
#include "tape/tape_image.h"
#include "tape/tzx_generalized.h"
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
	TZX_GENERALIZED = 0x19,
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
	TZX_SIGNAL_LEVEL = 0x2B,
	TZX_TEXT = 0x30,
	TZX_MESSAGE = 0x31,
	TZX_ARCHIVE = 0x32,
	TZX_HARDWARE = 0x33,
	TZX_EMULATION = 0x34,
	TZX_CUSTOM = 0x35,
	TZX_SNAPSHOT = 0x40,
	TZX_GLUE = 0x5A,              // also the 10-byte file header, "ZXTape!" 0x1A major minor
	GLUE_FIELDS = 9,              // after the ID byte
	EMULATION_FIELDS = 8,
	JUMP_FIELDS = 2,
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
	// The 24-bit lengths of data blocks.
	dword Triple()
	{
		const dword lo = Word();
		return lo | (dword(Byte()) << 16);
	}
	dword Dword()
	{
		const dword lo = Word();
		return lo | (dword(Word()) << 16);
	}
	// n bytes in place, or a fault (and null) when they do not fit.
	const byte* Bytes(size_t n)
	{
		if(!Has(n))
		{
			ok = false;
			return nullptr;
		}
		const byte* b = p;
		p += n;
		return b;
	}
	// A text of n bytes, or a fault when it does not fit.
	const char* Text(size_t n) { return reinterpret_cast<const char*>(Bytes(n)); }
};

class eTzxParser
{
public:
	eTzxParser(eTapeImage& i, const byte* d, size_t s) : image(i), data(d), size(s),
		loop_count(0), loop_start(0) {}
	bool Parse();

private:
	// One block: r starts after the ID byte and ends past the block's last
	// byte; false when a field runs past the end of the data.
	bool Block(eReader& r);
	bool StandardSpeedData(eReader& r);
	bool TurboSpeedData(eReader& r);
	bool PureTone(eReader& r);
	bool PulseSequence(eReader& r);
	bool PureData(eReader& r);
	bool DirectRecordingBlock(eReader& r);
	bool GeneralizedData(eReader& r);
	bool SignalLevel(eReader& r);
	bool Pause(eReader& r);
	bool TextEntry(eReader& r);
	bool LoopStart(eReader& r);
	bool LoopEnd();
	bool Described(eReader& r, size_t fields, const char* text);
	bool CallSequence(eReader& r);
	bool SelectBlock(eReader& r);
	bool StopIf48k(eReader& r);
	bool MessageBlock(eReader& r);
	bool ArchiveInfoBlock(eReader& r);
	bool HardwareTypeBlock(eReader& r);
	bool CustomInfoBlock(eReader& r);
	bool SnapshotBlock(eReader& r);

	bool DataBlock(const byte* bytes, dword n, dword pilot, dword sync1, dword sync2, dword zero,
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
	dword loop_count;
	dword loop_start;
};

bool eTzxParser::Parse()
{
	image.Clear();
	bool ok = true;
	eReader r(data, data + size);
	while(r.p != r.end)
	{
		if(!Block(r))
		{
			ok = false;
			break;
		}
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

bool eTzxParser::DataBlock(const byte* bytes, dword n, dword pilot, dword sync1, dword sync2, dword zero,
	dword one, dword pilot_count, dword pause, dword last_bits)
{
	char text[eTapeImage::TEXT_SIZE];
	DescribeDataBlock(bytes, n, text);
	image.AddBlockEntry(text);
	return image.AppendBlockPulses(bytes, n, pilot, sync1, sync2, zero, one, pilot_count, pause, last_bits);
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

bool eTzxParser::Block(eReader& r)
{
	switch(r.Byte())
	{
	case TZX_STANDARD: return StandardSpeedData(r);
	case TZX_TURBO: return TurboSpeedData(r);
	case TZX_TONE: return PureTone(r);
	case TZX_PULSES: return PulseSequence(r);
	case TZX_PURE_DATA: return PureData(r);
	case TZX_DIRECT: return DirectRecordingBlock(r);
	case TZX_GENERALIZED: return GeneralizedData(r);
	case TZX_SIGNAL_LEVEL: return SignalLevel(r);
	case TZX_PAUSE: return Pause(r);
	case TZX_GROUP_START:
	case TZX_TEXT: return TextEntry(r);
	case TZX_GROUP_END: return true;
	case TZX_JUMP: return Described(r, JUMP_FIELDS, "* jump");
	case TZX_LOOP_START: return LoopStart(r);
	case TZX_LOOP_END: return LoopEnd();
	case TZX_CALL: return CallSequence(r);
	case TZX_RETURN: return Described(r, 0, "* return");
	case TZX_SELECT: return SelectBlock(r);
	case TZX_STOP_48K: return StopIf48k(r);
	case TZX_MESSAGE: return MessageBlock(r);
	case TZX_ARCHIVE: return ArchiveInfoBlock(r);
	case TZX_HARDWARE: return HardwareTypeBlock(r);
	case TZX_EMULATION: return Described(r, EMULATION_FIELDS, "* emulation info");
	case TZX_CUSTOM: return CustomInfoBlock(r);
	case TZX_SNAPSHOT: return SnapshotBlock(r);
	case TZX_GLUE: return r.Bytes(GLUE_FIELDS) != nullptr;
	}
	// A block this deck does not know: its length cannot be told, so the tape ends here.
	return false;
}

// 0x10: pause after the block (ms), data length, data; ROM timings.
bool eTzxParser::StandardSpeedData(eReader& r)
{
	const dword pause = r.Word();
	const dword length = r.Word();
	const byte* bytes = r.Bytes(length);
	if(!r.ok)
		return false;
	return DataBlock(bytes, length, eTapeImage::PILOT_PULSE, eTapeImage::SYNC1_PULSE, eTapeImage::SYNC2_PULSE,
		eTapeImage::ZERO_PULSE, eTapeImage::ONE_PULSE, StandardPilots(bytes, length), pause, 8);
}

// 0x11: pilot, sync 1, sync 2, zero and one pulses, pilot count, bits used in
// the last byte, pause (ms), 24-bit data length, data.
bool eTzxParser::TurboSpeedData(eReader& r)
{
	const dword pilot = r.Word();
	const dword sync1 = r.Word();
	const dword sync2 = r.Word();
	const dword zero = r.Word();
	const dword one = r.Word();
	const dword pilot_count = r.Word();
	const dword last_bits = r.Byte();
	const dword pause = r.Word();
	const dword length = r.Triple();
	const byte* bytes = r.Bytes(length);
	if(!r.ok)
		return false;
	return DataBlock(bytes, length, pilot, sync1, sync2, zero, one, pilot_count, pause, last_bits);
}

// 0x12: pulse length, pulse count.
bool eTzxParser::PureTone(eReader& r)
{
	const dword length = r.Word();
	const dword count = r.Word();
	if(!r.ok)
		return false;
	image.OpenPulseEntry();
	return image.AppendPulses(length, count);
}

// 0x13: pulse count, then each pulse's length.
bool eTzxParser::PulseSequence(eReader& r)
{
	const dword count = r.Byte();
	if(!r.Has(2 * count))
		return false;
	image.OpenPulseEntry();
	if(!image.Reserve(count))
		return false;
	for(dword i = 0; i < count; ++i)
		image.AppendPulse(r.Word());
	return true;
}

// 0x14: zero and one pulses, bits used in the last byte, pause (ms), 24-bit
// data length, data; no pilot and no sync.
bool eTzxParser::PureData(eReader& r)
{
	const dword zero = r.Word();
	const dword one = r.Word();
	const dword last_bits = r.Byte();
	const dword pause = r.Word();
	const dword length = r.Triple();
	const byte* bytes = r.Bytes(length);
	if(!r.ok)
		return false;
	image.OpenPulseEntry();
	return image.AppendBlockPulses(bytes, length, 0, 0, 0, zero, one, eTapeImage::NO_PILOT, pause, last_bits);
}

// 0x15: T-states per sample, pause (ms), bits used in the last byte, 24-bit
// sample count in bytes, samples (one bit each, first in bit 7).
bool eTzxParser::DirectRecordingBlock(eReader& r)
{
	const dword tacts = r.Word();
	const dword pause = r.Word();
	const dword last_bits = r.Byte();
	const dword length = r.Triple();
	const byte* samples = r.Bytes(length);
	if(!r.ok)
		return false;
	image.AddBlockEntry("direct recording");
	return DirectRecording(tacts, pause, last_bits, samples, length);
}

// 0x19: block length, then pause, alphabets, pilot/sync and data streams.
bool eTzxParser::GeneralizedData(eReader& r)
{
	const dword length = r.Dword();
	const byte* body = r.Bytes(length);
	return body && AppendGeneralizedData(image, body, length);
}

// 0x2B: block length (1), then the level: 0 low, 1 high.
bool eTzxParser::SignalLevel(eReader& r)
{
	const dword length = r.Dword();
	const byte* body = r.Bytes(length);
	return body && length >= 1 && SetSignalLevel(image, body[0]);
}

// 0x20: pause (ms); 0 stops the tape.
bool eTzxParser::Pause(eReader& r)
{
	const dword ms = r.Word();
	if(!r.ok)
		return false;
	if(ms)
	{
		char text[eTapeImage::TEXT_SIZE];
		snprintf(text, sizeof(text), "pause %d ms", int(ms));
		image.AddBlockEntry(text);
		return image.AppendPulse(ms * eTapeImage::TACTS_PER_MS);
	}
	image.AddBlockEntry("stop the tape");
	return image.AppendPulse(STOP_PULSE_MS * eTapeImage::TACTS_PER_MS) &&
		image.AppendPulse(eTapeImage::STOP_MARKER);
}

// 0x21 group start and 0x30 text description: length, text.
bool eTzxParser::TextEntry(eReader& r)
{
	const byte length = r.Byte();
	const char* text = r.Text(length);
	if(!r.ok)
		return false;
	eText t;
	t.Add(text, length);
	// Pulse-only blocks right after a group name or a text share its entry.
	image.AddBlockEntry(t.s, true);
	return true;
}

// 0x24: repetitions.
bool eTzxParser::LoopStart(eReader& r)
{
	const dword times = r.Word();
	if(!r.ok)
		return false;
	loop_count = times;
	loop_start = image.Size();
	return true;
}

// 0x25: no fields.
bool eTzxParser::LoopEnd()
{
	// Only the pulses repeat: entries inside the loop are listed once.
	const dword times = loop_count ? loop_count - 1 : 0;
	loop_count = 0;
	return image.RepeatPulses(loop_start, times);
}

// A block of fixed size this deck lists but does not follow.
bool eTzxParser::Described(eReader& r, size_t fields, const char* text)
{
	if(!r.Bytes(fields))
		return false;
	image.AddBlockEntry(text);
	return true;
}

// 0x26: count, then each call's 16-bit offset.
bool eTzxParser::CallSequence(eReader& r)
{
	const dword count = r.Word();
	if(!r.Bytes(2 * count))
		return false;
	image.AddBlockEntry("* call");
	return true;
}

// 0x28: block length, then the choices.
bool eTzxParser::SelectBlock(eReader& r)
{
	const dword length = r.Word();
	const byte* body = r.Bytes(length);
	if(!r.ok)
		return false;
	Choice(eReader(body, body + length));
	return true;
}

// 0x2A: 32-bit block length (0), nothing else.
bool eTzxParser::StopIf48k(eReader& r)
{
	const dword length = r.Dword();
	if(!r.Bytes(length))
		return false;
	image.AddBlockEntry("* stop if 48K");
	return true;
}

// 0x31: display time (s), length, text of lines ended by 13.
bool eTzxParser::MessageBlock(eReader& r)
{
	r.Byte();   // the display time: the entries stay listed
	const byte length = r.Byte();
	const char* text = r.Text(length);
	if(!r.ok)
		return false;
	Message(text, length);
	return true;
}

// 0x32: block length, then the strings.
bool eTzxParser::ArchiveInfoBlock(eReader& r)
{
	const dword length = r.Word();
	const byte* body = r.Bytes(length);
	if(!r.ok)
		return false;
	ArchiveInfo(eReader(body, body + length));
	return true;
}

// 0x33: count, then three bytes each: type, ID, relation.
bool eTzxParser::HardwareTypeBlock(eReader& r)
{
	const dword count = r.Byte();
	const byte* items = r.Bytes(3 * count);
	if(!r.ok)
		return false;
	HardwareInfo(items, count);
	return true;
}

// 0x35: 16-character ID, 32-bit length, the information.
bool eTzxParser::CustomInfoBlock(eReader& r)
{
	const byte* id = r.Bytes(CUSTOM_ID_SIZE);
	const dword length = r.Dword();
	const byte* body = r.Bytes(length);
	if(!r.ok)
		return false;
	CustomInfo(id, eReader(body, body + length));
	return true;
}

// 0x40: snapshot type, 24-bit length, the snapshot (not loaded).
bool eTzxParser::SnapshotBlock(eReader& r)
{
	r.Byte();   // the snapshot type
	const dword length = r.Triple();
	if(!r.Bytes(length))
		return false;
	image.AddBlockEntry("* snapshot");
	return true;
}

}//namespace

bool ParseTzx(eTapeImage& image, const byte* data, size_t size)
{
	return eTzxParser(image, data, size).Parse();
}
