// Where the player's saved states and screenshots go: a "states" folder in
// the directory of the last file opened, or in the profile directory while
// none was. One place decides it, so states and screenshots sit together.
#pragma once

#include <cstddef>

namespace xPlatform
{

// The folder's path, ending with '/', made when missing. False (nothing
// usable in path) when it cannot be made or does not fit size bytes.
bool StatesFolder(char* path, size_t size);

// The game's name for files in that folder: the last file's name without
// its directory and extension; "vantor" while no file was opened.
void GameName(char* name, size_t size);

// Writes the picture without the menus as "<game>-<n>.png" in the states
// folder, n the first number not taken (1-999), and says so on screen.
// False, said on screen too, when it could not be written.
bool SaveScreenshot();

}//namespace xPlatform
