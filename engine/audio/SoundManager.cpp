#include "engine/audio/SoundManager.h"

namespace Tolva {

SoundManager::~SoundManager()
{
    Shutdown();
}

bool SoundManager::Init()
{
    // No audio device is opened by this build: every call stays harmless.
    return false;
}

void SoundManager::StopAll()
{
}

void SoundManager::Shutdown()
{
    StopAll();
}

} // namespace Tolva
