// The console's A, B, X and Y buttons mapped, game by game, to a Spectrum
// key or a joystick direction. Outside dialogs a mapped button sends its
// target; in dialogs the buttons keep their own work (choose, ENTER, key 1,
// latch). The mappings are kept in the settings ("button maps") under the
// game's name, the last file's name without its extension; a game without
// one has the buttons' own keys. Options "button A" ... "button Y" (not in
// the menu) show and step the current game's targets for the remap dialog.
#pragma once

namespace xPlatform
{

enum { MAPPED_BUTTON_COUNT = 4 }; // A, B, X, Y in this order

// The key a button sends outside dialogs for the current game: its target
// when it is A, B, X or Y, else ButtonKey's.
char MappedButtonKey(int button);
// Sets the current game's target for A, B, X or Y (0 back to the default);
// false for another button or a key that is not a target.
bool MapButton(int button, char key);

// The options that show and step the targets, A, B, X, Y.
const char* MappedButtonOption(int index);

}//namespace xPlatform
