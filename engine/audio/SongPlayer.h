// What plays one song on the platform (engine/platform/): GStreamer on the
// desktop, an <audio> element of the page in the browser.
#pragma once

#include <memory>

namespace Tolva {

class SongPlayer {
public:
    virtual ~SongPlayer() = default;

    // The linear gain the song plays at, 0..1.
    virtual void SetGain(double gain) = 0;
    virtual double Gain() const = 0;
    // Starts or resumes playing.
    virtual void Play() = 0;
    // Once a frame, without waiting: takes the player's pending messages.
    // Answers how often the song came to its end and was started again.
    virtual unsigned Poll() = 0;
};

// A stopped player for the file at `path`, which starts again at its end when
// `loop` is set. Null when there is no way to play songs or the file cannot
// be played.
std::unique_ptr<SongPlayer> OpenSongPlayer(const char *path, bool loop);

} // namespace Tolva
