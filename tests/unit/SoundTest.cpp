// Sound effects on OpenAL's loopback device, which mixes only when asked and
// hands the samples back, so what plays can be checked without a sound card.
#include "AudioFiles.h"

#include "engine/audio/AudioLibraries.h"
#include "engine/platform/desktop/AudioLibrariesDesktop.h"
#include "engine/audio/MusicManager.h"
#include "engine/audio/SoundManager.h"
#include "engine/app/GameManager.h"
#include "engine/core/Report.h"
#include "engine/data/Settings.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using namespace Tolva;
using namespace AudioFiles;

namespace {

// A sound manager running on a loopback device (stereo float at 44.1 kHz).
class LoopbackSound : public AudioFolder {
protected:
    void SetUp() override
    {
        AudioFolder::SetUp();
        ASSERT_TRUE(alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"));
        auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
            alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        m_render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        ASSERT_NE(open, nullptr);
        ASSERT_NE(m_render, nullptr);
        m_device = open(nullptr);
        ASSERT_NE(m_device, nullptr);
        const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                                     ALC_FLOAT_SOFT, ALC_FREQUENCY, 44100, 0};
        ASSERT_TRUE(manager.InitWithDevice(m_device, attributes));
    }
    void TearDown() override
    {
        manager.Shutdown();
        AudioFolder::TearDown();
    }

    // The loudest sample of the next `frames` frames mixed.
    float RenderPeak(int frames = 2048)
    {
        std::vector<float> samples(static_cast<size_t>(frames) * 2);
        m_render(m_device, samples.data(), frames);
        float peak = 0.0f;
        for (float s : samples) {
            peak = std::fmax(peak, std::fabs(s));
        }
        return peak;
    }

    unsigned PlayingLines() const
    {
        unsigned playing = 0;
        for (unsigned i = 0; i < SoundManager::kLines; ++i) {
            playing += manager.Line(i)->IsPlaying() ? 1 : 0;
        }
        return playing;
    }

