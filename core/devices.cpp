/*
 * Owns the registered devices and turns their port decodes into lookup tables. Every index has to
 * be registered before Reset and the frame loops, which call through each slot, and BuildIoTables
 * has to follow the last Register because it works from the lists that call fills.
 */
#include "core/devices.h"

#include <cstring>

// Until BuildIoTables runs, the zeroed masks lead to an empty list, so In calls no device and
// returns 0xFF.
eDevices::eDevices() : disk_rom(false), reads(read_mask[0]), writes(write_mask[0])
{
	memset(items, 0, sizeof(items));
	memset(read_list, 0, sizeof(read_list));
	memset(write_list, 0, sizeof(write_list));
	memset(read_mask, 0, sizeof(read_mask));
	memset(write_mask, 0, sizeof(write_mask));
	memset(read_lists, 0, sizeof(read_lists));
	memset(write_lists, 0, sizeof(write_lists));
}

eDevices::~eDevices()
{
	for(int i = 0; i < D_COUNT; ++i)
	{
		delete items[i];
		items[i] = nullptr;
	}
}

static void Append(eDevice** list, eDevice* device)
{
	int n = 0;
	while(list[n])
		++n;
	// More than eight devices in one direction would not fit the one-byte masks.
	if(n < eDevices::MAX_PER_DIRECTION)
		list[n] = device;
}

// Takes ownership: the destructor deletes the device. The order of calls, not index, fixes a
// device's bit and its turn in the dispatch, so registering in ascending order keeps the lists in
// index order.
void eDevices::Register(int index, eDevice* device)
{
	device->Init();
	items[index] = device;
	if(device->IoFlags() & eDevice::IO_READ)
		Append(read_list, device);
	if(device->IoFlags() & eDevice::IO_WRITE)
		Append(write_list, device);
}

void eDevices::BuildLists(eDevice* const* list, eDevice* (*lists)[MAX_PER_DIRECTION + 1])
{
	int count = 0;
	while(list[count])
		++count;
	for(int m = 0; m < 256; ++m)
	{
		int n = 0;
		// With 3 devices only masks 0-7 can occur and the rest get empty lists; mask 5 gives
		// list[0], list[2], null.
		if(m < (1 << count))
		{
			for(int l = 0; l < count; ++l)
				if(m & (1 << l))
					lists[m][n++] = list[l];
		}
		lists[m][n] = nullptr;
	}
}

void eDevices::BuildIoTables()
{
	for(int p = 0; p < 65536; ++p)
	{
		// out: without the disk interface; in: with it, and a read it
		// answers asks none of the devices before it.
		byte r_out = 0, r_in = 0, w_out = 0, w_in = 0;
		for(int l = 0; read_list[l]; ++l)
		{
			if(!read_list[l]->HandlesRead(word(p)))
				continue;
			const byte bit = byte(1 << l);
			r_in |= bit;
			// Assignment drops the earlier bits, while later devices still add theirs. If
			// positions 1, 3 (disk) and 4 answer, r_in ends as 0x18 and r_out as 0x12.
			if(read_list[l]->DiskRomPorts())
				r_in = bit;
			else
				r_out |= bit;
		}
		for(int l = 0; write_list[l]; ++l)
		{
			if(!write_list[l]->HandlesWrite(word(p)))
				continue;
			const byte bit = byte(1 << l);
			w_in |= bit;
			if(!write_list[l]->DiskRomPorts())
				w_out |= bit;
		}
		read_mask[0][p] = r_out;
		read_mask[1][p] = r_in;
		write_mask[0][p] = w_out;
		write_mask[1][p] = w_in;
	}
	BuildLists(read_list, read_lists);
	BuildLists(write_list, write_lists);
	DiskRom(disk_rom);
}

void eDevices::Reset()
{
	for(int i = 0; i < D_COUNT; ++i)
		items[i]->Reset();
}

void eDevices::FrameStart()
{
	for(int i = 0; i < D_COUNT; ++i)
		items[i]->FrameStart();
}

void eDevices::FrameUpdate()
{
	for(int i = 0; i < D_COUNT; ++i)
		items[i]->FrameUpdate();
}

void eDevices::FrameEnd(dword tacts)
{
	for(int i = 0; i < D_COUNT; ++i)
		items[i]->FrameEnd(tacts);
}
