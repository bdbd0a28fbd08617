// Measures the time between two ticks of the frame loop on the monotonic clock.
#pragma once

#include <cstdint>

namespace Tolva {

class FrameTimer {
public:
    FrameTimer();

    // The next tick measures from now; until then the elapsed time reads 1/60 s.
    void Reset();
    void Tick();
    double ElapsedSeconds() const { return m_elapsedSeconds; }
    double ElapsedMilliseconds() const { return m_elapsedMilliseconds; }

private:
    static int64_t Counter();

    double m_elapsedSeconds = 1.0 / 60.0;
    double m_elapsedMilliseconds = 0.0;
    double m_millisecondsPerCount = 0.0;
    int64_t m_lastCount = 0;
    int64_t m_currentCount = 0;
};

} // namespace Tolva