    SoundManager manager;

private:
    ALCdevice *m_device = nullptr;
    LPALCRENDERSAMPLESSOFT m_render = nullptr;
};

// One second of loud 16-bit mono at 22050 Hz.
std::string LongSound()
{
    return MakeWav(WavSpec(), SquareWave(22050));
}

WavSpec Format(unsigned channels, unsigned bits, uint32_t rate)
{
    WavSpec wav;
    wav.channels = channels;
    wav.bits = bits;
    wav.rate = rate;
    return wav;
}

struct WavCase {
    const char *what;
    std::string bytes;
    bool accepted;
    int channels; // what the buffer holds when accepted
    int bits;
    int frequency;
    int size;
};

std::vector<WavCase> WavCases()
{
    std::vector<WavCase> cases;
    const std::string tone = SquareWave(100); // 200 bytes of 16-bit mono
    cases.push_back({"16-bit mono", MakeWav(WavSpec(), tone), true, 1, 16, 22050, 200});
    cases.push_back({"8-bit stereo", MakeWav(Format(2, 8, 11025), SquareWave(50, 2, 8)), true, 2, 8, 11025, 100});
    cases.push_back({"16-bit stereo at its own rate", MakeWav(Format(2, 16, 48000), SquareWave(50, 2)), true, 2, 16,
                     48000, 200});
    cases.push_back({"24-bit samples taken as 16-bit", MakeWav(Format(1, 24, 22050), std::string(300, '\x10')), true,
                     1, 16, 22050, 300});
    {
        WavSpec wav;
        wav.formatSize = 18; // with the extension size field
        cases.push_back({"18-byte format chunk", MakeWav(wav, tone), true, 1, 16, 22050, 200});
    }
    cases.push_back({"44 bytes: header only", MakeWav(WavSpec(), ""), false, 0, 0, 0, 0});
    cases.push_back({"45 bytes: one 8-bit sample", MakeWav(Format(1, 8, 8000), "\x80"), true, 1, 8, 8000, 1});
    for (int error : {-1, 1}) {
        WavSpec wav;
        wav.riffSizeError = error;
        cases.push_back({"RIFF size not file size - 8", MakeWav(wav, tone), false, 0, 0, 0, 0});
    }
    {
        WavSpec wav;
        wav.betweenChunks = std::string("LIST\x04\0\0\0INFO", 12);
        cases.push_back({"LIST chunk between fmt and data", MakeWav(wav, tone), false, 0, 0, 0, 0});
    }
    {
        std::string bytes = MakeWav(WavSpec(), tone);
        bytes.replace(0, 4, "RIFX");
        cases.push_back({"not RIFF", bytes, false, 0, 0, 0, 0});
        bytes = MakeWav(WavSpec(), tone);
        bytes.replace(8, 4, "AVI ");
        cases.push_back({"not WAVE", bytes, false, 0, 0, 0, 0});
        bytes = MakeWav(WavSpec(), tone);
        bytes.replace(12, 4, "fmt_");
        cases.push_back({"no fmt chunk first", bytes, false, 0, 0, 0, 0});
    }
    {
        WavSpec wav;
        wav.formatSize = 15;
        cases.push_back({"format chunk under 16 bytes", MakeWav(wav, tone), false, 0, 0, 0, 0});
        wav.formatSize = 17; // written without the pad byte RIFF asks for
        cases.push_back({"odd format chunk size", MakeWav(wav, tone), false, 0, 0, 0, 0});
        wav.formatSize = 0xFFFFFFF0u; // the data chunk would lie 4 GB on
        cases.push_back({"format chunk past the end", MakeWav(wav, tone), false, 0, 0, 0, 0});
    }
    {
        WavSpec wav;
        wav.audioFormat = 3;
        cases.push_back({"float samples", MakeWav(wav, tone), false, 0, 0, 0, 0});
    }
    cases.push_back({"zero channels", MakeWav(Format(0, 16, 22050), tone), false, 0, 0, 0, 0});
    cases.push_back({"three channels", MakeWav(Format(3, 16, 22050), tone), false, 0, 0, 0, 0});
    cases.push_back({"rate 0", MakeWav(Format(1, 16, 0), tone), false, 0, 0, 0, 0});
    cases.push_back({"rate 4 GHz", MakeWav(Format(1, 16, 4000000000u), tone), false, 0, 0, 0, 0});
    {
        WavSpec wav;
        wav.claimDataSize = true;
        wav.claimedDataSize = 1000;
        cases.push_back({"data claims more than the file holds", MakeWav(wav, tone), false, 0, 0, 0, 0});
        wav.claimedDataSize = 0xFFFFFFFFu;
        cases.push_back({"data claims 4 GB", MakeWav(wav, tone), false, 0, 0, 0, 0});
        wav.claimedDataSize = 100;
        cases.push_back({"data claims less: the rest is not read", MakeWav(wav, tone), true, 1, 16, 22050, 100});
    }
    cases.push_back({"a broken last frame is left out", MakeWav(Format(2, 16, 22050), SquareWave(50, 2) + "\x01\x02\x03"),
                     true, 2, 16, 22050, 200});
    return cases;
}

} // namespace

TEST_F(LoopbackSound, WavFilesAreAcceptedOnlyAsTheHeaderRulesSay)
{
    for (const WavCase &c : WavCases()) {
        SCOPED_TRACE(c.what);
        Sound sound(1);
        const bool loaded = sound.Load(reinterpret_cast<const unsigned char *>(c.bytes.data()), c.bytes.size());
        ASSERT_EQ(loaded, c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(sound.Buffer(), 0u);
            continue;
        }
        ASSERT_NE(sound.Buffer(), 0u);
        ALint channels = 0, bits = 0, frequency = 0, size = 0;
        alGetBufferi(sound.Buffer(), AL_CHANNELS, &channels);
        alGetBufferi(sound.Buffer(), AL_BITS, &bits);
        alGetBufferi(sound.Buffer(), AL_FREQUENCY, &frequency);
        alGetBufferi(sound.Buffer(), AL_SIZE, &size);
        EXPECT_EQ(channels, c.channels);
        EXPECT_EQ(bits, c.bits);
        EXPECT_EQ(frequency, c.frequency);
        EXPECT_EQ(size, c.size);
    }

    // The format handed to OpenAL, named: 0x1100 + 2 for stereo + 1 for 16 bits.
    WavLayout layout;
    const std::string stereo = MakeWav(Format(2, 16, 48000), SquareWave(50, 2));
    ASSERT_TRUE(ReadWavLayout(reinterpret_cast<const unsigned char *>(stereo.data()), stereo.size(), layout));
    EXPECT_EQ(layout.format, 0x1103);
    EXPECT_EQ(layout.frequency, 48000u);
    EXPECT_EQ(layout.offset, 44u);
}

