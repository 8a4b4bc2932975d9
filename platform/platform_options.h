// Accessors over the global options, for the host shell, the handler, the
// file types and the user interface.
#pragma once

namespace xPlatform
{

// The eKeyFlag joystick-mode bit for the "joystick" option.
int JoystickKeyFlag();
// The drive (0-3, A-D) that receives an opened disk image.
int SelectedDrive();
// The sound sources the "sound" option makes heard: bit i for eAudioSource i.
unsigned HeardSources();
// The "volume" option as a fraction of 256 (0 mute, 256 full).
int VolumeFraction();
// A tape or disk opened is started at once (see eAutoLoad).
bool AutoLoadSelected();
bool QuitRequested();
void RequestQuit(bool on);
// The path of the last file opened or saved ("/" at start-up).
const char* LastFile();
void SetLastFile(const char* path);
// The last file's directory, up to and including its last '/' or '\\'; the
// whole text when it has no separator. The buffer is overwritten by the next
// call.
const char* LastFileDir();

}//namespace xPlatform
