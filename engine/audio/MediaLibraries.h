// GStreamer and the GLib functions the songs call (desktop only), opened on
// the first song like OpenAL on the sound device (see AudioLibraries.h).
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

} // namespace Tolva
