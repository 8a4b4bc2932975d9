// The program's one handler: a static object, registered at construction.
#include "platform/dazuzo_handler.h"

namespace xPlatform
{

static eHandler* the_handler = nullptr;

eHandler::eHandler()
{
	the_handler = this;
}

eHandler::~eHandler()
{
	if(the_handler == this)
		the_handler = nullptr;
}

eHandler* Handler()
{
	return the_handler;
}

// Defined here, beside Handler(), so that every program asking for the
// handler links it.
static eDazuzoHandler dazuzo_handler;

eDazuzoHandler* DazuzoHandler()
{
	return &dazuzo_handler;
}

eDazuzo* Machine()
{
	return dazuzo_handler.Machine();
}

}//namespace xPlatform
