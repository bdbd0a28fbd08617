// Start-up figures for the game's makers: with SNAPMAW_STARTUP_TIMES set in
// the environment, the program writes on stderr when its steps are done and
// when the first frames of the splash and of the main menu were swapped, as
// wall-clock microseconds, so that scripts/startup-figures.sh can set them
// against the moment the program was started. Silent otherwise.
#pragma once

namespace Tolva {
class GameManager;
}

namespace SnapmawHost {

class StartupTimes {
public:
    StartupTimes();

    bool Enabled() const { return m_enabled; }
    // "snapmaw: start-up: <what> at <us>".
    void Mark(const char *what) const;
    // After each frame: notes the splash's first frame, the longest pause
    // between the splash's frames, when the splash asked for the menu and the
    // menu's first frame.
    void AfterFrame(Tolva::GameManager *manager, bool drawn);

private:
    bool m_enabled = false;
    bool m_splashShown = false;
    bool m_splashOver = false;
    bool m_menuShown = false;
    long long m_lastFrame = 0;
    long long m_longestSplashFrame = 0;
    long long m_splashOverAt = 0;
    long long m_longestSwitchFrame = 0;
    int m_switchFrames = 0;
};

} // namespace SnapmawHost
