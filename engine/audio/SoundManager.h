// Sound effects: the device, the lines that play at once, and the sounds the
// current screen has loaded.
#pragma once

#include "engine/audio/Sound.h"
#include "engine/core/Array.h"
#include "engine/core/Hash.h"

#include <AL/alc.h>

namespace Tolva {

// One playback line: an OpenAL source and the id of the sound last started on it.
class SoundLine {
public:
    // Generates the source (pitch and gain 1) in the current context; the
    // source stays 0 when that fails.
    SoundLine();
    // Stops and deletes the source.
    ~SoundLine();
    SoundLine(const SoundLine &) = delete;
    SoundLine &operator=(const SoundLine &) = delete;

    bool IsPlaying() const;
    // Cuts off whatever the line plays and starts the sound from its beginning.
    void Play(const Sound &sound);
    // Stops the source and detaches its buffer, so the buffer can be deleted.
    void Stop();

    unsigned Source() const { return m_source; }
    NameHash PlayingId() const { return m_playingId; }

private:
    unsigned m_source = 0;
    NameHash m_playingId = 0;
};

class SoundManager {
public:
    static constexpr unsigned kLines = 32;

    SoundManager() = default;
    // Shuts down, then drops the list.
    ~SoundManager();
    SoundManager(const SoundManager &) = delete;
    SoundManager &operator=(const SoundManager &) = delete;

    // Opens OpenAL (on first use) and its default audio device, makes a
    // context current on it and makes the lines. Answers false when any of
    // that fails; the manager then has no device and every call stays
    // harmless (the game runs muted).
    bool Init();
    // Whether an audio device is open (a machine without one runs muted).
    bool IsOpen() const { return m_lines != nullptr; }
    // The same on a device the caller has opened (for example a loopback
    // device that renders into memory), with these context attributes (null
    // for none). The manager owns the device from here on, also on failure
    // (unless OpenAL cannot be opened here, which a device made through it
    // rules out outside tests).
    bool InitWithDevice(ALCdevice *device, const ALCint *attributes);

    // Makes the sound known under its name's hash: lists it once, read through
    // the resource registry. Answers the id; an id that could not be loaded
    // stays unlisted, so Play and Stop do nothing for it.
    NameHash Load(const char *name);
    NameHash Load(NameHash id);
    // The listed sound with this id, or null.
    Sound *Find(NameHash id) const;
    // Starts the listed sound on a line (see Play's comment in the source);
    // a sound not listed is not played.
    void Play(NameHash id);
    // Stops every line that last started this id.
    void Stop(NameHash id);
    // Stops every line, frees every listed sound's buffer and drops the list.
    void StopAll();
    // StopAll, then deletes the lines, the context and the device.
    void Shutdown();

    // Read access for checks: the line (null before Init or past the last)
    // and where the search for a free line starts next.
    const SoundLine *Line(unsigned index) const;
    unsigned NextLine() const { return m_nextLine; }

private:
    SoundLine *m_lines = nullptr;
    unsigned m_nextLine = 0;
    Array<Sound *, DeletePolicy_Release> m_sounds;
    ALCcontext *m_context = nullptr;
    ALCdevice *m_device = nullptr;
};

// Sets the listener gain of the current context to the settings' sound factor
// (0 while the "sound" switch is off) times v limited to 0..1.
void SetMasterVolume(float v);

} // namespace Tolva
