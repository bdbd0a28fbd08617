// A song as the game sees it, over the platform's player (SongPlayer.h).
#include "engine/audio/Song.h"
#include "engine/audio/SongPlayer.h"

#include "engine/data/Settings.h"

namespace Tolva {

Song::~Song()
{
    Close();
}

bool Song::Open()
{
    return OpenPath(Resources::Instance()->PathOf(m_id).CStr());
}

bool Song::OpenPath(const char *path)
{
    // The old player goes first, even when the path then proves empty, so a failed open leaves the
    // song without one.
    Close();
    if (path == nullptr || path[0] == 0) {
        return false;
    }
    m_player = OpenSongPlayer(path, m_loop).release();
    return m_player != nullptr;
}

void Song::Close()
{
    delete m_player;
    // Null lets Close run again, as the destructor does, without a second delete.
    m_player = nullptr;
}

// The gain goes straight to the player and nothing is stored in the song: without a player the
// call has no effect, and repeated calls do not compound.
void Song::SetVolume(float v)
{
    if (m_player == nullptr) {
        return;
    }
    const long millibel = static_cast<long>(VolumeToMillibel(Settings::Instance()->MusicFactor() * v));
    m_player->SetGain(MillibelToGain(millibel));
}

void Song::Run()
{
    if (m_player != nullptr) {
        m_player->Play();
    }
}

void Song::ProcessEvents()
{
    if (m_player != nullptr) {
        m_restarts += m_player->Poll();
    }
}

double Song::OutputGain() const
{
    return m_player != nullptr ? m_player->Gain() : 0.0;
}

} // namespace Tolva
