// The AY-3-8910 / YM2149F programmable sound generator of the 128K machine.
//
// Ports: register select, IN and OUT, 11xxxxxx 11111101 (0xFFFD and mirrors;
// IN reads the register back); data, OUT only, 10xxxxxx xxxxxx0x (0xBFFD).
// Three square tones, one 17-bit noise shifter and a 32-step envelope run one
// chip tick (chip clock / 8, 221800 Hz) at a time, lazily: only up to each
// register write and the frame end. The mix goes through a volume table per
// channel and side into the sound renderer, whose time unit is the chip tick.
// TurboSound: two chips on the same ports, one of them active at a time.
// With it on, a select write of 0xFF (1111 1111) makes the first chip
// active, 0xFE (1111 1110) the second, and neither changes a register
// number; every other select write, the data writes and the reads go to the
// active chip only. Each chip is a device of its own that knows which it is;
// both see every write, so both keep the same idea of the active one. After
// reset the first chip is active, and software that knows nothing of
// TurboSound, which never writes those two values, plays on it alone.
// Not emulated: the I/O ports behind registers 14 and 15 (plain storage), the
// analogue output stage and its DC filtering.
#pragma once

#include "core/devices.h"
#include "sound/device_sound.h"

class eAY : public eDeviceSound
{
public:
	enum
	{
		REGISTER_COUNT = 16,
		R_TONE_A_FINE = 0, R_TONE_A_COARSE, R_TONE_B_FINE, R_TONE_B_COARSE, R_TONE_C_FINE, R_TONE_C_COARSE,
		R_NOISE_PERIOD, R_MIXER, R_VOLUME_A, R_VOLUME_B, R_VOLUME_C,
		R_ENV_FINE, R_ENV_COARSE, R_ENV_SHAPE, R_IO_A, R_IO_B,
		CHANNELS = 3,
		LEVELS = 32,
		ENV_MAX = LEVELS - 1,
		TABLES = CHANNELS * 2,           // A left, A right, B left, B right, C left, C right
		SYSTEM_CLOCK = 3500000,
		CHIP_CLOCK = 1774400,
		TICK_DIVIDER = 8,
		MULTIPLIER_SHIFT = 14,
		NOISE_SEED = 0xFFFF,
		GLOBAL_VOLUME = 0x7FFF,
		SELECT_FIRST_CHIP = 0xFF,
		SELECT_SECOND_CHIP = 0xFE,
	};
	enum eChip { CHIP_AY = 0, CHIP_YM = 1 };
	enum eStereo { STEREO_ABC = 0, STEREO_ACB, STEREO_BAC, STEREO_BCA, STEREO_CAB, STEREO_CBA, STEREO_MONO };

	// chip 0 is the machine's own AY, chip 1 TurboSound's second.
	explicit eAY(int chip = 0);
	static eDeviceId Id() { return D_AY; }

	void Reset() override;
	void FrameEnd(dword tacts) override;
	// Select and read-back: 11xxxxxx 11111101.
	bool HandlesRead(word port) const override { return (port & SELECT_MASK) == SELECT_PORT; }
	// A1 = 0, then select (as above) or data: 10xxxxxx xxxxxxxx.
	bool HandlesWrite(word port) const override
	{
		return !(port & 2) && ((port & SELECT_MASK) == SELECT_PORT || (port & DATA_MASK) == DATA_PORT);
	}
	void IoRead(word port, byte* value, int tact) override;
	void IoWrite(word port, byte value, int tact) override;
	int IoFlags() const override { return IO_READ | IO_WRITE; }

	// Writes the selected register as the chip sees it at tact (T-states).
	void WriteRegister(dword tact, byte value);
	// Brings the generator to chip tick target of this frame, with the output
	// a tick-by-tick chip would give (ticks nobody can hear are skipped).
	void RunTo(dword target);
	// Re-derives the generator state from the register file; leaves register 15 selected.
	void ReapplyRegisters();
	void SetClocks(dword system_clock, dword chip_clock, dword sample_rate);
	// volume[table][i] = global x level[i] x pan[table] / (65535 x 100 x 3).
	void SetVolumes(dword global_volume, const dword* levels, const byte* pans);
	// chip: 0 "ay", 1 "ym"; stereo 0-5 the channel orders "abc" .. "cba", anything else mono.
	void ApplySoundSettings(int chip, int stereo);

	// Whether select writes of 0xFF and 0xFE choose the chip. Off, the first
	// chip is the active one.
	void TurboSound(bool on);
	bool TurboSound() const { return turbo_sound; }
	int Chip() const { return chip; }
	// The chip the last chip select made active: 0 the first, 1 the second.
	int ActiveChip() const { return active_chip; }
	bool Active() const { return active_chip == chip; }
	void SetActiveChip(int which) { active_chip = which; }
	// The TurboSound part of the state: the switch and the active chip.
	void SaveSelectState(eStateWriter& out) const;
	bool LoadSelectState(eStateReader& in, bool apply);

	void Select(byte r) { selected = r; }
	byte Selected() const { return selected; }
	// The register file as masked on write; r must be below 16.
	byte Register(int r) const { return registers[r]; }
	// Direct access for state restore; call ReapplyRegisters afterwards.
	byte* Registers() { return registers; }
	dword Tick() const { return tick; }
	// Chip ticks of all finished frames.
	qword TotalTicks() const { return total_ticks; }
	dword TickMultiplier() const { return tick_multiplier; }
	dword TickRate() const { return tick_rate; }
	dword Volume(int table, int index) const { return volumes[table][index]; }
	int EnvelopeLevel() const { return env_level; }

	// Registers, the selected register, every counter and output of the
	// generators, the envelope, the noise shifter, the frame time base and
	// the renderer. Chip type, stereo layout and volumes are settings and
	// are not part of it; a state taken at other clocks does not load.
	void SaveState(eStateWriter& out) const;
	bool LoadState(eStateReader& in, bool apply);

	static const dword AY_LEVELS[LEVELS];
	static const dword YM_LEVELS[LEVELS];
	static const byte PANS[STEREO_MONO + 1][TABLES];

private:
	enum
	{
		SELECT_MASK = 0xC0FF,
		SELECT_PORT = 0xC0FD,
		DATA_MASK = 0xC000,
		DATA_PORT = 0x8000,
	};
	void ApplyRegister(int r);
	// One RunTo's copy of the generators (in ay.cpp).
	struct eRun;

	dword tick;
	dword tone_counter[CHANNELS];
	dword noise_counter;
	dword env_counter;
	int32_t env_level;
	int32_t env_step;
	dword tone_out[CHANNELS];
	dword noise_out;
	dword noise_shift;
	dword tone_off[CHANNELS];
	dword noise_off[CHANNELS];
	dword env_on[CHANNELS];
	dword fixed_index[CHANNELS];
	dword tone_period[CHANNELS];
	dword noise_period;
	dword env_period;
	dword tick_multiplier;
	byte selected;
	dword volumes[TABLES][LEVELS];
	dword select_8bit;
	byte registers[REGISTER_COUNT];
	dword tick_rate;
	dword system_clock;
	qword total_ticks;
	qword total_tacts;
	// Something the mix depends on changed since the last mix.
	bool mix_dirty;
	int chip;
	bool turbo_sound;
	int active_chip;
};
