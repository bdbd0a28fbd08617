// Keeps the audio libraries' complaints (no sound card, no sound server) off
// the terminal; the game says in one line of its own that it plays without
// sound effects.
#pragma once

namespace SnapmawHost {

// Silences ALSA's and JACK's error printing for the rest of the run; a
// library that is not installed is left alone. Call before audio opens.
void QuietAudioLibraries();

} // namespace SnapmawHost
