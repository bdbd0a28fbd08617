/*
 * Gathers frame times in windows of 30 and lets each full window's median adjust the density that
 * Ratio hands out. Until Ratio has been given a screen, FrameTook ignores frames.
 */
#include "host/web/PixelDensity.h"

#include <algorithm>
#include <cmath>

namespace SnapmawHost {

double AdaptPixelRatio(double ratio, double least, double most, double frameMilliseconds)
{
    // With a cap below least, the cap wins.
    least = std::min(least, most);
    if (frameMilliseconds > PixelDensity::kSlowFrame) {
        // A density of 2 at 132 ms becomes 2 * sqrt(33 / 132) = 1.
        ratio *= std::sqrt(PixelDensity::kTargetFrame / frameMilliseconds);
    } else if (frameMilliseconds < PixelDensity::kFastFrame) {
        ratio *= PixelDensity::kStepUp;
    }
    return std::max(least, std::min(most, ratio));
}

double PixelDensity::Ratio(double deviceRatio)
{
    // Written negated so that NaN also becomes 1; NaN never equals m_device and would restart the
    // window on every call.
    if (!(deviceRatio > 0.0)) {
        deviceRatio = 1.0;
    }
    if (deviceRatio != m_device) {
        m_device = deviceRatio;
        m_ratio = std::min(deviceRatio, m_cap);
        m_count = 0;
        m_fastWindows = 0;
    }
    return m_ratio;
}

void PixelDensity::FrameTook(double milliseconds)
{
    if (m_device <= 0.0 || !(milliseconds >= 0.0)) {
        return;
    }
    m_frames[m_count++] = milliseconds;
    if (m_count < kWindow) {
        return;
    }
    m_count = 0;
    std::nth_element(m_frames, m_frames + kWindow / 2, m_frames + kWindow);
    const double middle = m_frames[kWindow / 2];
    // Going up waits for several short windows in a row.
    m_fastWindows = middle < kFastFrame ? m_fastWindows + 1 : 0;
    // Three fast windows only count; the fourth, after 120 frames, steps up.
    if (middle < kFastFrame && m_fastWindows < kFastWindows) {
        return;
    }
    m_fastWindows = 0;
    m_ratio = AdaptPixelRatio(m_ratio, std::min(1.0, m_device), std::min(m_device, m_cap), middle);
}

} // namespace SnapmawHost
