// The tape and disk operations the handler and the file types drive.
//
// Each call reaches the device's own operation; a device build that lacks an
// operation answers as an empty deck or drive would (nothing inserted, the
// image refused), so the platform layer never needs to know which build of a
// device it was linked with.
#pragma once

#include "core/dazuzo.h"
#include "disk/wd1793.h"
#include "sound/device_sound.h"
#include "tape/tape.h"
#include "z80/z80.h"

#include <cstddef>
#include <type_traits>
#include <utility>

namespace xPlatform
{
namespace xParts
{

template<class T, class = void>
struct HasTapeDeck : std::false_type {};
template<class T>
struct HasTapeDeck<T, std::void_t<decltype(std::declval<T&>().IsInserted()), decltype(std::declval<T&>().IsStarted()),
                                 decltype(std::declval<T&>().StartTape()), decltype(std::declval<T&>().StopTape())>>
	: std::true_type {};

template<class T, class = void>
struct HasTapeImage : std::false_type {};
template<class T>
struct HasTapeImage<T, std::void_t<decltype(std::declval<T&>().OpenImage(
	                       std::declval<const char*>(), std::declval<const void*>(), std::declval<size_t>()))>>
	: std::true_type {};

template<class T, class = void>
struct HasFastTapeHook : std::false_type {};
template<class T>
struct HasFastTapeHook<T, std::enable_if_t<std::is_convertible<decltype(&T::FastTapeHook), eStepHook>::value>>
	: std::true_type {};

template<class T, class = void>
struct HasDriveOpen : std::false_type {};
template<class T>
struct HasDriveOpen<T, std::void_t<decltype(std::declval<T&>().Open(
	                       std::declval<int>(), std::declval<const char*>(), std::declval<const void*>(), std::declval<size_t>()))>>
	: std::true_type {};

// The device as a sound source, or null when its build makes no sound.
template<class T>
eDeviceSound* SoundSource(T* device)
{
	if constexpr(std::is_base_of<eDeviceSound, T>::value)
		return device;
	else
		return (void)device, nullptr;
}

template<class T>
bool TapeInserted(T* tape)
{
	if constexpr(HasTapeDeck<T>::value)
		return tape->IsInserted();
	else
		return (void)tape, false;
}

template<class T>
bool TapeStarted(T* tape)
{
	if constexpr(HasTapeDeck<T>::value)
		return tape->IsStarted();
	else
		return (void)tape, false;
}

template<class T>
void TapeStart(T* tape, bool start)
{
	if constexpr(HasTapeDeck<T>::value)
	{
		if(start)
			tape->StartTape();
		else
			tape->StopTape();
	}
	else
		(void)tape, (void)start;
}

template<class T>
bool TapeOpen(T* tape, const char* type, const void* data, size_t size)
{
	if constexpr(HasTapeImage<T>::value)
		return tape->OpenImage(type, data, size);
	else
		return (void)tape, (void)type, (void)data, (void)size, false;
}

// The hook that runs tape loaders at full speed, or null without one.
template<class T>
eStepHook FastTapeHook()
{
	if constexpr(HasFastTapeHook<T>::value)
		return &T::FastTapeHook;
	else
		return nullptr;
}

template<class T>
bool DriveOpen(T* fdc, int drive, const char* type, const void* data, size_t size)
{
	if constexpr(HasDriveOpen<T>::value)
		return fdc->Open(drive, type, data, size);
	else
		return (void)fdc, (void)drive, (void)type, (void)data, (void)size, false;
}

}//namespace xParts
}//namespace xPlatform
