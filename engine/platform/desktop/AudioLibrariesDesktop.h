// The desktop's audio libraries: OpenAL (AudioLibraries.h) opened with the
// sound device, GStreamer and the GLib functions the songs call opened on the
// first song, each looked up once into a table of its functions.
#pragma once

#include "engine/audio/AudioLibraries.h"

#include <gst/gst.h>

// Every function the songs call, by the library that holds it.
#define TOLVA_GSTREAMER_FUNCTIONS(X)                                                                             \
    X(gst_init_check) X(gst_filename_to_uri) X(gst_element_factory_make) X(gst_object_ref_sink)                  \
    X(gst_object_unref) X(gst_element_get_bus) X(gst_element_set_state) X(gst_element_get_state)                 \
    X(gst_element_seek_simple) X(gst_bus_pop_filtered) X(gst_mini_object_unref)
#define TOLVA_GOBJECT_FUNCTIONS(X) X(g_object_set) X(g_object_get) X(g_object_class_find_property)
#define TOLVA_GLIB_FUNCTIONS(X) X(g_free)

namespace Tolva {

struct MediaFunctions {
#define TOLVA_MEDIA_POINTER(name) decltype(&::name) name = nullptr;
    TOLVA_GSTREAMER_FUNCTIONS(TOLVA_MEDIA_POINTER)
    TOLVA_GOBJECT_FUNCTIONS(TOLVA_MEDIA_POINTER)
    TOLVA_GLIB_FUNCTIONS(TOLVA_MEDIA_POINTER)
#undef TOLVA_MEDIA_POINTER
};

// Opens GStreamer, GObject and GLib on the first call and answers their
// functions, every one found; null (reported once) when a library or one of
// them is missing.
const MediaFunctions *OpenMedia();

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

} // namespace Tolva
