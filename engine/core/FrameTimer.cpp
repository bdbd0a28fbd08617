/*
 * Turns differences between readings of the monotonic clock into the length of a frame; the
 * reading that ends one measurement also starts the next.
 */
#include "engine/core/FrameTimer.h"

#include "engine/core/Util.h"

namespace Tolva {

namespace {
// The counter is the monotonic clock in nanoseconds.
constexpr double kCountsPerSecond = 1e9;
} // namespace

FrameTimer::FrameTimer() : m_millisecondsPerCount((1.0 / kCountsPerSecond) * 1000.0)
{
    Reset();
}

int64_t FrameTimer::Counter()
{
    return MonotonicNanoseconds();
}

void FrameTimer::Reset()
{
    m_elapsedSeconds = 1.0 / 60.0;
    m_lastCount = Counter();
}

void FrameTimer::Tick()
{
    m_currentCount = Counter();
    // Subtracting the integer counts first keeps their full precision: 16,000,000 counts become 16
    // ms, then 0.016 s.
    m_elapsedMilliseconds = static_cast<double>(m_currentCount - m_lastCount) * m_millisecondsPerCount;
    m_elapsedSeconds = m_elapsedMilliseconds * 0.001;
    m_lastCount = m_currentCount;
}

} // namespace Tolva
