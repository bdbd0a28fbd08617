// Opening the desktop's audio libraries when first needed (see AudioLibrariesDesktop.h).
#include "engine/audio/AudioLibraries.h"
#include "engine/platform/desktop/AudioLibrariesDesktop.h"

#include "engine/core/Report.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>
#include <string>

namespace Tolva {

namespace {

// Opens the sound and music libraries at run time and fills one table of function pointers for
// each. OpenAl and OpenMedia both go through OpenOnce, which loads under g_opening and publishes
// the finished table through an atomic pointer, so later calls need no lock. A failed attempt is
// remembered as well, and answers null until UseAudioLibraryNames forgets it.
struct LibraryFiles {
    std::string openAl, gstreamer, gobject, glib;

    explicit LibraryFiles(const AudioLibraryNames &names)
        : openAl(names.openAl), gstreamer(names.gstreamer), gobject(names.gobject), glib(names.glib)
    {
    }
};

// One table: looked for once (until tests change the names), published when
// every function was found.
template <class Table>
struct Opened {
    // Guarded by g_opening, and set even when loading fails, so a missing library is not reported
    // at every call.
    bool tried = false;
    // Callers get a pointer to this very object, so a load after Forget writes over the table they
    // may still hold.
    Table table;
    std::atomic<const Table *> ready{nullptr};
};

std::mutex g_opening;
LibraryFiles g_files{AudioLibraryNames()};
Opened<OpenAlFunctions> g_openAl;
Opened<MediaFunctions> g_media;

// What a missing library or function takes away, as reported.
struct Loss {
    const char *subject;
    const char *without;
};
constexpr Loss kNoSound = {"sound", "sound effects"};
constexpr Loss kNoMusic = {"music", "music"};

// Libraries opened here are never closed: GLib cannot be unloaded, and a
// table's functions stay in use for the rest of the run.
void *OpenLibrary(const std::string &file, const Loss &loss)
{
    // RTLD_NOW makes unresolved symbols fail here instead of at a later call; RTLD_LOCAL keeps the
    // library's symbols from resolving those of libraries loaded afterwards.
    void *library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        // dlerror clears its message when read, so it is called once and kept.
        const char *why = dlerror();
        Report(loss.subject, "%s could not be loaded (%s); the game plays without %s", file.c_str(),
               why != nullptr ? why : "no reason given", loss.without);
    }
    return library;
}

template <class Pointer>
bool Find(void *library, const std::string &file, const char *name, Pointer &slot, const Loss &loss)
{
    slot = reinterpret_cast<Pointer>(dlsym(library, name));
    if (slot == nullptr) {
        Report(loss.subject, "%s has no %s; the game plays without %s", file.c_str(), name, loss.without);
    }
    return slot != nullptr;
}

bool LoadOpenAl(OpenAlFunctions &al)
{
    void *library = OpenLibrary(g_files.openAl, kNoSound);
    bool found = library != nullptr;
// Once found is false the remaining lookups are skipped, so only the first missing function is
// reported.
#define TOLVA_FIND(name) found = found && Find(library, g_files.openAl, #name, al.name, kNoSound);
    TOLVA_OPENAL_FUNCTIONS(TOLVA_FIND)
#undef TOLVA_FIND
    return found;
}

bool LoadMedia(MediaFunctions &media)
{
    // Each library is opened only if the one before it was, so a failure gives one report.
    void *glib = OpenLibrary(g_files.glib, kNoMusic);
    void *gobject = glib != nullptr ? OpenLibrary(g_files.gobject, kNoMusic) : nullptr;
    void *gstreamer = gobject != nullptr ? OpenLibrary(g_files.gstreamer, kNoMusic) : nullptr;
    bool found = gstreamer != nullptr;
#define TOLVA_FIND_GLIB(name) found = found && Find(glib, g_files.glib, #name, media.name, kNoMusic);
#define TOLVA_FIND_GOBJECT(name) found = found && Find(gobject, g_files.gobject, #name, media.name, kNoMusic);
#define TOLVA_FIND_GSTREAMER(name) found = found && Find(gstreamer, g_files.gstreamer, #name, media.name, kNoMusic);
    TOLVA_GLIB_FUNCTIONS(TOLVA_FIND_GLIB)
    TOLVA_GOBJECT_FUNCTIONS(TOLVA_FIND_GOBJECT)
    TOLVA_GSTREAMER_FUNCTIONS(TOLVA_FIND_GSTREAMER)
#undef TOLVA_FIND_GSTREAMER
#undef TOLVA_FIND_GOBJECT
#undef TOLVA_FIND_GLIB
    return found;
}

template <class Table>
const Table *OpenOnce(Opened<Table> &opened, bool (*load)(Table &))
{
    if (const Table *table = opened.ready.load(std::memory_order_acquire)) {
        return table;
    }
    std::lock_guard<std::mutex> hold(g_opening);
    // Tested again under the lock: a thread that waited here finds the attempt already made.
    if (!opened.tried) {
        opened.tried = true;
        // Filled locally, so a half-found table never reaches opened.table.
        Table table;
        if (load(table)) {
            opened.table = table;
            // Pairs with the acquire loads: whoever sees the pointer also sees the filled table.
            opened.ready.store(&opened.table, std::memory_order_release);
        }
    }
    return opened.ready.load(std::memory_order_acquire);
}

template <class Table>
void Forget(Opened<Table> &opened)
{
    // The caller must hold g_opening.
    opened.tried = false;
    opened.ready.store(nullptr, std::memory_order_release);
}

} // namespace

const OpenAlFunctions *OpenAl()
{
    return OpenOnce(g_openAl, LoadOpenAl);
}

const OpenAlFunctions *OpenAlIfLoaded()
{
    // Never starts a load; null until OpenAl has succeeded.
    return g_openAl.ready.load(std::memory_order_acquire);
}

const MediaFunctions *OpenMedia()
{
    return OpenOnce(g_media, LoadMedia);
}

void UseAudioLibraryNames(const AudioLibraryNames &names)
{
    // Keeps a load on another thread from reading g_files while it changes.
    std::lock_guard<std::mutex> hold(g_opening);
    g_files = LibraryFiles(names);
    Forget(g_openAl);
    Forget(g_media);
}

} // namespace Tolva
