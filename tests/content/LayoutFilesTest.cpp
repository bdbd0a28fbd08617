// Every screen's layout file, read from res/ as the game reads it and driven
// frame by frame with scripted touches, the way the screens' code drives it:
// the variables, animation names and timings that the screens depend on.
#include "engine/core/Hash.h"
#include "engine/data/PathBuilder.h"
#include "engine/data/Resources.h"
#include "engine/data/Settings.h"
#include "engine/layout/Layout.h"
#include "engine/layout/LayoutAnimation.h"
#include "engine/layout/LayoutFromXML.h"
#include "game/Chips.h"
#include "tests/support/GLFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tolva;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// One layout file in a layout without sound or music, started the way a
// screen starts a slot: the animation is asked for, then the time is reset.
class Screen {
public:
    explicit Screen(const char *file, const char *animation = "main") : m_layout(nullptr, nullptr)
    {
        m_loaded = LayoutFromXML::Load(&m_layout, PathBuilder::Instance()->Build(file, PathKind_Resource).CStr());
        m_layout.PlayAnimation(animation);
        m_layout.ResetTime();
    }

    bool Loaded() const { return m_loaded; }
    Layout &Get() { return m_layout; }

    // One frame with the touch at (x, y) of the 640 x 960 screen.
    void Frame(float x = 0.0f, float y = 0.0f, bool down = false)
    {
        m_layout.Update(kFrame, x / 640.0f, y / 960.0f, down);
    }
    void Run(float seconds)
    {
        for (float t = 0.0f; t < seconds; t += kFrame) {
            Frame();
        }
    }
    // Down on (x, y) for a few frames, then lifted there.
    void Tap(float x, float y)
    {
        for (int i = 0; i < 3; ++i) {
            Frame(x, y, true);
        }
        Frame(x, y, false);
    }
    // Updates until "finished" reads true; answers the layout time then, or a
    // negative number when it did not happen within `limit` seconds.
    float RunUntilFinished(float limit)
    {
        for (float t = 0.0f; t < limit; t += kFrame) {
            Frame();
            if (Finished()) {
                return m_layout.Time();
            }
        }
        return -1.0f;
    }
    bool Finished() const { return m_layout.GetVariable("finished").ToBool(); }

    std::string Var(const char *name) const { return m_layout.GetVariable(name).CStr(); }
    // What the named item shows in the running animation now.
    const Layout_Values &Shown(const char *item) const
    {
        static const Layout_Values none;
        const Layout_Animation *animation = m_layout.CurrentAnimation();
        const Layout_AnimationItem *found = animation != nullptr ? animation->FindItem(item) : nullptr;
        EXPECT_NE(found, nullptr) << "no animated item " << item;
        return found != nullptr ? found->values : none;
    }
    float Alpha(const char *item) const { return Shown(item).alpha.number; }

    // Whether opaque pictures of "white" (the transitions' covers) cover every
    // point of a grid over the screen, or (with `none`) whether no such
    // picture shows even faintly at any of them.
    bool Covered(bool none = false) const
    {
        const Layout_Animation *animation = m_layout.CurrentAnimation();
        const float least = none ? 0.01f : 0.99f;
        for (float y = 10.0f; y < 960.0f; y += 47.5f) {
            for (float x = 10.0f; x < 640.0f; x += 51.6f) {
                bool covered = false;
                for (unsigned i = 0; animation != nullptr && i < animation->ItemCount(); ++i) {
                    const Layout_AnimationItem *item = animation->Item(i);
                    const Layout_Values &v = item->values;
                    float rect[4];
                    if (item->GetItem()->pictureName == HashName("white") &&
                        v.alpha.number * v.colour[3].number >= least && v.Bounds(x, y, rect)) {
                        covered = true;
                    }
                }
                if (covered == none) {
                    return false;
                }
            }
        }
        return true;
    }

