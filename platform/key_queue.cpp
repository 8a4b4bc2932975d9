#include "platform/key_queue.h"

#include "platform/key_flags.h"

namespace xPlatform
{

eKeyQueue::eKeyQueue()
{
	Clear();
}

void eKeyQueue::Clear()
{
	head = count = 0;
	for(int k = 0; k < KEYS; ++k)
	{
		changed[k] = false;
		down[k] = false;
		tap_left[k] = 0;
		tap_owned[k] = false;
		tap_flags[k] = 0;
	}
}

// False when the event would change a key that already changed in this
// frame: it must wait. One that leaves the key as it is (a second release,
// which may still carry new shifts) goes through.
bool eKeyQueue::Apply(const eEvent& e, eApply apply, void* context)
{
	const uint8_t k = uint8_t(e.key);
	const bool press = e.flags & KF_PRESSED;
	const bool change = press != down[k];
	if(change && changed[k])
		return false;
	if(!press && tap_owned[k])
	{
		tap_owned[k] = false;
		return true; // the tap lets its key go on its own
	}
	if(press)
		tap_owned[k] = e.flags & KF_TAP;
	if(press && (e.flags & KF_TAP))
	{
		tap_left[k] = TAP_FRAMES;
		// The release keeps the shifts the press had (a latched on-screen
		// shift stays down), the joystick mode and who sent it.
		tap_flags[k] = e.flags & ~(KF_PRESSED | KF_TAP);
	}
	changed[k] = changed[k] || change;
	down[k] = press;
	apply(context, e.key, e.flags & ~KF_TAP);
	return true;
}

void eKeyQueue::Offer(char key, int flags, eApply apply, void* context)
{
	const eEvent e = { key, flags };
	if(!count && Apply(e, apply, context))
		return;
	if(count == CAPACITY)
	{
		// A flood no frame can keep up with: the oldest goes through now.
		apply(context, events[head].key, events[head].flags & ~KF_TAP);
		head = (head + 1) % CAPACITY;
		--count;
	}
	events[(head + count) % CAPACITY] = e;
	++count;
}

void eKeyQueue::FrameDone(eApply apply, void* context)
{
	for(int k = 0; k < KEYS; ++k)
		changed[k] = false;
	for(int k = 0; k < KEYS; ++k)
	{
		if(tap_left[k] && --tap_left[k] == 0)
		{
			changed[k] = true;
			down[k] = false;
			apply(context, char(k), tap_flags[k]);
		}
	}
	while(count && Apply(events[head], apply, context))
	{
		head = (head + 1) % CAPACITY;
		--count;
	}
}

}//namespace xPlatform
