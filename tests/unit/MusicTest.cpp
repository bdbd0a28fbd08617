// Music through GStreamer, played on a fake sink that runs against the clock
// like a sound card would, so nothing is heard and no device is needed.
#include "AudioFiles.h"

#include "engine/audio/MusicManager.h"
#include "engine/core/Util.h"
#include "engine/data/Settings.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace Tolva;
using namespace AudioFiles;

namespace {

// Fixture for the song tests. Each test gets a fresh MusicManager, and songs play into GStreamer's
// fakesink from before the test body until teardown has stopped them.
class MusicFiles : public AudioFolder {
protected:
    void SetUp() override
    {
        AudioFolder::SetUp();
        UseSongAudioSink("fakesink");
    }
    // Takes things down in the reverse order of SetUp. Songs are stopped first, while the sink
    // choice and the folder they were loaded from are still in place; the manager itself is
    // destroyed only after this returns.
    void TearDown() override
    {
        music.StopAll();
        UseSongAudioSink(nullptr);
        AudioFolder::TearDown();
    }

    // Encodes a short tone into res/<fileName> with a GStreamer pipeline
    // ending in `encoder` (for example "vorbisenc ! oggmux").
    static bool Encode(const char *encoder, const char *fileName)
    {
        // GStreamer must be initialised before a pipeline can be parsed, and this helper may run
        // before any song has been loaded. Repeated calls are harmless.
        if (!gst_init_check(nullptr, nullptr, nullptr)) {
            return false;
        }
        // The fixed buffer count makes the source end the stream by itself. Without it the tone
        // would go on and the wait below would run into its timeout.
        const std::string description = std::string("audiotestsrc num-buffers=10 ! audioconvert ! ") + encoder +
                                        " ! filesink location=res/" + fileName;
        GstElement *pipeline = gst_parse_launch(description.c_str(), nullptr);
        if (pipeline == nullptr) {
            return false;
        }
        gst_element_set_state(pipeline, GST_STATE_PLAYING);
        GstBus *bus = gst_element_get_bus(pipeline);
        // Blocks until the stream has ended, which means the muxer and file sink have handled
        // everything, or until an error arrives. A null result means ten seconds passed with
        // neither, and counts as failure.
        GstMessage *end = gst_bus_timed_pop_filtered(bus, 10 * GST_SECOND,
                                                     static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
        const bool done = end != nullptr && GST_MESSAGE_TYPE(end) == GST_MESSAGE_EOS;
        if (end != nullptr) {
            gst_message_unref(end);
        }
        gst_object_unref(bus);
        // A pipeline has to be back in the NULL state before its last reference is dropped; this
        // also closes the written file.
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
        return done;
    }

    // `seconds` of 16-bit mono at 22050 Hz.
    static std::string Tune(double seconds)
    {
        // The length becomes a whole number of samples, so 0.2 s gives 4410.
        return MakeWav(WavSpec(), SquareWave(static_cast<unsigned>(seconds * 22050)));
    }

    MusicManager music;
};

} // namespace

TEST(VolumeToMillibel, FollowsFiveThousandTimesTheLogarithm)
{
    const struct {
        float volume;
        float millibel;
    } cases[] = {
        {-1.0f, -10000.0f}, {0.0f, -10000.0f}, {0.001f, -10000.0f}, // below 1/100: silent, not lower
        {0.01f, -10000.0f}, {0.1f, -5000.0f},  {0.5f, -1505.0f},    {0.999f, -2.0f},
        {1.0f, 0.0f},       {2.0f, 0.0f},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(VolumeToMillibel(c.volume), c.millibel) << "volume " << c.volume;
    }
    // The gain is 10^(millibel / 2000), so -2000 gives 0.1. The lower bound is a special case: the
    // formula would leave 0.00001, but silence must be exactly 0.
    EXPECT_EQ(MillibelToGain(-10000), 0.0);
    EXPECT_EQ(MillibelToGain(0), 1.0);
    EXPECT_NEAR(MillibelToGain(-2000), 0.1, 1e-12);
}

TEST_F(MusicFiles, WavOggAndMp3SongsOpenAndAreKeptOnce)
{
    ASSERT_TRUE(Encode("vorbisenc ! oggmux", "tune.ogg"));
    ASSERT_TRUE(Encode("lamemp3enc", "tune.mp3"));
    Write("res/tune.wav", Tune(0.2));
    const NameHash ids[] = {RegisterPath(ResourceKind_Music, "wav", "tune.wav"),
                            RegisterPath(ResourceKind_Music, "ogg", "tune.ogg"),
                            RegisterPath(ResourceKind_Music, "mp3", "tune.mp3")};
    for (NameHash id : ids) {
        EXPECT_EQ(music.Load(id), id);
        Song *song = music.Find(id);
        ASSERT_NE(song, nullptr);
        EXPECT_TRUE(song->IsOpen());
        // A second load must find the song already held: same pointer, and no extra reference.
        EXPECT_EQ(music.Load(id), id);
        EXPECT_EQ(music.Find(id), song);
        EXPECT_EQ(song->RefCount(), 1); // one song, held by the manager alone
    }
}

// Load returns the id even when nothing could be opened, so only Find tells whether a song exists.
// Play must accept such ids quietly.
TEST_F(MusicFiles, SongsThatCannotOpenAreNotKeptAndNotPlayed)
{
    const NameHash noise = Register(ResourceKind_Music, "noise", "noise.ogg", std::string(4000, '\x5a'));
    const NameHash empty = Register(ResourceKind_Music, "empty", "empty.wav", "");
    const NameHash gone = Register(ResourceKind_Music, "gone", "gone.wav", Tune(0.1));
    std::filesystem::remove("res/gone.wav");
    const NameHash unknown = HashName("unknown");
    for (NameHash id : {noise, empty, gone, unknown}) {
        EXPECT_EQ(music.Load(id), id);
        EXPECT_EQ(music.Find(id), nullptr);
        music.Play(id);
    }
    // With no song held, these calls must still work.
    music.SetMusicVolume(0.5f);
    music.Update();
}

TEST_F(MusicFiles, MusicVolumeReachesEverySongAndTheSwitchSilencesThem)
{
    Settings *settings = Settings::Instance();
    // Settings is a shared instance that outlives this test, so the earlier value is kept and put
    // back on the last line.
    const bool wasOn = settings->IsOn(Setting_Music);
    settings->Set(Setting_Music, true);
    const NameHash a = Register(ResourceKind_Music, "a", "a.wav", Tune(1.0));
    const NameHash b = Register(ResourceKind_Music, "b", "b.wav", Tune(1.0));
    music.Load(a);
    music.Load(b);
    ASSERT_NE(music.Find(a), nullptr);
    ASSERT_NE(music.Find(b), nullptr);

    music.SetMusicVolume(0.5f); // -1505 hundredths of a decibel
    EXPECT_NEAR(music.Find(a)->OutputGain(), std::pow(10.0, -1505.0 / 2000.0), 1e-6);
    EXPECT_NEAR(music.Find(b)->OutputGain(), std::pow(10.0, -1505.0 / 2000.0), 1e-6);

    music.SetMusicVolume(0.1f);
    // Starting a song must keep the volume set before: -5000 gives a gain of about 0.00316, not 1.
    music.Play(a);
    EXPECT_NEAR(music.Find(a)->OutputGain(), std::pow(10.0, -5000.0 / 2000.0), 1e-6);

    settings->Set(Setting_Music, false);
    // Full volume would give a gain of 1, so a gain of 0 shows that the switch wins over the
    // volume.
    music.SetMusicVolume(1.0f);
    EXPECT_EQ(music.Find(a)->OutputGain(), 0.0);
    EXPECT_EQ(music.Find(b)->OutputGain(), 0.0);
    music.Play(b);
    EXPECT_EQ(music.Find(b)->OutputGain(), 0.0);
    settings->Set(Setting_Music, wasOn);
}

TEST_F(MusicFiles, ShortSongStartsAgainAtItsEnd)
{
    const NameHash blip = Register(ResourceKind_Music, "blip", "blip.wav", Tune(0.1));
    music.Load(blip);
    Song *song = music.Find(blip);
    ASSERT_NE(song, nullptr);
    music.Update();
    EXPECT_EQ(song->Restarts(), 0u); // not played yet, so never at its end

    music.Play(blip);
    // Two restarts prove that the first one really played the song again.
    // The bound is generous: the song lasts 0.1 s.
    const int64_t deadline = MonotonicNanoseconds() + 10'000'000'000LL;
    // Update is called repeatedly, as a running game would do, with short sleeps so that playback
    // time can pass. The deadline keeps a song that never restarts from hanging the test.
    while (song->Restarts() < 2 && MonotonicNanoseconds() < deadline) {
        music.Update();
        SleepMilliseconds(5);
    }
    EXPECT_GE(song->Restarts(), 2u);
}

TEST_F(MusicFiles, StopAllClosesAndDropsEverySong)
{
    const NameHash a = Register(ResourceKind_Music, "a", "a.wav", Tune(1.0));
    const NameHash b = Register(ResourceKind_Music, "b", "b.wav", Tune(1.0));
    music.Load(a);
    music.Load(b);
    Song *held = music.Find(a);
    ASSERT_NE(held, nullptr);
    // The extra reference keeps the object alive after the manager drops it, so IsOpen can still
    // be asked. It also shows that StopAll closes a song even when somebody else holds it.
    held->AddRef();
    music.Play(a);
    music.Play(b);

    music.StopAll();
    EXPECT_FALSE(held->IsOpen());
    EXPECT_EQ(music.Find(a), nullptr);
    EXPECT_EQ(music.Find(b), nullptr);
    held->Release();

    music.Load(a); // the next screen opens it again
    EXPECT_NE(music.Find(a), nullptr);
}