    // The largest music volume that an item of the running animation sets, or
    // a negative number when none sets one.
    float MusicVolume() const
    {
        float volume = -1.0f;
        const Layout_Animation *animation = m_layout.CurrentAnimation();
        for (unsigned i = 0; animation != nullptr && i < animation->ItemCount(); ++i) {
            const Layout_Values &v = animation->Item(i)->values;
            if (v.Has(Layout_ValueKind_MusicVolume) && v.musicVolume.number > volume) {
                volume = v.musicVolume.number;
            }
        }
        return volume;
    }

private:
    Layout m_layout;
    bool m_loaded = false;
};

class LayoutFiles : public TestSupport::GLFixture {
protected:
    // Textures and fonts are loaded through the registry on the suite's GL context.
    static void SetUpTestSuite()
    {
        GLFixture::SetUpTestSuite();
        s_listed = Resources::Instance()->LoadList();
    }
    void SetUp() override
    {
        GLFixture::SetUp();
        ASSERT_TRUE(s_listed) << "res/res.xml must be readable from the working folder";
    }
    static inline bool s_listed = false;
};

const char *const kFiles[] = {
    "layout_quillon.xml",      "layout_mainmenu_enter.xml",  "layout_mainmenu.xml",
    "layout_backdrop.xml",     "layout_enter.xml",           "layout_enter_quick.xml",
    "layout_exit.xml",         "layout_exit_quick.xml",      "layout_options.xml",
    "layout_quit.xml",         "layout_selectplayer.xml",    "layout_ingame.xml",
    "layout_ingame_backdrop.xml", "layout_doubleornothing.xml", "layout_riskall.xml",
};

// Listed in res.xml with its file present in res/: what the game can load.
bool Registered(NameHash name)
{
    return Resources::Instance()->Find(name) != nullptr;
}

} // namespace

// Every file loads into the 640 x 960 space with a "main" animation, animates
// every item it defines, and names only pictures, fonts, sounds and songs that
// the resource list registers (a misspelt name would silently show or play
// nothing).
TEST_F(LayoutFiles, EveryFileLoadsAndNamesOnlyRegisteredResources)
{
    for (const char *file : kFiles) {
        SCOPED_TRACE(file);
        Screen screen(file);
        ASSERT_TRUE(screen.Loaded());
        const Layout &layout = screen.Get();
        EXPECT_EQ(layout.Coordinates()[0], 0.0f);
        EXPECT_EQ(layout.Coordinates()[1], 0.0f);
        EXPECT_EQ(layout.Coordinates()[2], 640.0f);
        EXPECT_EQ(layout.Coordinates()[3], 960.0f);
        ASSERT_NE(layout.FindAnimation(HashName("main")), nullptr);
        ASSERT_GT(layout.ItemCount(), 0u);

        std::vector<bool> animated(layout.ItemCount(), false);
        for (unsigned a = 0; a < layout.AnimationCount(); ++a) {
            const Layout_Animation *animation = layout.Animation(a);
            for (unsigned i = 0; i < animation->ItemCount(); ++i) {
                const Layout_AnimationItem *item = animation->Item(i);
                for (unsigned k = 0; k < layout.ItemCount(); ++k) {
                    animated[k] = animated[k] || layout.Item(k) == item->GetItem();
                }
                for (NameHash sound : item->handlerSounds) {
                    EXPECT_TRUE(sound == 0 || Registered(sound));
                }
                for (unsigned b = 0; b < item->BlockCount(); ++b) {
                    const Layout_If *block = item->Block(b);
                    for (NameHash sound : block->handlerSounds) {
                        EXPECT_TRUE(sound == 0 || Registered(sound)) << "a touch sound";
                    }
                    for (unsigned k = 0; k < block->KeyCount(); ++k) {
                        const Layout_Key *key = block->Key(k);
                        EXPECT_TRUE(key->sound == 0 || Registered(key->sound)) << "a key's sound";
                        EXPECT_TRUE(key->music == 0 || Registered(key->music)) << "a key's song";
                        const StringDyn &picture = key->values.picture;
                        if (!picture.IsEmpty() && picture[0] != '$') {
                            EXPECT_TRUE(Registered(HashName(picture.CStr()))) << picture.CStr();
                        }
                    }
                }
            }
        }
        for (unsigned k = 0; k < layout.ItemCount(); ++k) {
            const Layout_Item *item = layout.Item(k);
            EXPECT_TRUE(animated[k]) << "item " << k << " is defined but never animated, so never drawn";
            EXPECT_TRUE(item->pictureName == 0 || Registered(item->pictureName)) << "item " << k << "'s picture";
            EXPECT_TRUE(item->fontName == 0 || Registered(item->fontName)) << "item " << k << "'s font";
        }
    }
}

