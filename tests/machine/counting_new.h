// A program-wide operator new that counts its calls, for checking that the
// emulation allocates nothing per frame. Include it in exactly one source
// file of a program: it replaces the global allocation operators.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <new>

namespace xCountingNew
{
// Calls of operator new (any form) since the program started.
inline uint64_t& Calls()
{
	static uint64_t calls = 0;
	return calls;
}
}//namespace xCountingNew

// The replacements pair malloc with free themselves.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size)
{
	++xCountingNew::Calls();
	if(void* p = malloc(size ? size : 1))
		return p;
	throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
// The nothrow forms too: left to the library, they would hand out memory
// that the free below does not own (a sanitizer reports the mismatch).
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
	++xCountingNew::Calls();
	return malloc(size ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p, const std::nothrow_t&) noexcept { free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { free(p); }
void operator delete(void* p) noexcept { free(p); }
void operator delete[](void* p) noexcept { free(p); }
void operator delete(void* p, size_t) noexcept { free(p); }
void operator delete[](void* p, size_t) noexcept { free(p); }
