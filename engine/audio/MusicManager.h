// Music: songs loaded by id, played, looped, and dropped at screen switches.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Hash.h"
#include "engine/core/RefCounting.h"

namespace Tolva {

class Song : public RefCounting {
public:
    explicit Song(NameHash id) : m_id(id) {}
    ~Song() override { Close(); }

    NameHash Id() const { return m_id; }
    bool Open();
    void Close();
    // The per-frame end-of-song handling.
    void ProcessEvents();

private:
    NameHash m_id;
};

class MusicManager {
public:
    MusicManager() = default;
    MusicManager(const MusicManager &) = delete;
    MusicManager &operator=(const MusicManager &) = delete;

    bool Init() { return true; }
    // The song with this id, opened and listed on first request; answers the id.
    NameHash Load(NameHash id);
    Song *Find(NameHash id) const;
    // Once a frame: lets every song handle its events.
    void Update();
    // Closes and drops every song.
    void StopAll();

private:
    Array<Song *, DeletePolicy_Release> m_songs;
};

} // namespace Tolva