// Transitions, the splash and the quit screen end by setting "finished" in
// time: an exit once the screen is covered (the screen switches then), an
// entry once it is uncovered. The splash ends covered by the colour the main
// menu's entry starts from.
TEST_F(LayoutFiles, TimedLayoutsFinishCoveredOrUncovered)
{
    enum Cover { Cover_Open, Cover_Full, Cover_Screen }; // Cover_Screen: a screen of its own
    struct Case {
        const char *file;
        const char *animation;
        float earliest, latest;
        Cover atStart;
        bool coveredAtEnd;
        const char *lastCover; // a screen of its own ends under this item
    };
    const Case cases[] = {
        {"layout_enter.xml", "main", 0.3f, 0.5f, Cover_Full, false, nullptr},
        {"layout_enter_quick.xml", "main", 0.2f, 0.32f, Cover_Full, false, nullptr},
        {"layout_mainmenu_enter.xml", "main", 0.8f, 1.5f, Cover_Full, false, nullptr},
        {"layout_exit.xml", "main", 0.3f, 0.5f, Cover_Open, true, nullptr},
        {"layout_exit.xml", "slow", 0.6f, 1.0f, Cover_Open, true, nullptr},
        {"layout_exit_quick.xml", "main", 0.2f, 0.32f, Cover_Open, true, nullptr},
        {"layout_exit_quick.xml", "slow", 0.45f, 0.8f, Cover_Open, true, nullptr},
        {"layout_quillon.xml", "main", 2.5f, 4.0f, Cover_Screen, true, "cover"},
        {"layout_quit.xml", "main", 1.0f, 2.5f, Cover_Screen, true, "fade"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.animation);
        Screen screen(c.file, c.animation);
        screen.Frame();
        if (c.atStart != Cover_Screen) {
            EXPECT_TRUE(screen.Covered(c.atStart == Cover_Open)) << "at the start";
        }
        EXPECT_FALSE(screen.Finished());
        const float when = screen.RunUntilFinished(10.0f);
        EXPECT_GE(when, c.earliest);
        EXPECT_LE(when, c.latest);
        EXPECT_TRUE(screen.Covered(!c.coveredAtEnd)) << "when finished";
        if (c.lastCover != nullptr) {
            EXPECT_GE(screen.Alpha(c.lastCover), 0.99f) << "ends fully covered";
        }
    }
}

