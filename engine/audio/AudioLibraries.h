// OpenAL as the engine calls it: through a table of its functions that the
// platform fills (engine/platform/). On the desktop OpenAL is opened only
// when the sound device first opens, so the game's start-up does not wait
// for the loader to map it; a library or a function that is not there is
// reported once and the game plays without sound (as without a sound
// device). In the browser Emscripten links OpenAL in, and the table holds
// its functions from the start.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

// Every OpenAL function the engine calls.
#define TOLVA_OPENAL_FUNCTIONS(X)                                                                                \
    X(alcOpenDevice) X(alcCloseDevice) X(alcCreateContext) X(alcDestroyContext) X(alcGetCurrentContext)          \
    X(alcMakeContextCurrent) X(alGetError) X(alGenBuffers) X(alBufferData) X(alDeleteBuffers) X(alGenSources)    \
    X(alDeleteSources) X(alGetSourcei) X(alSourcef) X(alSourcei) X(alSourcePlay) X(alSourceStop) X(alListenerf)

namespace Tolva {

// Pointers to the library's functions, each typed as its header declares it.
struct OpenAlFunctions {
#define TOLVA_OPENAL_POINTER(name) decltype(&::name) name = nullptr;
    TOLVA_OPENAL_FUNCTIONS(TOLVA_OPENAL_POINTER)
#undef TOLVA_OPENAL_POINTER
};

// Opens OpenAL on the first call and answers its functions, every one found;
// null (reported once) when the library or one of them is missing.
const OpenAlFunctions *OpenAl();
// The same table once OpenAl has opened the library; null before, without
// opening anything.
const OpenAlFunctions *OpenAlIfLoaded();

// The current OpenAL context; null when there is none or OpenAL is not open.
inline ALCcontext *CurrentAlContext()
{
    const OpenAlFunctions *al = OpenAlIfLoaded();
    return al != nullptr ? al->alcGetCurrentContext() : nullptr;
}

// The open library's functions: only where a context, a device, a source or a
// buffer made through them shows that OpenAl has answered a table.
inline const OpenAlFunctions &Al()
{
    return *OpenAlIfLoaded();
}

} // namespace Tolva
