#include "AudioFiles.h"

#include "engine/audio/MusicManager.h"
#include "engine/app/GameManager.h"
#include "engine/core/Input.h"
#include "engine/core/Util.h"
#include "engine/data/PathBuilder.h"
#include "engine/data/Resources.h"
#include "engine/layout/Layout.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace Tolva;

namespace {
// Screen ids of the tests' own.
enum : uint32_t { StateId_Splash = 0, StateId_MainMenu = 1, StateId_Game = 5 };
} // namespace

namespace {

std::vector<std::string> g_log;

// A screen that records what the manager does with it.
class TestState : public GameState {
public:
    explicit TestState(uint32_t id) : GameState(id) {}
    ~TestState() override { Log("delete"); }

    bool Enter() override
    {
        Log("enter");
        if (withExitLayout) {
            LoadLayout(LayoutSlot_Exit, "no-such-exit-layout.xml");
        }
        if (song != 0) {
            m_musicManager->Load(song);
        }
        SetKeepMusic(keepMusic);
        if (raisesMaxFrameTime) {
            SleepMilliseconds(loadMilliseconds);
        }
        return true;
    }
    void Leave() override
    {
        Log("leave");
        GameState::Leave();
    }
    void Update() override
    {
        frameTimes.push_back(FrameTime());
        if (raisesMaxFrameTime) {
            m_manager->SetMaxFrameTime(1.0f);
        }
        GameState::Update();
    }

    // Lets the exit layout report that it has played out.
    void FinishExit() { GetLayout(LayoutSlot_Exit)->SetVariable("finished", "1"); }

    bool withExitLayout = false;
    bool keepMusic = false;
    bool raisesMaxFrameTime = false;
    unsigned loadMilliseconds = 0;
    NameHash song = 0;
    std::vector<float> frameTimes;

private:
    void Log(const char *what) { g_log.push_back(std::to_string(Id()) + " " + what); }
};

class GameManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_log.clear();
        manager = GameManager::Instance();
    }
    void TearDown() override { GameManager::DestroyInstance(); }

    TestState *Add(uint32_t id)
    {
        TestState *state = new TestState(id);
        manager->AddState(state);
        return state;
    }

    GameManager *manager = nullptr;
};

} // namespace

TEST_F(GameManagerTest, FirstTickEntersTheFirstRegisteredScreen)
{
    EXPECT_TRUE(manager->IsRunning());
    EXPECT_FLOAT_EQ(manager->MaxFrameTime(), 1.0f / 60.0f);
    TestState *splash = Add(StateId_Splash);
    Add(StateId_MainMenu);
    EXPECT_EQ(manager->CurrentState(), nullptr);

    manager->Tick();
    EXPECT_EQ(manager->CurrentState(), splash);
    EXPECT_EQ(manager->PreviousState(), splash);
    EXPECT_EQ(splash->frameTimes.size(), 1u);
    EXPECT_EQ(g_log, (std::vector<std::string>{"0 enter"}));

    manager->Stop();
    EXPECT_FALSE(manager->IsRunning());
}

TEST_F(GameManagerTest, FirstRequestWinsAndOwnIdIsIgnored)
{
    TestState *a = Add(0);
    TestState *b = Add(1);
    Add(2);
    manager->Tick();

    manager->RequestState(0);
    EXPECT_EQ(manager->NextState(), nullptr);
    manager->RequestState(1);
    manager->RequestState(2);
    EXPECT_EQ(manager->NextState(), b);

    // Without an exit layout the switch happens on the next tick.
    manager->Tick();
    EXPECT_EQ(manager->CurrentState(), b);
    EXPECT_EQ(manager->PreviousState(), a);
    EXPECT_EQ(manager->NextState(), nullptr);
    EXPECT_EQ(g_log, (std::vector<std::string>{"0 enter", "0 leave", "1 enter"}));
}

TEST_F(GameManagerTest, ExitLayoutHoldsTheSwitchUntilItsFinishedIsSeen)
{
    TestState *a = Add(0);
    a->withExitLayout = true;
    TestState *b = Add(1);
    manager->Tick();
    ASSERT_NE(a->GetLayout(LayoutSlot_Exit), nullptr);
    EXPECT_TRUE(a->IsFinished(LayoutSlot_Exit)); // loaded, not started

    manager->RequestState(1);
    EXPECT_FALSE(a->IsFinished(LayoutSlot_Exit));
    for (int i = 0; i < 3; ++i) {
        manager->Tick(); // the exit layout plays; the leaving screen keeps updating
    }
    EXPECT_EQ(manager->CurrentState(), a);
    EXPECT_EQ(a->frameTimes.size(), 4u);

    a->FinishExit();
    manager->Tick(); // this tick sees "finished" but still runs the old screen
    EXPECT_EQ(manager->CurrentState(), a);
    EXPECT_EQ(a->frameTimes.size(), 5u);

    manager->Tick();
    EXPECT_EQ(manager->CurrentState(), b);
    EXPECT_EQ(b->frameTimes.size(), 1u);
    EXPECT_EQ(a->GetLayout(LayoutSlot_Exit), nullptr); // left: layouts dropped
}