// The screens' code writes 0 into "musicfade" on the exit layout where the
// music must go; the exit then fades the music volume out before it finishes,
// smoothly from full. Without that the volume stays full. The code starts
// "slow" on the way back to the menu, also right after asking for the exit
// (which starts "main"), so "main" may run for a frame before "slow".
TEST_F(LayoutFiles, ExitsFadeTheMusicOnlyWhenAsked)
{
    struct Case {
        const char *file;
        const char *animation;
        bool slowAfterAFrameOfMain;
    };
    const Case cases[] = {
        {"layout_exit.xml", "main", false},
        {"layout_exit.xml", "slow", false},
        {"layout_exit_quick.xml", "main", false},
        {"layout_exit_quick.xml", "slow", false},
        {"layout_exit_quick.xml", "main", true},
    };
    for (const Case &c : cases) {
        for (const bool fade : {false, true}) {
            SCOPED_TRACE(std::string(c.file) + " " + c.animation + (c.slowAfterAFrameOfMain ? " then slow" : "") +
                         (fade ? " fading" : " keeping"));
            Screen screen(c.file, c.animation);
            if (fade) {
                screen.Get().SetFloat("musicfade", 0.0f);
            }
            if (c.slowAfterAFrameOfMain) {
                screen.Frame();
                screen.Get().PlayAnimation("slow");
            }
            float previous = 2.0f;
            float first = -1.0f;
            float lowest = 2.0f;
            bool rising = false;
            for (int frame = 0; frame < 120 && !screen.Finished(); ++frame) {
                screen.Frame();
                const float volume = screen.MusicVolume();
                ASSERT_GE(volume, 0.0f) << "an item sets the music volume in every frame";
                if (first < 0.0f) {
                    first = volume;
                }
                rising = rising || volume > previous + 1e-4f;
                previous = volume;
                lowest = volume < lowest ? volume : lowest;
            }
            ASSERT_TRUE(screen.Finished());
            EXPECT_GE(first, 0.9f) << "the music starts from full volume";
            EXPECT_FALSE(rising);
            if (fade) {
                EXPECT_LE(screen.MusicVolume(), 0.001f) << "silent by the time the screen switches";
            } else {
                EXPECT_EQ(lowest, 1.0f);
            }
        }
    }
    for (const char *entry : {"layout_enter.xml", "layout_enter_quick.xml", "layout_mainmenu_enter.xml"}) {
        Screen screen(entry);
        screen.Frame();
        EXPECT_EQ(screen.MusicVolume(), 1.0f) << entry << " brings the volume back after a fade";
    }
}

// Main menu: while the touch is on a button, "selected_button" is its index;
// lifting on it writes the screen id into "pushed_button"; sliding off clears
// the selection and pushes nothing. Each button's glow follows "filled_<i>".
TEST_F(LayoutFiles, MainMenuButtonsSelectAndPush)
{
    struct Case {
        float x, y;
        const char *index;
        const char *pushed;
    };
    const Case cases[] = {{460, 672, "0", "4"}, {460, 776, "1", "3"}, {460, 880, "2", "2"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pushed);
        Screen screen("layout_mainmenu.xml");
        screen.Run(1.0f);
        screen.Frame(c.x, c.y, true);
        screen.Frame(c.x + 100, c.y + 30, true); // still on the button
        EXPECT_EQ(screen.Var("selected_button"), c.index);
        EXPECT_EQ(screen.Var("pushed_button"), "");
        screen.Frame(c.x + 100, c.y + 30, false);
        EXPECT_EQ(screen.Var("pushed_button"), c.pushed);
        EXPECT_EQ(screen.Var("selected_button"), "");

        Screen slid("layout_mainmenu.xml");
        slid.Run(1.0f);
        slid.Frame(c.x, c.y, true);
        slid.Frame(c.x, c.y - 300, true);
        EXPECT_EQ(slid.Var("selected_button"), "");
        slid.Frame(c.x, c.y - 300, false);
        EXPECT_EQ(slid.Var("pushed_button"), "");

        const std::string filled = std::string("filled_") + c.index;
        const std::string glow = std::string("glow_") + c.index;
        screen.Get().SetFloat(filled.c_str(), 0.4f);
        screen.Frame();
        EXPECT_FLOAT_EQ(screen.Alpha(glow.c_str()), 0.4f);
    }
    Screen idle("layout_mainmenu.xml");
    idle.Run(1.0f);
    idle.Tap(150, 600); // the crocodile's side of the screen
    EXPECT_EQ(idle.Var("pushed_button"), "");
}

