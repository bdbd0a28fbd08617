// The audio libraries as the engine calls them. On the desktop OpenAL and
// GStreamer are opened only when first needed (the sound device opening, a
// song opening), so the game's start-up does not wait for the loader to map
// them; their functions are looked up once into a table. A library or a
// function that is not there is reported once and the game plays without
// that sound (as without a sound device). In the browser Emscripten links
// OpenAL in, and the same calls go straight to it.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

// Every OpenAL function the engine calls.
#define TOLVA_OPENAL_FUNCTIONS(X)                                                                                \
    X(alcOpenDevice) X(alcCloseDevice) X(alcCreateContext) X(alcDestroyContext) X(alcGetCurrentContext)          \
    X(alcMakeContextCurrent) X(alGetError) X(alGenBuffers) X(alBufferData) X(alDeleteBuffers) X(alGenSources)    \
    X(alDeleteSources) X(alGetSourcei) X(alSourcef) X(alSourcei) X(alSourcePlay) X(alSourceStop) X(alListenerf)

namespace Tolva {

#ifdef TOLVA_WEB

// Each member calls the library's function of the same name directly.
struct OpenAlFunctions {
#define TOLVA_OPENAL_DIRECT(name)                                                                                \
    template <class... Args>                                                                                     \
    static auto name(Args... args)                                                                               \
    {                                                                                                            \
        return ::name(args...);                                                                                  \
    }
    TOLVA_OPENAL_FUNCTIONS(TOLVA_OPENAL_DIRECT)
#undef TOLVA_OPENAL_DIRECT
};

inline const OpenAlFunctions *OpenAl()
{
    static const OpenAlFunctions direct;
    return &direct;
}

inline const OpenAlFunctions *OpenAlIfLoaded()
{
    return OpenAl();
}

#else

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

// The file names the audio libraries are opened under.
struct AudioLibraryNames {
    const char *openAl = "libopenal.so.1";
    const char *gstreamer = "libgstreamer-1.0.so.0";
    const char *gobject = "libgobject-2.0.so.0";
    const char *glib = "libglib-2.0.so.0";
};

// Tests: opens the libraries under these names from now on and forgets the
// tables found so far (the next call looks again). Only while no sound device
// and no song is open.
void UseAudioLibraryNames(const AudioLibraryNames &names);

#endif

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
