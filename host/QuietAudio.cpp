#include "host/QuietAudio.h"

#include <dlfcn.h>

#include <initializer_list>

namespace SnapmawHost {

namespace {

// ALSA's error handler has a printf-like signature.
void IgnoreAlsa(const char *, int, const char *, int, const char *, ...)
{
}

void IgnoreJack(const char *)
{
}

// The libraries are loaded here (and stay loaded), so that the audio layers
// that load them later share the instance whose handlers are set.
void *Open(const char *name)
{
    return dlopen(name, RTLD_NOW | RTLD_GLOBAL);
}

} // namespace

void QuietAudioLibraries()
{
    if (void *alsa = Open("libasound.so.2")) {
        using AlsaHandler = void (*)(const char *, int, const char *, int, const char *, ...);
        using SetAlsaHandler = int (*)(AlsaHandler);
        if (auto set = reinterpret_cast<SetAlsaHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) {
            set(IgnoreAlsa);
        }
    }
    if (void *jack = Open("libjack.so.0")) {
        using JackHandler = void (*)(const char *);
        using SetJackHandler = void (*)(JackHandler);
        for (const char *name : {"jack_set_error_function", "jack_set_info_function"}) {
            if (auto set = reinterpret_cast<SetJackHandler>(dlsym(jack, name))) {
                set(IgnoreJack);
            }
        }
    }
}

} // namespace SnapmawHost
