#include "engine/audio/SoundManager.h"
#include "engine/audio/AudioLibraries.h"
#include "engine/core/Report.h"

#include "engine/data/Resources.h"
#include "engine/data/Settings.h"

#include <cstdlib>
#include <new>

namespace Tolva {

SoundLine::SoundLine()
{
    if (CurrentAlContext() == nullptr) {
        return;
    }
    const OpenAlFunctions &al = Al();
    al.alGetError();
    ALuint source = 0;
    al.alGenSources(1, &source);
    if (al.alGetError() != AL_NO_ERROR) {
        return;
    }
    m_source = source;
    al.alSourcef(m_source, AL_PITCH, 1.0f);
    al.alSourcef(m_source, AL_GAIN, 1.0f);
}

SoundLine::~SoundLine()
{
    if (m_source == 0) {
        return;
    }
    Stop();
    const ALuint source = m_source;
    Al().alDeleteSources(1, &source);
    m_source = 0;
}

bool SoundLine::IsPlaying() const
{
    if (m_source == 0) {
        return false;
    }
    ALint state = AL_STOPPED;
    Al().alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

void SoundLine::Play(const Sound &sound)
{
    if (m_source == 0 || sound.Buffer() == 0) {
        return;
    }
    // A buffer can only be attached to a source that is not playing.
    const OpenAlFunctions &al = Al();
    al.alSourceStop(m_source);
    al.alSourcei(m_source, AL_BUFFER, static_cast<ALint>(sound.Buffer()));
    al.alSourcePlay(m_source);
    m_playingId = sound.Id();
}

void SoundLine::Stop()
{
    m_playingId = 0;
    if (m_source == 0) {
        return;
    }
    const OpenAlFunctions &al = Al();
    al.alSourceStop(m_source);
    // A buffer still attached to a source, even a stopped one, cannot be deleted.
    al.alSourcei(m_source, AL_BUFFER, 0);
}

SoundManager::~SoundManager()
{
    Shutdown();
}

bool SoundManager::Init()
{
    if (m_device != nullptr) {
        return m_lines != nullptr;
    }
    // A machine without a sound card runs the game muted; the audio library
    // need not complain about it on the terminal (unless asked to log).
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    // A missing library has been reported where it was looked for.
    const OpenAlFunctions *al = OpenAl();
    if (al == nullptr) {
        return false;
    }
    if (!InitWithDevice(al->alcOpenDevice(nullptr), nullptr)) {
        Report("sound", "no audio device could be opened; the game plays without sound effects");
        return false;
    }
    return true;
}

bool SoundManager::InitWithDevice(ALCdevice *device, const ALCint *attributes)
{
    // A device made elsewhere came from the library OpenAl opens.
    const OpenAlFunctions *al = device != nullptr ? OpenAl() : nullptr;
    if (al == nullptr) {
        return false;
    }
    if (m_device != nullptr) {
        al->alcCloseDevice(device);
        return m_lines != nullptr;
    }
    m_device = device;
    m_context = al->alcCreateContext(m_device, attributes);
    if (m_context == nullptr || al->alcMakeContextCurrent(m_context) == ALC_FALSE) {
        Shutdown();
        return false;
    }
    m_lines = new (std::nothrow) SoundLine[kLines];
    bool complete = m_lines != nullptr;
    for (unsigned i = 0; complete && i < kLines; ++i) {
        complete = m_lines[i].Source() != 0;
    }
    if (!complete) {
        Shutdown();
        return false;
    }
    m_nextLine = 0;
    return true;
}

NameHash SoundManager::Load(const char *name)
{
    return Load(HashName(name));
}

NameHash SoundManager::Load(NameHash id)
{
    // Without a device no sound can be made; its file is not at fault.
    if (Find(id) != nullptr || m_lines == nullptr) {
        return id;
    }
    Sound *sound = Resources::Instance()->Get<Sound>(id);
    if (sound != nullptr) {
        sound->AddRef();
        if (m_sounds.Add(sound) == 0) {
            sound->Release();
        }
    }
    return id;
}

Sound *SoundManager::Find(NameHash id) const
{
    for (unsigned i = 0; i < m_sounds.Count(); ++i) {
        if (m_sounds[i]->Id() == id) {
            return m_sounds[i];
        }
    }
    return nullptr;
}

// Lines are tried from the next line on, moving it on by one for each
// candidate. The first line that is not playing is taken; when 31 in a row
// are busy, the 32nd (the one started most recently) is taken anyway and its
// sound cut off. A new sound never waits and never fails for want of a line.
void SoundManager::Play(NameHash id)
{
    const Sound *sound = Find(id);
    if (sound == nullptr || m_lines == nullptr) {
        return;
    }
    for (unsigned tried = 1; tried <= kLines; ++tried) {
        SoundLine &candidate = m_lines[m_nextLine];
        m_nextLine = (m_nextLine + 1) % kLines;
        if (tried == kLines || !candidate.IsPlaying()) {
            candidate.Play(*sound);
            return;
        }
    }
}

void SoundManager::Stop(NameHash id)
{
    if (m_lines == nullptr) {
        return;
    }
    for (unsigned i = 0; i < kLines; ++i) {
        if (m_lines[i].PlayingId() == id) {
            m_lines[i].Stop();
        }
    }
}

void SoundManager::StopAll()
{
    // Lines first: a buffer still playing cannot be freed.
    if (m_lines != nullptr) {
        for (unsigned i = 0; i < kLines; ++i) {
            m_lines[i].Stop();
        }
    }
    for (unsigned i = 0; i < m_sounds.Count(); ++i) {
        m_sounds[i]->FreeBuffer();
    }
    m_sounds.Clear();
}

void SoundManager::Shutdown()
{
    // The lines' sources live in this manager's context.
    if (m_context != nullptr && Al().alcGetCurrentContext() != m_context) {
        Al().alcMakeContextCurrent(m_context);
    }
    StopAll();
    delete[] m_lines;
    m_lines = nullptr;
    m_nextLine = 0;
    if (m_device == nullptr) {
        return;
    }
    const OpenAlFunctions &al = Al();
    if (m_context != nullptr) {
        if (al.alcGetCurrentContext() == m_context) {
            al.alcMakeContextCurrent(nullptr);
        }
        al.alcDestroyContext(m_context);
        m_context = nullptr;
    }
    al.alcCloseDevice(m_device);
    m_device = nullptr;
    Sound::ForgetAllBuffers();
}

const SoundLine *SoundManager::Line(unsigned index) const
{
    return (m_lines != nullptr && index < kLines) ? &m_lines[index] : nullptr;
}

void SetMasterVolume(float v)
{
    if (CurrentAlContext() == nullptr) {
        return;
    }
    if (!(v > 0.0f)) {
        v = 0.0f;
    } else if (v > 1.0f) {
        v = 1.0f;
    }
    Al().alListenerf(AL_GAIN, Settings::Instance()->SoundFactor() * v);
}

} // namespace Tolva
