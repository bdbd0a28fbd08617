/*
 * Follows the start from splash to menu as a small state machine, fed once per frame and reporting
 * on stderr. Its flags only ever go from false to true: splash shown, splash over, menu shown.
 * Once the menu's line is printed, later frames return at once.
 */
#include "host/StartupTimes.h"

#include "engine/app/GameManager.h"
#include "engine/app/GameState.h"
#include "game/ScreenIds.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace SnapmawHost {

namespace {

long long ProcessorMicroseconds()
{
    timespec used{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return static_cast<long long>(used.tv_sec) * 1000000 + used.tv_nsec / 1000;
}

long long WallMicroseconds()
{
    // The real-time clock can be compared with times taken outside the process, which a monotonic
    // clock does not promise.
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

} // namespace

StartupTimes::StartupTimes()
{
    const char *value = std::getenv("SNAPMAW_STARTUP_TIMES");
    m_enabled = value != nullptr && value[0] != 0;
}

void StartupTimes::Mark(const char *what) const
{
    if (m_enabled) {
        std::fprintf(stderr, "snapmaw: start-up: %s at %lld, processor %lld us\n", what, WallMicroseconds(),
                     ProcessorMicroseconds());
        std::fflush(stderr);
    }
}

void StartupTimes::AfterFrame(Tolva::GameManager *manager, bool drawn)
{
    // Undrawn frames leave m_lastFrame alone, so the next drawn frame's gap spans them too.
    if (!m_enabled || m_menuShown || !drawn) {
        return;
    }
    const Tolva::GameState *current = manager->CurrentState();
    if (current == nullptr) {
        return;
    }
    const long long now = WallMicroseconds();
    const long long gap = m_lastFrame != 0 ? now - m_lastFrame : 0;
    m_lastFrame = now;
    if (current->Id() == Snapmaw::StateId_Splash) {
        if (!m_splashShown) {
            m_splashShown = true;
            Mark("first splash frame");
            return;
        }
        if (!m_splashOver) {
            m_longestSplashFrame = gap > m_longestSplashFrame ? gap : m_longestSplashFrame;
            // A pending next state marks the splash's request; this frame's gap still counts as
            // the splash's, later ones as the switch's.
            if (manager->NextState() != nullptr) {
                m_splashOver = true;
                m_splashOverAt = now;
            }
        } else {
            ++m_switchFrames;
            m_longestSwitchFrame = gap > m_longestSwitchFrame ? gap : m_longestSwitchFrame;
        }
        return;
    }
    // A menu reached without that request seen prints nothing. With the request at 1000000, splash
    // frames at 1016000 and 1032000 and the menu at 1100000, the line gives 100000 us, 2 frames
    // between and a longest frame of 68000 us.
    if (current->Id() == Snapmaw::StateId_MainMenu && m_splashOver) {
        m_menuShown = true;
        m_longestSwitchFrame = gap > m_longestSwitchFrame ? gap : m_longestSwitchFrame;
        std::fprintf(stderr,
                     "snapmaw: start-up: first menu frame at %lld, %lld us after the splash asked for it "
                     "(splash frames between: %d, longest frame: %lld us; longest splash frame before: %lld us)\n",
                     now, now - m_splashOverAt, m_switchFrames, m_longestSwitchFrame, m_longestSplashFrame);
        std::fflush(stderr);
    }
}

} // namespace SnapmawHost
