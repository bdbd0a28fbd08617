// How many device pixels the browser's canvas gets per CSS pixel. As many as
// the screen shows, up to a cap (a denser screen shades more pixels for no
// difference a player can see); fewer while frames run long, since the
// pixels shaded are often what a frame waits for; never fewer than one per
// CSS pixel (or the screen's own, where that is less), so that the picture
// stays as sharp as a plain screen shows it. Plain logic, no browser.
#pragma once

namespace SnapmawHost {

// The density after a window of frames whose middle frame time was
// `frameMilliseconds`. Long frames bring it down at once to where their
// shading would take kTargetFrame (the pixels shaded go with the square of
// the density); short ones raise it by one step; else it stays. Always
// within [least, most].
double AdaptPixelRatio(double ratio, double least, double most, double frameMilliseconds);

class PixelDensity {
public:
    // Frames slower than this (under 20 a second) bring the density down...
    static constexpr double kSlowFrame = 50.0;
    // ...to where they would take this long.
    static constexpr double kTargetFrame = 33.0;
    // Frames faster than this (over 40 a second) let it go back up, a step
    // at a time: far enough below kTargetFrame that a step up does not
    // bring the frames back over kSlowFrame.
    static constexpr double kFastFrame = 25.0;
    static constexpr double kStepUp = 1.15;
    // Frames looked at before each decision. A new density means a new
    // canvas, which costs the browser a long frame of its own: it changes
    // seldom, and goes up only after several short windows in a row.
    static constexpr int kWindow = 30;
    static constexpr int kFastWindows = 4;

    explicit PixelDensity(double cap) : m_cap(cap) {}

    // The density to draw at on a screen of `deviceRatio` device pixels per
    // CSS pixel. A new device ratio (zoom, another screen) starts again at
    // the most it allows.
    double Ratio(double deviceRatio);
    // A frame drawn `milliseconds` after the frame before it, both drawn
    // while the game draws every frame. Frames after pauses (a held-still or
    // slowly moving screen, a hidden page) are not told.
    void FrameTook(double milliseconds);

private:
    double m_cap;
    double m_device = 0.0;
    double m_ratio = 0.0;
    double m_frames[kWindow] = {};
    int m_count = 0;
    int m_fastWindows = 0;
};

} // namespace SnapmawHost
