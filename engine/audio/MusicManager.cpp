/*
 * Keeps a list of open songs, searched by id from the front. Loading adds a song to it; playing,
 * volume changes and per-frame polling reach only the songs listed, until StopAll empties it.
 */
#include "engine/audio/MusicManager.h"

namespace Tolva {

NameHash MusicManager::Load(NameHash id)
{
    if (Find(id) != nullptr) {
        return id;
    }
    Song *song = new Song(id);
    if (!song->Open() || m_songs.Add(song) == 0) {
        song->Release();
    }
    return id;
}

Song *MusicManager::Find(NameHash id) const
{
    for (unsigned i = 0; i < m_songs.Count(); ++i) {
        if (m_songs[i]->Id() == id) {
            return m_songs[i];
        }
    }
    return nullptr;
}

void MusicManager::Play(NameHash id)
{
    Song *song = Find(id);
    if (song == nullptr) {
        return;
    }
    song->SetVolume(song->Volume() * m_musicVolume);
    song->Run();
}

void MusicManager::SetMusicVolume(float v)
{
    m_musicVolume = v;
    for (unsigned i = 0; i < m_songs.Count(); ++i) {
        m_songs[i]->SetVolume(m_songs[i]->Volume() * v);
    }
}

void MusicManager::Update()
{
    for (unsigned i = 0; i < m_songs.Count(); ++i) {
        m_songs[i]->ProcessEvents();
    }
}

void MusicManager::StopAll()
{
    // Closed explicitly, since Clear only gives up the list's own reference: a song still held
    // elsewhere would otherwise keep its player.
    for (unsigned i = 0; i < m_songs.Count(); ++i) {
        m_songs[i]->Close();
    }
    m_songs.Clear();
}

} // namespace Tolva