// Options: each shown switch flips its "<key>_is_on" on a tap and back on the
// next; the other eight values stay exactly as the code wrote them. Back
// plays out and sets "finished" without touching any switch.
TEST_F(LayoutFiles, OptionsSwitchesToggleOnlyTheirOwnSetting)
{
    struct Case {
        const char *key;
        float x, y;
    };
    const Case cases[] = {
        {"sound", 320, 270},   {"music", 320, 380},    {"setting1", 320, 490},
        {"setting2", 320, 610}, {"sound", 506, 270}, // on the switch picture itself
    };
    auto name = [](unsigned bit) { return std::string(Settings::Key(bit)) + "_is_on"; };
    for (const Case &c : cases) {
        for (const long start : {0L, 1L}) {
            SCOPED_TRACE(std::string(c.key) + (start != 0 ? " on" : " off"));
            Screen screen("layout_options.xml");
            std::vector<std::string> written;
            for (unsigned bit = 0; bit < Settings::kSwitches; ++bit) {
                const bool target = name(bit) == std::string(c.key) + "_is_on";
                screen.Get().SetInt(name(bit).c_str(), target ? start : static_cast<long>((bit + start) % 2));
                written.push_back(screen.Var(name(bit).c_str()));
            }
            screen.Run(0.5f);
            const std::string switched = std::string(c.key) + "_is_on";
            const std::string on = std::string("on_") + c.key;
            EXPECT_EQ(screen.Alpha(on.c_str()) > 0.5f, start != 0) << "the switch shows the value";
            for (int tap = 1; tap <= 2; ++tap) {
                screen.Tap(c.x, c.y);
                screen.Frame();
                const bool expected = (start != 0) != (tap % 2 == 1);
                EXPECT_EQ(screen.Get().GetVariable(switched.c_str()).ToBool(), expected) << "tap " << tap;
                EXPECT_EQ(screen.Alpha(on.c_str()) > 0.5f, expected) << "tap " << tap;
                for (unsigned bit = 0; bit < Settings::kSwitches; ++bit) {
                    if (name(bit) != switched) {
                        EXPECT_EQ(screen.Var(name(bit).c_str()), written[bit]) << name(bit);
                    }
                }
            }
            EXPECT_FALSE(screen.Finished());
        }
    }
    Screen screen("layout_options.xml");
    for (unsigned bit = 0; bit < Settings::kSwitches; ++bit) {
        screen.Get().SetInt(name(bit).c_str(), 1);
    }
    screen.Run(0.5f);
    screen.Tap(320, 860);
    const float when = screen.RunUntilFinished(2.0f);
    EXPECT_GT(when, 0.0f);
    EXPECT_LE(when, 0.5f + 0.1f + 0.5f) << "Back plays out briefly";
    for (unsigned bit = 0; bit < Settings::kSwitches; ++bit) {
        EXPECT_EQ(screen.Var(name(bit).c_str()), "1") << name(bit);
    }
}

// The bite's buzz: a fifth row, and a panel grown to hold it, only where the
// host says the device vibrates; elsewhere the row is neither drawn nor
// touched and the screen is the four-row one.
TEST_F(LayoutFiles, VibrationRowOnlyWhereTheDeviceVibrates)
{
    for (const bool vibrates : {false, true}) {
        SCOPED_TRACE(vibrates ? "vibrates" : "no vibration");
        Screen screen("layout_options.xml");
        if (vibrates) {
            screen.Get().SetVariable("can_vibrate", "=1");
        }
        for (unsigned bit = 0; bit < Settings::kSwitches; ++bit) {
            screen.Get().SetInt((std::string(Settings::Key(bit)) + "_is_on").c_str(), 1);
        }
        screen.Run(0.5f);
        for (const char *item : {"row_setting3", "label_setting3", "sub_setting3", "on_setting3"}) {
            EXPECT_EQ(screen.Alpha(item) > 0.5f, vibrates) << item;
        }
        EXPECT_EQ(screen.Alpha("off_setting3"), 0.0f);
        EXPECT_EQ(screen.Shown("panel").size[1].number, vibrates ? 588.0f : 478.0f);
        screen.Tap(320, 710);
        screen.Frame();
        EXPECT_EQ(screen.Get().GetVariable("setting3_is_on").ToBool(), !vibrates);
        EXPECT_EQ(screen.Alpha("off_setting3") > 0.5f, vibrates);
        EXPECT_EQ(screen.Var("setting2_is_on"), "1");
    }
}

