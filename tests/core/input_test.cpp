// Keyboard matrix, Kempston joystick and Kempston mouse as the CPU reads them.
#include "core/kempston.h"
#include "core/keyboard.h"

#include <gtest/gtest.h>

namespace {

// Reads a port at T-state 0. The value starts as 0x5A, a pattern none of these tests expects, so a
// device that left it untouched or merged its bits into it would fail the comparison.
byte Read(eDevice& d, word port)
{
	byte v = 0x5A;
	d.IoRead(port, &v, 0);
	return v;
}

// A row is selected by a low bit in the port's high byte, A8 for row 0 up to A15 for row 7, and a
// pressed key pulls its bit low. With no key down the result is 0xBF.
TEST(Keyboard, MatrixRowsBySelectedAddressBits)
{
	eKeyboard k;
	EXPECT_EQ(0xBF, Read(k, 0x00FE));
	EXPECT_EQ(0xBF, Read(k, 0xFFFE)); // no row selected

	struct Case { char key; word port; byte want; };
	// In 0x7FFE only A15 is low, so 's' at bit 1 gives 0xBF - 0x02 = 0xBD. The last two cases hold
	// the same key: it shows with all rows selected, but not with row 0 alone.
	const Case cases[] = {
		{'s', 0x7FFE, 0xBD}, {' ', 0x7FFE, 0xBE}, {'B', 0x7FFE, 0xAF},
		{'c', 0xFEFE, 0xBE}, {'V', 0xFEFE, 0xAF}, {'A', 0xFDFE, 0xBE},
		{'T', 0xFBFE, 0xAF}, {'5', 0xF7FE, 0xAF}, {'6', 0xEFFE, 0xAF},
		{'P', 0xDFFE, 0xBE}, {'e', 0xBFFE, 0xBE}, {'H', 0xBFFE, 0xAF},
		{'Q', 0x00FE, 0xBE}, {'Q', 0xFEFE, 0xBF},
	};
	for(const Case& c : cases)
	{
		// The shift flags must accompany 'c' and 's', because each event sets both shifts from its
		// arguments.
		k.OnKey(c.key, true, c.key == 'c', c.key == 's');
		EXPECT_EQ(c.want, Read(k, c.port)) << c.key << " " << std::hex << c.port;
		k.OnKey(c.key, false, false, false);
		EXPECT_EQ(0xBF, Read(k, c.port));
	}
}

TEST(Keyboard, SeveralRowsAtOnceAndIgnoredCodes)
{
	eKeyboard k;
	k.OnKey('Z', true, false, false);  // row 0 bit 1
	k.OnKey('S', true, false, false);  // row 1 bit 1
	k.OnKey('0', true, false, false);  // row 4 bit 0
	// Selected rows are combined by AND: Z and S share bit 1, so together they clear just that
	// bit. Selecting row 4 as well clears bit 0.
	EXPECT_EQ(0xBD, Read(k, 0xFCFE));  // rows 0 and 1
	EXPECT_EQ(0xBD, Read(k, 0xFEFE));
	EXPECT_EQ(0xBC, Read(k, 0xECFE));  // rows 0, 1 and 4
	k.Reset();
	for(char code : {'a', 'u', 'f', 'm', 'k', '\0'})
	{
		// Port 0x00FE selects all rows, so a code wrongly taken for a key would show wherever it
		// landed.
		k.OnKey(code, true, false, false);
		EXPECT_EQ(0xBF, Read(k, 0x00FE)) << int(code);
	}
}

TEST(Keyboard, EveryEventSetsBothShifts)
{
	eKeyboard k;
	k.OnKey(0, true, true, false); // not a key, yet CAPS SHIFT goes down
	EXPECT_EQ(0xBE, Read(k, 0xFEFE));
	k.OnKey('s', true, false, false); // the shift arguments win over the key itself
	EXPECT_EQ(0xBF, Read(k, 0x7FFE));
	EXPECT_EQ(0xBF, Read(k, 0xFEFE));
	// The key and the symbol shift land in different rows, 5 and 7, from one event.
	k.OnKey('P', true, false, true);
	EXPECT_EQ(0xBD, Read(k, 0x7FFE));
	EXPECT_EQ(0xBE, Read(k, 0xDFFE));
}

TEST(Kempston, JoystickBitsAndDecode)
{
	eKempstonJoy j;
	struct Case { char key; byte bit; };
	// Pressed directions read as 1, unlike keyboard keys, and accumulate: after 'r', 'l' and 'd'
	// the port reads 7.
	const Case cases[] = {{'r', 1}, {'l', 2}, {'d', 4}, {'u', 8}, {'f', 16}};
	byte all = 0;
	for(const Case& c : cases)
	{
		j.OnKey(c.key, true);
		all |= c.bit;
		EXPECT_EQ(all, Read(j, 0x001F));
	}
	j.OnKey('x', true);
	EXPECT_EQ(0x1F, Read(j, 0x001F));
	j.OnKey('u', false);
	EXPECT_EQ(0x17, Read(j, 0x001F));
	j.Reset();
	EXPECT_EQ(0, Read(j, 0x001F));

	struct Port { word port; bool joy; bool mouse; };
	// No port belongs to both devices. 0xFEDF and 0xFADF differ only in A10, which decides between
	// joystick and mouse there.
	const Port ports[] = {
		{0x001F, true, false}, {0xFEDF, true, false}, {0xFADF, false, true}, {0xFBDF, false, true},
		{0xFFDF, false, true}, {0x00DF, false, true}, {0x01DF, false, true}, {0x00FE, false, false},
		{0x00FF, false, false}, {0x041F, true, false},
	};
	eKempstonMouse m;
	for(const Port& p : ports)
	{
		EXPECT_EQ(p.joy, j.HandlesRead(p.port)) << std::hex << p.port;
		EXPECT_EQ(p.mouse, m.HandlesRead(p.port)) << std::hex << p.port;
	}
}

TEST(Kempston, MouseCountersWrapAndButtons)
{
	eKempstonMouse m;
	m.Init();
	EXPECT_EQ(31, Read(m, 0xFBDF));
	EXPECT_EQ(85, Read(m, 0xFFDF));
	EXPECT_EQ(0xFF, Read(m, 0xFADF));
	m.Move(-31, 0);
	// The first move brings X from 31 to 0, so this one wraps it to 255; Y becomes 285 - 256 = 29.
	m.Move(-1, 200);
	EXPECT_EQ(255, Read(m, 0xFBDF));
	EXPECT_EQ(byte(85 + 200), Read(m, 0xFFDF));
	EXPECT_EQ(255, Read(m, 0x0BDF)); // A9 and A11-A15 are not decoded
	m.Button(0, true);
	m.Button(1, true);
	// Buttons are active low, button 0 on bit 0 and button 1 on bit 1. Releasing button 0 below
	// leaves 0xFD.
	EXPECT_EQ(0xFC, Read(m, 0xFADF));
	m.Button(0, false);
	m.Button(8, true); // no such button
	EXPECT_EQ(0xFD, Read(m, 0xFADF));
	m.Reset();
	EXPECT_EQ(0xFF, Read(m, 0xFADF));
}

} // namespace