TEST_F(LoopbackSound, SoundsAreListedOnceAndOnlyListedSoundsPlay)
{
    const NameHash click = Register(ResourceKind_Sound, "click", "click.wav", LongSound());
    const NameHash bite = Register(ResourceKind_Sound, "bite", "bite.wav", LongSound());
    Register(ResourceKind_Sound, "broken", "broken.wav", "RIFF but nothing more");

    EXPECT_EQ(manager.Load("click"), click);
    Sound *sound = manager.Find(click);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(manager.Load(click), click);
    EXPECT_EQ(manager.Find(click), sound);
    EXPECT_EQ(sound->RefCount(), 2); // the registry's and the manager's

    // Unknown and undecodable names answer their hash and are not listed.
    EXPECT_EQ(manager.Load("nothing"), HashName("nothing"));
    EXPECT_EQ(manager.Find(HashName("nothing")), nullptr);
    manager.Load("broken");
    EXPECT_EQ(manager.Find(HashName("broken")), nullptr);

    // Known to the registry but never loaded here: not played.
    manager.Play(bite);
    manager.Play(HashName("nothing"));
    manager.Play(HashName("broken"));
    EXPECT_EQ(PlayingLines(), 0u);
    EXPECT_EQ(RenderPeak(), 0.0f);

    manager.Play(click);
    EXPECT_EQ(manager.Line(0)->PlayingId(), click);
    EXPECT_TRUE(manager.Line(0)->IsPlaying());
    EXPECT_GT(RenderPeak(), 0.1f);

    manager.Stop(bite); // not playing: nothing changes
    EXPECT_TRUE(manager.Line(0)->IsPlaying());
    manager.Stop(click);
    EXPECT_FALSE(manager.Line(0)->IsPlaying());
    EXPECT_EQ(manager.Line(0)->PlayingId(), 0u);
}

TEST_F(LoopbackSound, ThirtyThirdPlayReplacesTheSoundStartedLast)
{
    Write("res/long.wav", LongSound());
    std::vector<NameHash> ids;
    for (int i = 0; i < 33; ++i) {
        const std::string name = "sound" + std::to_string(i);
        ids.push_back(RegisterPath(ResourceKind_Sound, name.c_str(), "long.wav"));
        manager.Load(ids.back());
        ASSERT_NE(manager.Find(ids.back()), nullptr);
    }
    for (NameHash id : ids) {
        manager.Play(id);
    }
    EXPECT_EQ(PlayingLines(), 32u);
    for (unsigned line = 0; line < 31; ++line) {
        EXPECT_EQ(manager.Line(line)->PlayingId(), ids[line]) << "line " << line;
    }
    EXPECT_EQ(manager.Line(31)->PlayingId(), ids[32]);
    ALint buffer = 0;
    alGetSourcei(manager.Line(31)->Source(), AL_BUFFER, &buffer);
    EXPECT_EQ(static_cast<unsigned>(buffer), manager.Find(ids[32])->Buffer());
    EXPECT_EQ(manager.NextLine(), 0u);
}

TEST_F(LoopbackSound, StopAllSilencesFreesTheBuffersAndForgetsTheSounds)
{
    const NameHash click = Register(ResourceKind_Sound, "click", "click.wav", LongSound());
    const NameHash bite = Register(ResourceKind_Sound, "bite", "bite.wav", LongSound());
    manager.Load(click);
    manager.Load(bite);
    const ALuint clickBuffer = manager.Find(click)->Buffer();
    const ALuint biteBuffer = manager.Find(bite)->Buffer();
    manager.Play(click);
    manager.Play(bite);
    manager.Play(bite);
    EXPECT_EQ(PlayingLines(), 3u);

    manager.StopAll();
    EXPECT_EQ(PlayingLines(), 0u);
    EXPECT_EQ(RenderPeak(), 0.0f);
    for (unsigned i = 0; i < SoundManager::kLines; ++i) {
        EXPECT_EQ(manager.Line(i)->PlayingId(), 0u);
    }
    // The buffers were attached to lines, yet they are really deleted.
    EXPECT_FALSE(alIsBuffer(clickBuffer));
    EXPECT_FALSE(alIsBuffer(biteBuffer));
    EXPECT_EQ(manager.Find(click), nullptr);
    manager.Play(click);
    EXPECT_EQ(PlayingLines(), 0u);

    // Only the registry holds the sounds now, so the switch's unload drops them,
    // and the next screen's Load reads the file again.
    Resources *registry = Resources::Instance();
    registry->UnloadUnused();
    EXPECT_EQ(static_cast<TResource<Sound> *>(registry->Find(click))->Object(), nullptr);
    manager.Load(click);
    manager.Play(click);
    EXPECT_EQ(PlayingLines(), 1u);
    EXPECT_GT(RenderPeak(), 0.1f);
}