// Decision: each button writes its "choice"; "Menu" also plays out and sets
// "finished"; once chosen, the other buttons take no touch.
TEST_F(LayoutFiles, DecisionButtonsWriteTheChoice)
{
    struct Case {
        float x, y;
        long choice;
    };
    const Case cases[] = {{320, 640, 1}, {320, 750, 2}, {320, 860, 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.choice);
        Screen screen("layout_doubleornothing.xml");
        // While the button fades in, a tap on it chooses nothing.
        screen.Run(0.4f);
        screen.Tap(c.x, c.y);
        EXPECT_EQ(screen.Get().GetVariable("choice").ToInt(), 0);
        screen.Run(0.6f);
        screen.Tap(c.x, c.y);
        EXPECT_EQ(screen.Get().GetVariable("choice").ToInt(), c.choice);
        for (const Case &other : cases) {
            screen.Tap(other.x, other.y);
        }
        EXPECT_EQ(screen.Get().GetVariable("choice").ToInt(), c.choice) << "the first choice stays";
        const float when = screen.RunUntilFinished(1.5f);
        if (c.choice == 3) {
            EXPECT_GT(when, 0.0f) << "Menu plays out and finishes";
        } else {
            EXPECT_LT(when, 0.0f) << "the code leaves for the next screen; the layout does not finish";
        }
    }
}

// Risk all: faces shown with the golden card1, then face down and
// "cards_closed" 2; while the code shuffles, taps pick nothing; after the
// code's -1 a tap on card k (wherever the shuffle left it) writes k; the
// code's "open_cards" turns all faces up and says whether it was won. "Menu"
// finishes the layout in every phase.
TEST_F(LayoutFiles, RiskAllRunsTheShellGame)
{
    const char *const faces[] = {"card_lose", "card_win", "card_lose"};
    const float shuffledY[] = {710, 250, 480}; // card0 at the bottom, card1 on top, card2 in the middle
    for (int picked = 0; picked < 3; ++picked) {
        SCOPED_TRACE(picked);
        Screen screen("layout_riskall.xml");
        for (const char *var : {"posx0", "posx1", "posx2"}) {
            EXPECT_FLOAT_EQ(static_cast<float>(screen.Get().GetVariable(var).ToFloat()), 320.0f);
        }
        screen.Run(1.2f);
        for (int k = 0; k < 3; ++k) {
            const std::string card = "card" + std::to_string(k);
            EXPECT_STREQ(screen.Shown(card.c_str()).picture.CStr(), faces[k]) << "face up first";
            EXPECT_GT(screen.Alpha(card.c_str()), 0.9f);
        }
        EXPECT_GT(screen.Alpha("find"), 0.9f);
        screen.Tap(320, 480);
        EXPECT_LT(screen.Get().GetVariable("selected_card").ToInt(), 0) << "no pick before the shuffle";

        float closedAt = -1.0f;
        for (float t = 0.0f; t < 5.0f && closedAt < 0.0f; t += kFrame) {
            screen.Frame();
            if (screen.Get().GetVariable("cards_closed").ToInt() == 2) {
                closedAt = screen.Get().Time();
            }
        }
        EXPECT_GE(closedAt, 2.0f) << "the faces stay long enough to be seen";
        EXPECT_LE(closedAt, 4.0f);
        screen.Frame();
        for (int k = 0; k < 3; ++k) {
            const std::string card = "card" + std::to_string(k);
            EXPECT_STREQ(screen.Shown(card.c_str()).picture.CStr(), "card_back");
        }

        // The code's shuffle: positions written every frame, ending elsewhere.
        for (int frame = 0; frame < 30; ++frame) {
            for (int k = 0; k < 3; ++k) {
                const std::string y = "posy" + std::to_string(k);
                screen.Get().SetFloat(y.c_str(), shuffledY[k]);
            }
            screen.Frame();
        }
        EXPECT_GT(screen.Alpha("watch"), 0.9f);
        screen.Tap(320, shuffledY[picked]);
        EXPECT_LT(screen.Get().GetVariable("selected_card").ToInt(), 0) << "no pick during the shuffle";
        EXPECT_FLOAT_EQ(screen.Shown("card1").position[1].number, shuffledY[1]) << "cards follow posx/posy";

        screen.Get().SetInt("selected_card", -1);
        screen.Run(0.3f);
        EXPECT_GT(screen.Alpha("pick"), 0.9f);
        screen.Tap(320, shuffledY[picked]);
        EXPECT_EQ(screen.Get().GetVariable("selected_card").ToInt(), picked);

        screen.Get().SetInt("open_cards", picked);
        screen.Run(1.2f);
        for (int k = 0; k < 3; ++k) {
            const std::string card = "card" + std::to_string(k);
            EXPECT_STREQ(screen.Shown(card.c_str()).picture.CStr(), faces[k]) << "all faces up";
        }
        EXPECT_EQ(screen.Alpha("win") > 0.9f, picked == 1);
        EXPECT_EQ(screen.Alpha("miss") > 0.9f, picked != 1);
        EXPECT_FALSE(screen.Finished());
    }

    for (const float moment : {0.5f, 3.5f}) {
        SCOPED_TRACE(moment);
        Screen screen("layout_riskall.xml");
        screen.Run(moment);
        screen.Tap(320, 892);
        const float when = screen.RunUntilFinished(2.0f);
        EXPECT_GT(when, 0.0f);
        EXPECT_LT(when, moment + 0.6f);
    }
}

