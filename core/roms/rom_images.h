// Where the four ROM pages come from.
#pragma once

#include "core/device.h"

// Fills the 16384 bytes of ROM page 0-3 (128K editor, 48K BASIC, service
// ROM, TR-DOS): the user's image from the "roms" folder when one of the right
// size is there, otherwise the built-in one.
void LoadRomImage(int page, byte* dst);
