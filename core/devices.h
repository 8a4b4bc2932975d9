// The machine's twelve devices at their fixed indices, and the port dispatch.
//
// BuildIoTables asks every participating device once per port whether it
// decodes it and stores the answers as one byte per port (bit l = the device
// at position l of the direction's list). An IN or OUT then costs one table
// lookup and a walk over exactly the devices that answer, in index order.
// There are two sets of tables, for the disk interface's ROM out and in
// (see eDevice::DiskRomPorts); the ROM switches between them.
#pragma once

#include "core/device.h"

enum eDeviceId
{
	D_ROM = 0,
	D_RAM,
	D_ULA,
	D_KEYBOARD,
	D_KEMPSTON_JOY,
	D_KEMPSTON_MOUSE,
	D_BEEPER,
	D_AY,
	D_WD1793,
	D_TAPE,
	D_AY2,              // the second AY of TurboSound
	D_COVOX,
	D_COUNT
};

class eDevices
{
public:
	// A mask is one byte, so each direction holds at most 8 devices.
	enum { MAX_PER_DIRECTION = 8 };

	eDevices();
	~eDevices();

	void Register(int index, eDevice* device);
	void BuildIoTables();
	// The disk interface's ROM went in or out.
	void DiskRom(bool in)
	{
		disk_rom = in;
		reads = read_mask[in];
		writes = write_mask[in];
	}

	void Reset();
	void FrameStart();
	void FrameUpdate();
	void FrameEnd(dword tacts);

	byte In(word port, int tact)
	{
		byte value = 0xFF;
		for(eDevice** d = read_lists[reads[port]]; *d; ++d)
			(*d)->IoRead(port, &value, tact);
		return value;
	}
	void Out(word port, byte value, int tact)
	{
		for(eDevice** d = write_lists[writes[port]]; *d; ++d)
			(*d)->IoWrite(port, value, tact);
	}

	eDevice* Device(int index) const { return items[index]; }
	// The devices that answer a port, null-terminated, in index order.
	eDevice* const* Readers(word port) const { return read_lists[reads[port]]; }
	eDevice* const* Writers(word port) const { return write_lists[writes[port]]; }
	template<class T> T* Get() const { return static_cast<T*>(items[T::Id()]); }

private:
	eDevices(const eDevices&) = delete;
	eDevices& operator=(const eDevices&) = delete;
	static void BuildLists(eDevice* const* list, eDevice* (*lists)[MAX_PER_DIRECTION + 1]);

	eDevice* items[D_COUNT];
	eDevice* read_list[D_COUNT + 1];
	eDevice* write_list[D_COUNT + 1];
	bool disk_rom;
	const byte* reads;
	const byte* writes;
	// [0] with the disk interface's ROM out, [1] with it in.
	byte read_mask[2][65536];
	byte write_mask[2][65536];
	eDevice* read_lists[256][MAX_PER_DIRECTION + 1];
	eDevice* write_lists[256][MAX_PER_DIRECTION + 1];
};