// In game: the hint fits the kind of game; after the code's "gameover" 1 the
// layout shows its end and sets "finished" some 2.5 s later, not before.
TEST_F(LayoutFiles, InGameHintsAndEnd)
{
    for (const long multiplayer : {0L, 1L}) {
        SCOPED_TRACE(multiplayer);
        Screen screen("layout_ingame.xml");
        screen.Get().SetInt("is_multiplayer", multiplayer);
        screen.Run(3.0f);
        EXPECT_FALSE(screen.Finished());
        EXPECT_EQ(screen.Alpha("turn") > 0.9f, multiplayer == 1) << "\"Your turn!\"";
        EXPECT_EQ(screen.Alpha("multi1") > 0.9f, multiplayer == 1);
        EXPECT_EQ(screen.Alpha("single1") > 0.9f, multiplayer == 0);
        EXPECT_LT(screen.Alpha("snap"), 0.01f);
        EXPECT_EQ(screen.Var("nextplayer"), "") << "the code passes the turn itself";

        float finishedAfter = -1.0f;
        for (int frame = 1; frame <= 300 && finishedAfter < 0.0f; ++frame) {
            screen.Get().SetInt("gameover", 1);
            screen.Frame();
            if (frame == 60) {
                EXPECT_GT(screen.Alpha("snap"), 0.9f);
                EXPECT_LT(screen.Alpha("turn"), 0.01f);
                EXPECT_LT(screen.Alpha("single1"), 0.01f);
            }
            if (screen.Finished()) {
                finishedAfter = static_cast<float>(frame) * kFrame;
            }
        }
        EXPECT_GE(finishedAfter, 2.0f);
        EXPECT_LE(finishedAfter, 3.0f);
    }
}