TEST_F(LoopbackSound, MasterVolumeIsLimitedAndTheSoundSwitchMutes)
{
    Settings *settings = Settings::Instance();
    const bool wasOn = settings->IsOn(Setting_Sound);
    const NameHash click = Register(ResourceKind_Sound, "click", "click.wav", LongSound());
    manager.Load(click);
    manager.Play(click);

    struct Case {
        bool soundOn;
        float volume;
        float gain;
    };
    const Case cases[] = {{true, 1.0f, 1.0f}, {true, 0.25f, 0.25f}, {true, 3.0f, 1.0f},
                          {true, -1.0f, 0.0f}, {false, 1.0f, 0.0f}, {false, 0.5f, 0.0f}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "sound " << c.soundOn << ", volume " << c.volume);
        settings->Set(Setting_Sound, c.soundOn);
        SetMasterVolume(c.volume);
        ALfloat gain = -1.0f;
        alGetListenerf(AL_GAIN, &gain);
        EXPECT_FLOAT_EQ(gain, c.gain);
        RenderPeak(); // OpenAL fades from the old gain to the new one over this mix
        if (c.gain == 0.0f) {
            EXPECT_EQ(RenderPeak(), 0.0f);
        } else {
            EXPECT_GT(RenderPeak(), 0.1f * c.gain);
        }
    }
    EXPECT_TRUE(manager.Line(0)->IsPlaying()); // muted, not stopped
    settings->Set(Setting_Sound, wasOn);
}

class NoSoundDevice : public AudioFolder {
protected:
    // Starts the game on a screen that loads and plays a sound and a song,
    // plays the sound and switches to a second such screen; answers whether
    // the second screen is the current one.
    static bool PlayTwoNoisyScreens();
};

TEST_F(NoSoundDevice, EveryCallIsHarmless)
{
    const NameHash click = Register(ResourceKind_Sound, "click", "click.wav", LongSound());
    SoundManager manager;
    EXPECT_FALSE(manager.InitWithDevice(nullptr, nullptr));
    EXPECT_EQ(manager.Line(0), nullptr);
    // Without a context no buffer can be made, so the sound is not listed.
    EXPECT_EQ(manager.Load(click), click);
    EXPECT_EQ(manager.Find(click), nullptr);
    manager.Play(click);
    manager.Stop(click);
    SetMasterVolume(1.0f);
    manager.StopAll();
    manager.Shutdown();
    manager.Shutdown();
}

namespace {

// A screen that loads and plays a sound and a song on entry.
class NoisyState : public GameState {
public:
    explicit NoisyState(uint32_t id) : GameState(id) {}
    bool Enter() override
    {
        m_soundManager->Load("click");
        m_soundManager->Play(HashName("click"));
        m_musicManager->Load(HashName("theme"));
        m_musicManager->Play(HashName("theme"));
        m_musicManager->SetMusicVolume(0.5f);
        SetMasterVolume(1.0f);
        return true;
    }
};

} // namespace

bool NoSoundDevice::PlayTwoNoisyScreens()
{
    GameManager *game = GameManager::Instance();
    Register(ResourceKind_Sound, "click", "click.wav", LongSound());
    Register(ResourceKind_Music, "theme", "theme.wav", LongSound());
    game->AddState(new NoisyState(0));
    game->AddState(new NoisyState(1));
    game->Tick();
    game->GetSoundManager()->Play(HashName("click"));
    game->RequestState(1);
    game->Tick();
    game->Tick();
    return game->CurrentState()->Id() == 1;
}

