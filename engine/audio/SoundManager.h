// Sound effects: the device, the lines that play at once, and the sounds the
// current screen has loaded.
#pragma once

namespace Tolva {

class SoundManager {
public:
    SoundManager() = default;
    ~SoundManager();
    SoundManager(const SoundManager &) = delete;
    SoundManager &operator=(const SoundManager &) = delete;

    // Opens the audio device; answers false when there is none (the game then runs muted).
    bool Init();
    // Stops every line and drops every loaded sound.
    void StopAll();
    void Shutdown();
};

} // namespace Tolva
