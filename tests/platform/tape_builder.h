// Builds TAP images in memory: standard ROM blocks with flag and checksum.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace xTestFiles
{

typedef std::vector<unsigned char> eBytes;

// One TAP block: 16-bit length, flag, data, XOR checksum.
inline void AppendTapBlock(eBytes* tap, unsigned char flag, const eBytes& data)
{
	const size_t len = data.size() + 2;
	tap->push_back(uint8_t(len));
	tap->push_back(uint8_t(len >> 8));
	unsigned char sum = flag;
	tap->push_back(flag);
	for(unsigned char b : data)
	{
		tap->push_back(b);
		sum ^= b;
	}
	tap->push_back(sum);
}

// A BASIC program as a header and a data block; autostart at line.
inline eBytes BasicTap(const std::string& name, const eBytes& program, int autostart_line)
{
	eBytes header;
	header.push_back(0);  // program
	for(size_t i = 0; i < 10; ++i)
		header.push_back(i < name.size() ? uint8_t(name[i]) : uint8_t(' '));
	const size_t len = program.size();
	header.push_back(uint8_t(len));
	header.push_back(uint8_t(len >> 8));
	header.push_back(uint8_t(autostart_line));
	header.push_back(uint8_t(autostart_line >> 8));
	header.push_back(uint8_t(len));  // no variables: program length again
	header.push_back(uint8_t(len >> 8));
	eBytes tap;
	AppendTapBlock(&tap, 0x00, header);
	AppendTapBlock(&tap, 0xFF, program);
	return tap;
}

// One BASIC line: number (big-endian), length, tokens, ENTER.
inline void AppendBasicLine(eBytes* program, int number, const eBytes& tokens)
{
	program->push_back(uint8_t(number >> 8));
	program->push_back(uint8_t(number));
	const size_t len = tokens.size() + 1;
	program->push_back(uint8_t(len));
	program->push_back(uint8_t(len >> 8));
	program->insert(program->end(), tokens.begin(), tokens.end());
	program->push_back(0x0D);
}

// A small number in a BASIC line: its digits, then the hidden 5-byte form.
inline void AppendBasicNumber(eBytes* tokens, int n)
{
	const std::string digits = std::to_string(n);
	tokens->insert(tokens->end(), digits.begin(), digits.end());
	const unsigned char hidden[] = { 0x0E, 0x00, 0x00, uint8_t(n), uint8_t(n >> 8), 0x00 };
	tokens->insert(tokens->end(), hidden, hidden + sizeof(hidden));
}

// A program of one line, "10 BORDER n: PAUSE 0": the border shows that it ran.
inline eBytes BorderProgramTap(int colour)
{
	enum { TOKEN_BORDER = 0xE7, TOKEN_PAUSE = 0xF2 };
	eBytes tokens;
	tokens.push_back(TOKEN_BORDER);
	AppendBasicNumber(&tokens, colour);
	tokens.push_back(':');
	tokens.push_back(TOKEN_PAUSE);
	AppendBasicNumber(&tokens, 0);
	eBytes program;
	AppendBasicLine(&program, 10, tokens);
	return BasicTap("marker", program, 10);
}

}//namespace xTestFiles
