#include "engine/audio/Song.h"
#include "engine/audio/MediaLibraries.h"

#include "engine/core/Report.h"
#include "engine/core/String.h"
#include "engine/data/Settings.h"

namespace Tolva {

namespace {

// playbin's "flags": audio only, with playbin's own volume control (without
// it the "volume" property may do nothing on some outputs).
constexpr guint kPlayAudioWithSoftVolume = 0x02u | 0x10u;
// How long opening waits for the player to recognise the file.
constexpr GstClockTime kOpenWait = 5 * GST_SECOND;
// Messages taken per frame at most: a song with nothing to play ends again as
// soon as it restarts, and the poll must still come to an end.
constexpr unsigned kMessagesPerFrame = 16;

StringDyn &SinkName()
{
    static StringDyn name;
    return name;
}

// GStreamer is opened and set up once, on first use; without it no song
// opens. A library that is missing has been reported where it was looked for.
const MediaFunctions *MediaReady()
{
    const MediaFunctions *media = OpenMedia();
    if (media == nullptr) {
        return nullptr;
    }
    static const bool ready = media->gst_init_check(nullptr, nullptr, nullptr) != FALSE;
    if (!ready) {
        Report("music", "GStreamer could not be started; the game plays without music");
        return nullptr;
    }
    return media;
}

// The functions of the library that made a song's player.
const MediaFunctions &Media()
{
    return *OpenMedia();
}

// The sink element named by UseSongAudioSink, run against the clock; null
// for the automatic output. `missing` is set when the named element is not there.
GstElement *MakeSink(const MediaFunctions &media, bool &missing)
{
    missing = false;
    if (SinkName().Length() == 0) {
        return nullptr;
    }
    GstElement *sink = media.gst_element_factory_make(SinkName().CStr(), nullptr);
    if (sink == nullptr) {
        missing = true;
        return nullptr;
    }
    if (media.g_object_class_find_property(G_OBJECT_GET_CLASS(sink), "sync") != nullptr) {
        media.g_object_set(sink, "sync", TRUE, nullptr);
    }
    return sink;
}

} // namespace

void UseSongAudioSink(const char *factoryName)
{
    SinkName().Assign(factoryName != nullptr ? factoryName : "");
}

bool Song::Open()
{
    return OpenPath(Resources::Instance()->PathOf(m_id).CStr());
}

bool Song::OpenPath(const char *path)
{
    Close();
    if (path == nullptr || path[0] == 0) {
        return false;
    }
    const MediaFunctions *media = MediaReady();
    if (media == nullptr) {
        return false;
    }
    gchar *uri = media->gst_filename_to_uri(path, nullptr);
    if (uri == nullptr) {
        return false;
    }
    GstElement *player = media->gst_element_factory_make("playbin", nullptr);
    if (player == nullptr) {
        Report("music", "GStreamer's playbin is missing (gstreamer1.0-plugins-base); the game plays without music");
        media->g_free(uri);
        return false;
    }
    // The reference taken is the element itself (no checked cast: that would
    // call into GObject's type system outside the table).
    m_player = static_cast<GstElement *>(media->gst_object_ref_sink(player));
    media->g_object_set(m_player, "uri", uri, "flags", kPlayAudioWithSoftVolume, nullptr);
    media->g_free(uri);

    bool sinkMissing = false;
    GstElement *sink = MakeSink(*media, sinkMissing);
    if (sinkMissing) {
        Close();
        return false;
    }
    if (sink != nullptr) {
        media->g_object_set(m_player, "audio-sink", sink, nullptr);
    }
    m_bus = media->gst_element_get_bus(m_player);

    // Pausing reads the file far enough to know it can be played; a missing,
    // unreadable or unknown file fails here.
    if (media->gst_element_set_state(m_player, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE ||
        media->gst_element_get_state(m_player, nullptr, nullptr, kOpenWait) == GST_STATE_CHANGE_FAILURE) {
        Close();
        return false;
    }
    return true;
}

void Song::Close()
{
    if (m_player == nullptr) {
        return; // the bus only comes with a player
    }
    const MediaFunctions &media = Media();
    media.gst_element_set_state(m_player, GST_STATE_NULL);
    if (m_bus != nullptr) {
        media.gst_object_unref(m_bus);
        m_bus = nullptr;
    }
    media.gst_object_unref(m_player);
    m_player = nullptr;
}

void Song::SetVolume(float v)
{
    if (m_player == nullptr) {
        return;
    }
    const long millibel = static_cast<long>(VolumeToMillibel(Settings::Instance()->MusicFactor() * v));
    Media().g_object_set(m_player, "volume", MillibelToGain(millibel), nullptr);
}

void Song::Run()
{
    if (m_player != nullptr) {
        Media().gst_element_set_state(m_player, GST_STATE_PLAYING);
    }
}

void Song::ProcessEvents()
{
    if (m_bus == nullptr) {
        return;
    }
    const MediaFunctions &media = Media();
    const GstMessageType wanted = static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR);
    for (unsigned taken = 0; taken < kMessagesPerFrame; ++taken) {
        GstMessage *message = media.gst_bus_pop_filtered(m_bus, wanted);
        if (message == nullptr) {
            break;
        }
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS && m_loop) {
            media.gst_element_seek_simple(m_player, GST_FORMAT_TIME, GST_SEEK_FLAG_FLUSH, 0);
            Run();
            ++m_restarts;
        }
        media.gst_mini_object_unref(GST_MINI_OBJECT_CAST(message));
    }
}

double Song::OutputGain() const
{
    if (m_player == nullptr) {
        return 0.0;
    }
    gdouble gain = 0.0;
    Media().g_object_get(m_player, "volume", &gain, nullptr);
    return gain;
}

} // namespace Tolva
