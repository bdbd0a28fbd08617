// Music: songs loaded by id, played, looped, and dropped at screen switches.
#pragma once

#include "engine/audio/Song.h"
#include "engine/core/Array.h"
#include "engine/core/Hash.h"

namespace Tolva {

class MusicManager {
public:
    MusicManager() = default;
    MusicManager(const MusicManager &) = delete;
    MusicManager &operator=(const MusicManager &) = delete;

    bool Init() { return true; }
    // The listed song with this id, or else a new one, opened and listed.
    // Answers the id; a song that cannot be opened is not kept, so Play does
    // nothing for it.
    NameHash Load(NameHash id);
    Song *Find(NameHash id) const;
    // Sets the listed song's volume (its own times the music volume) and starts
    // it. A song not loaded is not played.
    void Play(NameHash id);
    // Sets the music volume and applies it to every listed song.
    void SetMusicVolume(float v);
    float MusicVolume() const { return m_musicVolume; }
    // Once a frame: lets every song handle its end and its errors.
    void Update();
    // Closes and drops every song.
    void StopAll();

private:
    Array<Song *, DeletePolicy_Release> m_songs;
    float m_musicVolume = 1.0f;
};

} // namespace Tolva
