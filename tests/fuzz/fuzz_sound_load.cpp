// Feeds any bytes to the sound loader as a WAV file, with a real OpenAL context
// (a loopback device, which needs no sound card) so that accepted samples are
// copied into a buffer. Checks that an accepted file's samples lie inside the
// bytes and that OpenAL takes every file the header check accepts. Bytes that
// start an Ogg stream go first through the browser build's Vorbis decoder,
// whose WAV is then loaded the same way.
#include "engine/audio/AudioLibraries.h"
#include "engine/audio/Sound.h"
#include "engine/platform/stb/StbDecoders.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

ALCdevice *g_device = nullptr;
ALCcontext *g_context = nullptr;

// Closes the device at exit, so OpenAL has nothing to complain about.
void CloseLoopbackContext()
{
    alcMakeContextCurrent(nullptr);
    if (g_context != nullptr) {
        alcDestroyContext(g_context);
    }
    if (g_device != nullptr) {
        alcCloseDevice(g_device);
    }
}

bool OpenLoopbackContext()
{
    // The engine calls OpenAL once it has opened the library itself (the same
    // one this program links), as the sound device's opening does in the game.
    if (Tolva::OpenAl() == nullptr) {
        return false;
    }
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    if (open == nullptr) {
        return false;
    }
    g_device = open(nullptr);
    if (g_device == nullptr) {
        return false;
    }
    std::atexit(CloseLoopbackContext);
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT, ALC_FREQUENCY, 44100, 0};
    g_context = alcCreateContext(g_device, attributes);
    return g_context != nullptr && alcMakeContextCurrent(g_context) == ALC_TRUE;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = OpenLoopbackContext();
    if (!ready) {
        std::abort();
    }

    std::vector<unsigned char> decoded;
    if (size >= 4 && std::memcmp(data, "OggS", 4) == 0) {
        if (!Tolva::DecodeVorbisToWav(data, size, decoded)) {
            return 0;
        }
        data = decoded.data();
        size = decoded.size();
    }

    Tolva::WavLayout layout;
    const bool accepted = Tolva::ReadWavLayout(data, size, layout);
    if (accepted && (layout.offset > size || layout.size > size - layout.offset)) {
        std::abort(); // the samples would be read past the end
    }

    Tolva::Sound sound(1);
    const bool loaded = sound.Load(data, size);
    if (loaded != accepted || (loaded && sound.Buffer() == 0)) {
        std::abort();
    }
    return 0;
}