TEST_F(GameManagerTest, RequestForAnUnknownIdStartsTheExitButNeverSwitches)
{
    TestState *a = Add(0);
    a->withExitLayout = true;
    manager->Tick();
    manager->RequestState(42);
    EXPECT_EQ(manager->NextState(), nullptr);
    EXPECT_FALSE(a->IsFinished(LayoutSlot_Exit));
    a->FinishExit();
    manager->Tick();
    manager->Tick();
    EXPECT_EQ(manager->CurrentState(), a);
}

TEST_F(GameManagerTest, KeepMusicFlagDecidesWhetherSongsSurviveASwitch)
{
    // A real song: a short WAV in a scratch folder, registered as "theme" and
    // played on a fake sink.
    char folder[] = "/tmp/snapmaw-music-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/theme.wav";
    TestSupport::ResourceFolder::Write(path, AudioFiles::MakeWav(AudioFiles::WavSpec(), AudioFiles::SquareWave(2205)));
    const NameHash theme = HashName("theme");
    manager->GetResources()->Add(ResourceParser::MakeEntry(ResourceKind_Music, theme, path.c_str()));
    UseSongAudioSink("fakesink");
    struct Cleanup {
        const char *folder;
        ~Cleanup()
        {
            GameManager::Instance()->GetMusicManager()->StopAll();
            UseSongAudioSink(nullptr);
            Resources::Instance()->Clear();
            std::filesystem::remove_all(folder);
        }
    } cleanup{folder};

    TestState *a = Add(0);
    a->song = theme;
    a->keepMusic = true;
    Add(1);
    Add(2);
    manager->Tick();
    MusicManager *music = manager->GetMusicManager();
    ASSERT_NE(music->Find(theme), nullptr);

    manager->RequestState(1);
    manager->Tick();
    EXPECT_NE(music->Find(theme), nullptr); // kept into screen 1

    manager->RequestState(2);
    manager->Tick();
    EXPECT_EQ(music->Find(theme), nullptr); // screen 1 does not keep it
}

TEST_F(GameManagerTest, SplashRaisesTheMaximumFrameTime)
{
    TestState *a = Add(0);
    TestState *splash = Add(1);
    splash->raisesMaxFrameTime = true;
    splash->loadMilliseconds = 200;
    manager->Tick();

    SleepMilliseconds(40);
    manager->Tick();
    EXPECT_FLOAT_EQ(a->frameTimes.back(), 1.0f / 60.0f);

    manager->RequestState(1);
    manager->Tick(); // enters the splash, which takes 200 ms to load
    manager->Tick();
    // The loading time is not handed to the frame after the switch.
    EXPECT_LT(splash->frameTimes.back(), 0.2f);

    SleepMilliseconds(40);
    manager->Tick();
    EXPECT_GE(splash->frameTimes.back(), 0.04f);
    EXPECT_FLOAT_EQ(manager->MaxFrameTime(), 1.0f);
}

TEST_F(GameManagerTest, LoadLayoutAboveTheSlotsHandsTheLayoutToTheCaller)
{
    TestState *a = Add(0);
    a->withExitLayout = true;
    manager->Tick();
    manager->RequestState(5);
    Layout *exit = a->GetLayout(LayoutSlot_Exit);

    Layout *backdrop = a->LoadLayout(3, "backdrop.xml");
    ASSERT_NE(backdrop, nullptr);
    EXPECT_EQ(a->GetLayout(LayoutSlot_Main), nullptr);
    EXPECT_EQ(a->GetLayout(LayoutSlot_Exit), exit);
    EXPECT_FALSE(a->IsFinished(LayoutSlot_Exit)); // its flag was not touched
    delete backdrop;

    // Loading into a slot replaces the layout there and marks the slot finished.
    a->LoadLayout(LayoutSlot_Exit, "other.xml");
    EXPECT_NE(a->GetLayout(LayoutSlot_Exit), nullptr);
    EXPECT_TRUE(a->IsFinished(LayoutSlot_Exit));
}

