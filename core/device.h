// The common face of every emulated hardware part.
//
// The machine initialises, resets and steps each device once per video frame
// and routes the CPU's IN and OUT to the devices that decode each port. Time
// arguments are T-states (3.5 MHz CPU clocks) counted from the frame start.
// IoFlags says which directions a device takes part in; the decode itself is
// asked once per port when the dispatch tables are built, never at run time.
#pragma once

#include <cstddef>
#include <cstdint>

typedef uint8_t byte;
typedef uint16_t word;
typedef uint32_t dword;
typedef uint64_t qword;

class eDevice
{
public:
	enum eIoFlags { IO_READ = 1, IO_WRITE = 2 };

	virtual ~eDevice() {}
	virtual void Init() {}
	virtual void Reset() {}
	virtual void FrameStart() {}
	virtual void FrameUpdate() {}
	virtual void FrameEnd(dword tacts) { (void)tacts; }
	virtual bool HandlesRead(word port) const { (void)port; return false; }
	virtual bool HandlesWrite(word port) const { (void)port; return false; }
	virtual void IoRead(word port, byte* value, int tact) { (void)port; (void)value; (void)tact; }
	virtual void IoWrite(word port, byte value, int tact) { (void)port; (void)value; (void)tact; }
	virtual int IoFlags() const { return 0; }
	// The disk interface decodes its ports only while its ROM is paged in,
	// and a read of them is then its answer alone: the dispatch leaves the
	// device out while that ROM is out, and the devices before it while in.
	virtual bool DiskRomPorts() const { return false; }
};