// Player selection: the arrow turns with the code's "angle" about the centre;
// a tap on it (the code's business) changes nothing in the layout; Back plays
// out and sets "finished".
TEST_F(LayoutFiles, SelectPlayerArrowAndBack)
{
    Screen screen("layout_selectplayer.xml");
    screen.Run(1.0f);
    for (const float angle : {0.0f, 123.5f, 359.0f}) {
        screen.Get().SetFloat("angle", angle);
        screen.Frame();
        const Layout_Values &arrow = screen.Shown("arrow");
        EXPECT_FLOAT_EQ(arrow.rotation.number, angle);
        EXPECT_FLOAT_EQ(arrow.position[0].number, 320.0f);
        EXPECT_FLOAT_EQ(arrow.position[1].number, 480.0f);
        EXPECT_FLOAT_EQ(arrow.anchor[0].number * 2.0f, arrow.size[0].number) << "turns about its centre";
        EXPECT_FLOAT_EQ(arrow.anchor[1].number * 2.0f, arrow.size[1].number);
    }
    screen.Tap(320, 480);
    screen.Run(0.5f);
    EXPECT_FALSE(screen.Finished());
    screen.Tap(95, 922);
    const float when = screen.RunUntilFinished(1.0f);
    EXPECT_GT(when, 0.0f);
}

// Places that the code draws on must stay clear of anything but full-screen
// backgrounds: the chip row of the player selection, the current player's
// chip in game, the bitten player's chip on the decision screen.
// The texts speak of the device the host names: a shared computer on a
// desktop, the phone elsewhere (and when no host says anything).
TEST_F(LayoutFiles, WordsFollowTheDeviceTheHostNames)
{
    struct Case {
        const char *file, *variable, *device, *expected;
    } const cases[] = {
        {"layout_options.xml", "share_words", "computer", "2 to 8 players, one computer"},
        {"layout_options.xml", "share_words", "phone", "2 to 8 players share one phone"},
        {"layout_options.xml", "share_words", nullptr, "2 to 8 players share one phone"},
        {"layout_ingame.xml", "pass_words", "computer", "mouse to"},
        {"layout_ingame.xml", "pass_words", "phone", "phone to"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + (c.device != nullptr ? c.device : "(none)"));
        Screen screen(c.file);
        if (c.device != nullptr) {
            screen.Get().SetVariable("device", (std::string("=") + c.device).c_str());
        }
        screen.Run(0.1f);
        EXPECT_EQ(std::string(screen.Get().GetVariable(c.variable).CStr()), c.expected);
    }
}

TEST_F(LayoutFiles, PlacesTheCodeDrawsOnStayClear)
{
    struct Case {
        const char *file;
        float left, top, right, bottom;
    };
    const Case cases[] = {
        {"layout_selectplayer.xml", 0, 0, 640, 158},
        {"layout_ingame.xml", 250, 430, 390, 570},
        // The loser's chip, as large as the chips draw it, with a margin.
        {"layout_doubleornothing.xml", Snapmaw::Chips::kLoserX - Snapmaw::Chips::kLoserHalfSize - 10,
         Snapmaw::Chips::kLoserY - Snapmaw::Chips::kLoserHalfSize - 10,
         Snapmaw::Chips::kLoserX + Snapmaw::Chips::kLoserHalfSize + 10,
         Snapmaw::Chips::kLoserY + Snapmaw::Chips::kLoserHalfSize + 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        Screen screen(c.file);
        screen.Get().SetInt("is_multiplayer", 1);
        screen.Run(2.0f);
        const Layout_Animation *animation = screen.Get().CurrentAnimation();
        for (unsigned i = 0; i < animation->ItemCount(); ++i) {
            const Layout_Values &v = animation->Item(i)->values;
            float rect[4];
            if (!(v.alpha.number > 0.0f)) {
                continue;
            }
            v.Bounds(0, 0, rect);
            const bool fullScreen = rect[0] <= 0 && rect[1] <= 0 && rect[2] >= 640 && rect[3] >= 960;
            const bool meets = rect[0] < c.right && rect[2] > c.left && rect[1] < c.bottom && rect[3] > c.top;
            EXPECT_TRUE(fullScreen || !meets) << "animated item " << i << " reaches into the place";
        }
    }
}