TEST_F(GameManagerTest, DestructionDeletesScreensLastRegisteredFirst)
{
    Add(0);
    Add(1);
    Add(2);
    manager->Tick();
    g_log.clear();
    GameManager::DestroyInstance();
    EXPECT_EQ(g_log, (std::vector<std::string>{"2 delete", "1 delete", "0 delete"}));
    manager = GameManager::Instance();
    EXPECT_EQ(manager->CurrentState(), nullptr);
}

namespace {

// A screen with an entry transition that plays until the test ends it, and a
// button over the whole screen that counts its clicks.
class ButtonScreen : public GameState {
public:
    ButtonScreen() : GameState(0) {}
    bool Enter() override
    {
        LoadLayout(LayoutSlot_Enter, "enter.xml");
        LoadLayout(LayoutSlot_Main, "button.xml");
        return true;
    }
    void FinishEntry() { GetLayout(LayoutSlot_Enter)->SetVariable("finished", "1"); }
    std::string Clicks() const { return GetLayout(LayoutSlot_Main)->GetVariable("clicks").CStr(); }
    // Its two layout files, in the resource folder; the view is the layouts' space.
    static void WriteLayouts()
    {
        TestSupport::ResourceFolder::Write("res/enter.xml", R"(<layout><coords value="0,0,640,960"/>
            <item id="veil"><size value="640,960"/></item>
            <animation id="main"><item value="veil"><key value="0"><alpha value="0"/></key></item></animation></layout>)");
        TestSupport::ResourceFolder::Write("res/button.xml", R"(<layout><coords value="0,0,640,960"/>
            <item id="button"><size value="640,960"/></item>
            <animation id="main"><item value="button"><on_click id="clicks" value="+1"/>
              <key value="0"><alpha value="1"/></key></item></animation></layout>)");
        SetView(0, 0, 640, 960);
    }
};

} // namespace

// The screen's button takes a press only once the entry transition has
// played out, and only a press that began after that: a finger already down
// when the screen came, or put down while it was entering, clicks nothing.
TEST_F(GameManagerTest, ButtonsTakeOnlyPressesThatBeginAfterTheScreenHasEntered)
{
    TestSupport::ResourceFolder folder;
    ButtonScreen::WriteLayouts();
    Input &input = manager->GetInput();
    int id = 0;
    auto touch = [&](int phase) {
        TouchEvent event;
        event.x = 320;
        event.y = 480;
        event.phase = phase;
        event.id = phase == TouchPhase_Down ? ++id : id;
        input.Push(event);
    };
    auto tick = [&](int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            manager->Tick();
        }
    };

    ButtonScreen *screen = new ButtonScreen;
    manager->AddState(screen);
    touch(TouchPhase_Down); // already down when the screen comes
    tick(3);
    EXPECT_FALSE(screen->HasEntered());
    touch(TouchPhase_Up);
    tick();
    touch(TouchPhase_Down); // a whole tap while the screen enters
    tick();
    touch(TouchPhase_Up);
    tick();
    touch(TouchPhase_Down); // down while entering, lifted once the screen is there
    tick();
    screen->FinishEntry();
    tick(3);
    EXPECT_TRUE(screen->HasEntered());
    touch(TouchPhase_Up);
    tick();
    EXPECT_EQ(screen->Clicks(), "");

    touch(TouchPhase_Down);
    tick();
    touch(TouchPhase_Up);
    tick();
    EXPECT_EQ(screen->Clicks(), "1.000000");
}

