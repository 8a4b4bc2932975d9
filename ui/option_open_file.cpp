/*
 * Holds the one open-file option, which lives for the whole run.
 */
#include "ui/option_open_file.h"

namespace xUi
{

static eOptionOpenFile open_file;

eOptionOpenFile& OpenFileOption()
{
	return open_file;
}

}//namespace xUi
