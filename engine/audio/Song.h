// One piece of music: the platform's player (SongPlayer.h) for a file listed
// in the resource registry, with its own volume, looping at its end.
#pragma once

#include "engine/core/Hash.h"
#include "engine/core/RefCounting.h"
#include "engine/data/FileData.h"
#include "engine/data/Resources.h"

namespace Tolva {

class SongPlayer;

// A volume factor as hundredths of a decibel: 0 or less gives -10000 (silent),
// 1 or more gives 0, anything between ceil(5000 * log10(v)), never below -10000.
float VolumeToMillibel(float v);
// The linear gain of a level in hundredths of a decibel: 10^(mB / 2000), and 0
// at -10000 or below.
double MillibelToGain(long millibel);

// Songs play on the system's automatic audio output. Tests call this before
// opening songs to play them on another GStreamer sink element instead (for
// example "fakesink"), which then runs against the clock as a device would;
// an empty name or null goes back to the automatic output. (In the browser
// songs always play on the page.)
void UseSongAudioSink(const char *factoryName);

class Song : public RefCounting {
public:
    explicit Song(NameHash id) : m_id(id) {}
    ~Song() override;

    // Songs take no parameters.
    void SetParams(const ResourceParam (&)[kResourceParams]) {}
    // The registry's loader: opens the player for the entry's path (the bytes
    // are not needed, the player reads the file itself).
    bool Load(const FileData &) { return Open(); }
    // The registry's call to drop device-side data: closes the player.
    void Invalidate() { Close(); }

    // Builds a stopped player for the file that the resource registry lists
    // under the song's id, and waits (a few seconds at most) until the file
    // has been recognised where the platform can tell. Answers false, closed again, when there is no such
    // entry, no media framework, or the file cannot be played.
    bool Open();
    // The same for the file at `path` (no registry needed).
    bool OpenPath(const char *path);
    // Stops the player and lets it go.
    void Close();
    bool IsOpen() const { return m_player != nullptr; }
    // Sets the player's volume to trunc(VolumeToMillibel(music factor * v)),
    // where the music factor is 0 while the "music" switch is off.
    void SetVolume(float v);
    // Starts or resumes playing.
    void Run();
    // Once a frame, without waiting: takes the player's pending messages;
    // at the song's end it starts again from the beginning. Errors are
    // taken and ignored.
    void ProcessEvents();

    NameHash Id() const { return m_id; }
    // The song's own volume factor.
    float Volume() const { return m_volume; }
    // Read access for checks: the gain the player applies (0 when closed) and
    // how often the song has been started again at its end.
    double OutputGain() const;
    unsigned Restarts() const { return m_restarts; }

private:
    NameHash m_id;
    float m_volume = 1.0f;
    bool m_loop = true;
    SongPlayer *m_player = nullptr;
    unsigned m_restarts = 0;
};

} // namespace Tolva
