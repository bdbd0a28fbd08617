// One sound effect: a PCM WAV file held in an OpenAL buffer.
#pragma once

#include "engine/core/Hash.h"
#include "engine/core/RefCounting.h"
#include "engine/data/FileData.h"
#include "engine/data/Resources.h"

#include <cstddef>
#include <cstdint>

namespace Tolva {

// Where the samples of an accepted WAV file lie and how OpenAL is to read them.
struct WavLayout {
    int format = 0;            // AL_FORMAT_MONO8 .. AL_FORMAT_STEREO16
    uint32_t frequency = 0;    // samples per second
    size_t offset = 0;         // first sample byte
    size_t size = 0;           // sample bytes: whole frames, all inside the file
};

// Checks the header of a WAV file held in `size` bytes. Accepts only:
// "RIFF" whose size field is the file size - 8, "WAVE", a "fmt " chunk of at
// least 16 bytes (an even number) for PCM with 1 or 2 channels at 1000..384000 Hz, directly
// followed by the "data" chunk. 8 bits per sample reads as 8-bit, any other
// value as 16-bit. A data chunk that claims more bytes than the file holds is
// cut to what is there, and the samples are cut to whole frames.
// Reads nothing outside the bytes, whatever they hold.
bool ReadWavLayout(const unsigned char *bytes, size_t size, WavLayout &layout);

class Sound : public RefCounting {
public:
    explicit Sound(NameHash id) : m_id(id) {}
    ~Sound() override { FreeBuffer(); }

    // Sounds take no parameters.
    void SetParams(const ResourceParam (&)[kResourceParams]) {}
    // Reads the WAV file into a new buffer of the current OpenAL context. On
    // any failure (a header that breaks the rules above, no current context, a
    // buffer OpenAL refuses) answers false and creates nothing; a buffer the
    // sound already had stays.
    bool Load(const FileData &file) { return Load(file.Data(), file.Size()); }
    bool Load(const unsigned char *bytes, size_t size);
    // Deletes the buffer, if any; the buffer name becomes 0.
    void FreeBuffer();
    // The registry's call when the audio device goes away: the same as FreeBuffer.
    void Invalidate() { FreeBuffer(); }

    NameHash Id() const { return m_id; }
    // The OpenAL buffer name; 0 for none.
    unsigned Buffer() const { return m_buffer; }

    // Called when the device that holds every buffer is closed: the buffers
    // went with it, so sounds that still hold their names must not delete
    // them later (the names may by then belong to another device's buffers).
    static void ForgetAllBuffers();

private:
    NameHash m_id;
    unsigned m_buffer = 0;
    unsigned m_generation = 0; // the device generation the buffer was made in
};

} // namespace Tolva