// With a calm time, taps that go on in a rhythm faster than it press
// nothing, nor does a tap while another finger rests on the screen; after
// every finger has stayed off for the calm time, the next tap clicks.
TEST_F(GameManagerTest, ACalmTimeHoldsTheButtonsBackWhileTapsGoOn)
{
    TestSupport::ResourceFolder folder;
    ButtonScreen::WriteLayouts();
    Input &input = manager->GetInput();
    auto touch = [&](int phase, int id) {
        TouchEvent event;
        event.x = 320;
        event.y = 480;
        event.phase = phase;
        event.id = id;
        input.Push(event);
    };
    ButtonScreen *screen = new ButtonScreen;
    screen->SetCalmTime(0.5f);
    manager->AddState(screen);
    manager->Tick();
    screen->FinishEntry();
    auto frames = [&](int count) {
        for (int i = 0; i < count; ++i) {
            input.BeginFrame();
            screen->SetFrameTime(0.1f);
            screen->Update();
        }
    };
    auto tap = [&](int id) {
        touch(TouchPhase_Down, id);
        frames(1);
        touch(TouchPhase_Up, id);
        frames(1);
    };

    for (int id = 1; id <= 10; ++id) { // a tap every 0.4 s
        tap(id);
        frames(2);
    }
    EXPECT_TRUE(screen->HasEntered());
    EXPECT_FALSE(screen->TakesPresses());
    frames(1);                  // 0.4 s calm since the last tap...
    touch(TouchPhase_Down, 20); // ...and a finger rests for a second
    frames(10);
    tap(21); // a second finger taps meanwhile
    touch(TouchPhase_Up, 20);
    frames(4);
    EXPECT_FALSE(screen->TakesPresses());
    EXPECT_EQ(screen->Clicks(), "");
    frames(2);
    EXPECT_TRUE(screen->TakesPresses());
    tap(22);
    EXPECT_EQ(screen->Clicks(), "1.000000");
}

// What the host says about the device reaches every layout a screen loads,
// the latest word for a name winning.
TEST_F(GameManagerTest, HostVariablesReachEveryLayoutAScreenLoads)
{
    TestSupport::ResourceFolder folder;
    ButtonScreen::WriteLayouts();
    manager->SetHostVariable("device", "phone");
    manager->SetHostVariable("device", "shared computer");
    manager->SetHostVariable("hand", "mouse");
    ButtonScreen *screen = new ButtonScreen;
    manager->AddState(screen);
    manager->Tick();
    for (unsigned slot : {LayoutSlot_Main, LayoutSlot_Enter}) {
        EXPECT_STREQ(screen->GetLayout(slot)->GetVariable("device").CStr(), "shared computer");
        EXPECT_STREQ(screen->GetLayout(slot)->GetVariable("hand").CStr(), "mouse");
    }
}

