// Songs on the desktop: a GStreamer playbin per song, opened through the
// table of GStreamer's functions (AudioLibrariesDesktop.h).
#include "engine/audio/Song.h"
#include "engine/audio/SongPlayer.h"
#include "engine/platform/desktop/AudioLibrariesDesktop.h"

#include "engine/core/Report.h"
#include "engine/core/String.h"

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

class GStreamerPlayer final : public SongPlayer {
public:
    explicit GStreamerPlayer(bool loop) : m_loop(loop) {}

    ~GStreamerPlayer() override
    {
        if (m_player == nullptr) {
            return; // the bus only comes with a player
        }
        const MediaFunctions &media = Media();
        media.gst_element_set_state(m_player, GST_STATE_NULL);
        if (m_bus != nullptr) {
            media.gst_object_unref(m_bus);
        }
        media.gst_object_unref(m_player);
    }

    bool Open(const MediaFunctions &media, const char *path)
    {
        gchar *uri = media.gst_filename_to_uri(path, nullptr);
        if (uri == nullptr) {
            return false;
        }
        GstElement *player = media.gst_element_factory_make("playbin", nullptr);
        if (player == nullptr) {
            Report("music", "GStreamer's playbin is missing (gstreamer1.0-plugins-base); the game plays without music");
            media.g_free(uri);
            return false;
        }
        // The reference taken is the element itself (no checked cast: that would
        // call into GObject's type system outside the table).
        m_player = static_cast<GstElement *>(media.gst_object_ref_sink(player));
        media.g_object_set(m_player, "uri", uri, "flags", kPlayAudioWithSoftVolume, nullptr);
        media.g_free(uri);

        bool sinkMissing = false;
        GstElement *sink = MakeSink(media, sinkMissing);
        if (sinkMissing) {
            return false;
        }
        if (sink != nullptr) {
            media.g_object_set(m_player, "audio-sink", sink, nullptr);
        }
        m_bus = media.gst_element_get_bus(m_player);

        // Pausing reads the file far enough to know it can be played; a missing,
        // unreadable or unknown file fails here.
        return media.gst_element_set_state(m_player, GST_STATE_PAUSED) != GST_STATE_CHANGE_FAILURE &&
               media.gst_element_get_state(m_player, nullptr, nullptr, kOpenWait) != GST_STATE_CHANGE_FAILURE;
    }

    void SetGain(double gain) override { Media().g_object_set(m_player, "volume", gain, nullptr); }

    double Gain() const override
    {
        gdouble gain = 0.0;
        Media().g_object_get(m_player, "volume", &gain, nullptr);
        return gain;
    }

    void Play() override { Media().gst_element_set_state(m_player, GST_STATE_PLAYING); }

    // At the song's end it starts again from the beginning; errors are taken
    // and ignored.
    unsigned Poll() override
    {
        if (m_bus == nullptr) {
            return 0;
        }
        const MediaFunctions &media = Media();
        const GstMessageType wanted = static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR);
        unsigned restarts = 0;
        for (unsigned taken = 0; taken < kMessagesPerFrame; ++taken) {
            GstMessage *message = media.gst_bus_pop_filtered(m_bus, wanted);
            if (message == nullptr) {
                break;
            }
            if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS && m_loop) {
                media.gst_element_seek_simple(m_player, GST_FORMAT_TIME, GST_SEEK_FLAG_FLUSH, 0);
                Play();
                ++restarts;
            }
            media.gst_mini_object_unref(GST_MINI_OBJECT_CAST(message));
        }
        return restarts;
    }

private:
    bool m_loop;
    GstElement *m_player = nullptr;
    GstBus *m_bus = nullptr;
};

} // namespace

void UseSongAudioSink(const char *factoryName)
{
    SinkName().Assign(factoryName != nullptr ? factoryName : "");
}

std::unique_ptr<SongPlayer> OpenSongPlayer(const char *path, bool loop)
{
    const MediaFunctions *media = MediaReady();
    if (media == nullptr) {
        return nullptr;
    }
    std::unique_ptr<GStreamerPlayer> player(new GStreamerPlayer(loop));
    if (!player->Open(*media, path)) {
        return nullptr;
    }
    return player;
}

} // namespace Tolva