namespace {

std::vector<std::string> g_said;

void Say(const char *line)
{
    g_said.emplace_back(line);
}

// Whether the reports name the missing device and the missing media plugins,
// once each, and blame no sound or music file.
bool SaidOnlyWhatIsMissing()
{
    unsigned sound = 0;
    unsigned music = 0;
    for (const std::string &line : g_said) {
        sound += line.find("sound: no audio device") != std::string::npos ? 1u : 0u;
        music += line.find("music: GStreamer") != std::string::npos ? 1u : 0u;
        if (line.find(".wav") != std::string::npos) {
            return false;
        }
    }
    return sound == 1 && music == 1;
}

} // namespace

// The whole game on a machine with no sound output at all and no media
// plugins: it starts, switches screens and ends, saying once what is missing.
TEST_F(NoSoundDevice, GameRunsMutedWithoutAnyAudioBackEnd)
{
    // The game runs in a fresh process, where nothing has touched the audio yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            SetReportSink(Say);
            std::filesystem::create_directory("no-plugins");
            // Read by OpenAL and GStreamer when first used, which is below.
            setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
            setenv("GST_PLUGIN_SYSTEM_PATH_1_0", "no-plugins", 1);
            setenv("GST_PLUGIN_PATH_1_0", "no-plugins", 1);
            setenv("GST_REGISTRY_1_0", "no-plugins/registry.bin", 1);
            const bool switched = PlayTwoNoisyScreens();
            GameManager *game = GameManager::Instance();
            const bool muted = game->GetSoundManager()->Find(HashName("click")) == nullptr &&
                               game->GetMusicManager()->Find(HashName("theme")) == nullptr;
            GameManager::DestroyInstance();
            Resources::Instance()->Clear();
            std::exit(!switched || !muted ? 1 : SaidOnlyWhatIsMissing() ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "^$");
}

// The game where OpenAL or GStreamer cannot be opened (no such file, or a
// library without the functions the engine calls): it runs muted, as without
// a sound device, and says once for each what is missing.
TEST_F(NoSoundDevice, GameRunsMutedWithoutTheAudioLibraries)
{
    struct Case {
        const char *what;
        AudioLibraryNames names;
        const char *soundReport;
        const char *musicReport;
    };
    Case cases[] = {
        {"no such files", {}, "sound: libsnapmaw-none-al.so.1 could not be loaded (",
         "music: libsnapmaw-none-gst.so.0 could not be loaded ("},
        {"libraries without the functions", {}, "sound: libz.so.1 has no alcOpenDevice;",
         "music: libz.so.1 has no g_object_set;"},
    };
    cases[0].names.openAl = "libsnapmaw-none-al.so.1";
    cases[0].names.gstreamer = "libsnapmaw-none-gst.so.0";
    cases[1].names.openAl = "libz.so.1";
    cases[1].names.gobject = "libz.so.1";

    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(
            {
                SetReportSink(Say);
                UseAudioLibraryNames(c.names);
                const bool switched = PlayTwoNoisyScreens();
                GameManager *game = GameManager::Instance();
                // Nothing opens later either.
                SoundManager again;
                Sound effect(HashName("click"));
                const std::string wav = LongSound();
                Song song(HashName("theme"));
                const bool closed = OpenAl() == nullptr && !game->GetSoundManager()->IsOpen() && !again.Init() &&
                                    !effect.Load(reinterpret_cast<const unsigned char *>(wav.data()), wav.size()) &&
                                    !song.Open() && game->GetMusicManager()->Find(HashName("theme")) == nullptr;
                GameManager::DestroyInstance();
                Resources::Instance()->Clear();
                unsigned soundSaid = 0;
                unsigned musicSaid = 0;
                bool blamedAFile = false;
                for (const std::string &line : g_said) {
                    soundSaid += line.find(c.soundReport) != std::string::npos ? 1u : 0u;
                    musicSaid += line.find(c.musicReport) != std::string::npos ? 1u : 0u;
                    blamedAFile = blamedAFile || line.find(".wav") != std::string::npos;
                }
                const bool saidOnce = soundSaid == 1 && musicSaid == 1 && !blamedAFile;
                std::exit(!closed ? 1 : !switched ? 2 : saidOnce ? 0 : 3);
            },
            ::testing::ExitedWithCode(0), "^$");
    }
}