TEST_F(GameManagerTest, ContentLoadedAheadOutlivesTheSwitchUntilTheNextScreenHasEntered)
{
    // A model needs no GL: a one-triangle OBJ in a scratch folder.
    char folder[] = "/tmp/snapmaw-ahead-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/shape.obj";
    TestSupport::ResourceFolder::Write(path, "o tri\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    manager->GetResources()->Add(ResourceParser::MakeEntry(ResourceKind_Model, HashName("shape"), path.c_str()));
    struct Cleanup {
        const char *folder;
        ~Cleanup()
        {
            Resources::Instance()->Clear();
            std::filesystem::remove_all(folder);
        }
    } cleanup{folder};
    const Resource *entry = manager->GetResources()->Find(HashName("shape"));

    Add(0);
    Add(1);
    manager->Tick();
    const char *const names[] = {"not-listed", "shape", "also-not-listed"};
    manager->LoadAhead(names, 3);
    manager->Tick();
    EXPECT_EQ(entry->LoadedObject(), nullptr); // nothing before the first frame is drawn
    manager->Draw();
    // Held (its content still downloading), the list waits, then goes on.
    manager->HoldAhead(true);
    manager->Tick();
    manager->Tick();
    EXPECT_EQ(entry->LoadedObject(), nullptr);
    EXPECT_EQ(manager->AheadPending(), 3u);
    manager->HoldAhead(false);
    manager->Tick();
    ASSERT_NE(entry->LoadedObject(), nullptr);
    EXPECT_EQ(entry->LoadedObject()->RefCount(), 2); // the registry's and the look-ahead's
    EXPECT_EQ(manager->AheadPending(), 1u);

    // The switch unloads what only the registry holds; the entry loaded ahead
    // is still there for the new screen, then let go.
    manager->RequestState(1);
    manager->Tick();
    ASSERT_NE(entry->LoadedObject(), nullptr);
    EXPECT_EQ(entry->LoadedObject()->RefCount(), 1);
    EXPECT_EQ(manager->AheadPending(), 0u);
    manager->RequestState(0);
    manager->Tick();
    EXPECT_EQ(entry->LoadedObject(), nullptr);
}

// A folder of its own as the resource folder, holding a one-triangle model
// "shape" that the registry lists; the resource folder and the registry are
// put back and the folder removed at the end.
struct AheadFolder {
    std::string root;
    std::string resources;
    const Resource *entry = nullptr;

    explicit AheadFolder(GameManager *manager)
    {
        char folder[] = "/tmp/snapmaw-ahead-XXXXXX";
        if (mkdtemp(folder) == nullptr) {
            return;
        }
        root = std::string(folder) + "/";
        TestSupport::ResourceFolder::Write(root + "shape.obj", "o tri\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
        manager->GetResources()->Add(
            ResourceParser::MakeEntry(ResourceKind_Model, HashName("shape"), (root + "shape.obj").c_str()));
        PathBuilder *paths = PathBuilder::Instance();
        resources = paths->Prefix(PathKind_Resource).CStr();
        paths->SetPrefix(PathKind_Resource, root.c_str());
        entry = manager->GetResources()->Find(HashName("shape"));
    }
    ~AheadFolder()
    {
        if (root.empty()) {
            return;
        }
        PathBuilder::Instance()->SetPrefix(PathKind_Resource, resources.c_str());
        Resources::Instance()->Clear();
        std::filesystem::remove_all(root);
    }
    AheadFolder(const AheadFolder &) = delete;
    AheadFolder &operator=(const AheadFolder &) = delete;
};

TEST_F(GameManagerTest, ALayoutLoadedAheadGivesItsResourcesOnceAndLoadsNoneAtOnce)
{
    AheadFolder ahead(manager);
    ASSERT_FALSE(ahead.root.empty());
    const std::string &root = ahead.root;
    TestSupport::ResourceFolder::Write(root + "layout_next.xml",
                                       "<layout><item id=\"a\"><model value=\"shape\"/></item>"
                                       "<item id=\"b\"><model value=\"shape\"/><alpha value=\"$level\"/></item>"
                                       "<animation id=\"main\"><item value=\"a\"><key value=\"0\">"
                                       "<sound value=\"not-listed\"/><setvar id=\"done\" value=\"1\"/>"
                                       "</key></item></animation></layout>");
    const Resource *entry = ahead.entry;

    Add(0);
    manager->Tick();
    manager->LoadAheadLayout("layout_next.xml");
    manager->LoadAheadLayout("layout_missing.xml");
    // The model once and the sound; no variable, and nothing loaded yet.
    EXPECT_EQ(manager->AheadPending(), 2u);
    EXPECT_EQ(entry->LoadedObject(), nullptr);
    manager->Draw();
    manager->Tick();
    ASSERT_NE(entry->LoadedObject(), nullptr);
    EXPECT_EQ(entry->LoadedObject()->RefCount(), 2);
}

TEST_F(GameManagerTest, ALayoutNamedWhileTheListIsHeldIsReadOnceTheHoldEnds)
{
    AheadFolder ahead(manager);
    ASSERT_FALSE(ahead.root.empty());
    const std::string &root = ahead.root;
    const Resource *entry = ahead.entry;

    Add(0);
    manager->Tick();
    manager->Draw();
    // Held: the layout's content, and the layout file itself, are still on their way.
    manager->HoldAhead(true);
    manager->LoadAheadLayout("layout_later.xml");
    EXPECT_EQ(manager->AheadPending(), 1u);
    manager->Tick();
    TestSupport::ResourceFolder::Write(root + "layout_later.xml",
                                       "<layout><item id=\"a\"><model value=\"shape\"/></item></layout>");
    manager->HoldAhead(false);
    manager->Tick(); // reads the layout
    EXPECT_EQ(manager->AheadPending(), 1u);
    EXPECT_EQ(entry->LoadedObject(), nullptr);
    manager->Tick(); // loads what it names
    ASSERT_NE(entry->LoadedObject(), nullptr);
    EXPECT_EQ(manager->AheadPending(), 0u);
}

TEST_F(GameManagerTest, DeferredSoundDeviceOpensAfterTheFirstDrawnFrame)
{
    GameManager::DestroyInstance();
    GameManager::DeferAudioStart(true);
    manager = GameManager::Instance();
    GameManager::DeferAudioStart(false);
    Add(0);
    EXPECT_FALSE(manager->IsAudioStarted());
    manager->Tick();
    EXPECT_FALSE(manager->IsAudioStarted());
    manager->Draw();
    manager->Tick();
    EXPECT_TRUE(manager->IsAudioStarted());

    // A switch to a second screen before any frame was drawn asks for the
    // device first.
    GameManager::DestroyInstance();
    GameManager::DeferAudioStart(true);
    manager = GameManager::Instance();
    GameManager::DeferAudioStart(false);
    Add(0);
    Add(1);
    manager->Tick();
    EXPECT_FALSE(manager->IsAudioStarted());
    manager->RequestState(1);
    manager->Tick();
    EXPECT_EQ(manager->CurrentState()->Id(), 1u);
    EXPECT_TRUE(manager->IsAudioStarted());
}
