/*
 * Formats each message into one static record, overwriting the last, and raises its serial once
 * text and kind are set.
 */
#include "platform/status.h"

#include <cstdarg>
#include <cstdio>

namespace xPlatform
{

static eStatus status = { {0}, SK_INFO, 0 };

void ShowStatus(eStatusKind kind, const char* format, ...)
{
	va_list args;
	va_start(args, format);
	vsnprintf(status.text, sizeof(status.text), format, args);
	va_end(args);
	status.kind = kind;
	++status.serial;
}

const eStatus& LastStatus()
{
	return status;
}

}//namespace xPlatform
