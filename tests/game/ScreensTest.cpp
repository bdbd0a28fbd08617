// The eight screens driven through the manager with small fixture layouts:
// the transitions end at once, and the tests write the variables that the
// real layouts write when a player touches them.
#include "tests/game/GameFixture.h"

#include "engine/audio/SoundManager.h"
#include "engine/layout/Layout.h"
#include "game/ScreenIds.h"
#include "game/Screens.h"

#include <cmath>
#include <algorithm>
#include <string>

using namespace Snapmaw;
using GameTest::GameFixture;

namespace {

// The enter and exit layouts the screens use between them. SetUp writes each as a layout that is
// finished from the start, so a switch needs just a few ticks.
const char *const kTransitions[] = {
    "layout_enter.xml", "layout_enter_quick.xml", "layout_mainmenu_enter.xml",
    "layout_exit.xml", "layout_exit_quick.xml",
};

// Runs the screens in two ways. Step updates the current screen directly with a chosen frame time,
// so a request it makes stays pending and can be read through Requested. Tick lets the manager
// carry the switch out. Most tests write layout variables, step, and then look at the request.
class ScreensTest : public GameFixture {
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        // Transitions that are over as soon as they start.
        for (const char *name : kTransitions) {
            Write(std::string("res/") + name, "<layout><setvar id=\"finished\" value=\"1\"/></layout>");
        }
        // The transition files must be there before the screens are registered and the first tick
        // brings up the splash.
        RegisterScreens(manager);
        manager->Tick();
    }

    Tolva::GameState *Current() const { return manager->CurrentState(); }
    Tolva::Layout *Layout(unsigned slot = Tolva::LayoutSlot_Main) const { return Current()->GetLayout(slot); }
    // Answers 99 when no switch is pending, a number the tests use for "nothing requested".
    uint32_t Requested() const { return manager->NextState() != nullptr ? manager->NextState()->Id() : 99u; }

    // Switches to a screen through the manager, as a request from the current one.
    void Go(uint32_t id)
    {
        // A switch still pending from an earlier step is finished first, so it cannot get in the
        // way of the new request. Both loops are bounded, so a switch that never comes fails the
        // test instead of hanging it.
        for (int i = 0; i < 10 && manager->NextState() != nullptr; ++i) {
            manager->Tick();
        }
        manager->RequestState(id);
        // If the screen asked for is already the current one, no tick runs and it is not entered
        // anew. Tests that need a fresh entry for each case go by way of the splash.
        for (int i = 0; i < 10 && Current()->Id() != id; ++i) {
            manager->Tick();
        }
        // A failure here leaves this helper but not the test that called it, so the checks after
        // the call still run, on whatever screen is current.
        ASSERT_EQ(Current()->Id(), id);
    }
    // One frame of the current screen with a fixed frame time.
    void Step(float dt = 0.02f, int frames = 1)
    {
        for (int i = 0; i < frames; ++i) {
            // The fingers are counted anew for each frame, as in a tick, so a press pushed before
            // several steps is fresh in the first and held in the others.
            BeginFrame();
            Current()->SetFrameTime(dt);
            Current()->Update();
        }
    }
    void Tap(float x, float y)
    {
        Press(x, y);
        Step();
        Release();
        Step();
    }
    std::string Variable(const char *name, unsigned slot = Tolva::LayoutSlot_Main) const
    {
        // A variable that was not set reads as an empty text. Some tests rely on this to tell "not
        // written" from "0".
        return Layout(slot)->GetVariable(name).CStr();
    }
};

TEST_F(ScreensTest, TheSplashComesFirstAndLeadsToTheMenuWhenItsLayoutEnds)
{
    EXPECT_EQ(Current()->Id(), Snapmaw::StateId_Splash);
    EXPECT_FLOAT_EQ(manager->MaxFrameTime(), 1.0f);
    Step(0.02f, 5);
    EXPECT_EQ(manager->NextState(), nullptr);
    Layout()->SetInt("finished", 1);
    // Real ticks are used here, because the switch itself is tested and not just the request for
    // it.
    for (int i = 0; i < 3; ++i) {
        manager->Tick();
    }
    EXPECT_EQ(Current()->Id(), Snapmaw::StateId_MainMenu);
    EXPECT_EQ(manager->PreviousState()->Id(), Snapmaw::StateId_Splash);
}

TEST_F(ScreensTest, ThePlayButtonGoesThroughSeatingOnlyWithMultiPlayerOn)
{
    // The button's number is the id of the screen it leads to. The game's button, 4, is the
    // special case: with several players it goes to the seating first.
    struct Case {
        int pushed;
        bool multiPlayer;
        uint32_t expected;
    } const cases[] = {
        {4, false, Snapmaw::StateId_Game}, {4, true, Snapmaw::StateId_SelectPlayer},
        {3, false, Snapmaw::StateId_Options}, {2, true, Snapmaw::StateId_Quit},
    };
    for (const Case &c : cases) {
        settings->Set(Tolva::Setting_MultiPlayer, c.multiPlayer);
        Go(Snapmaw::StateId_MainMenu);
        Step();
        EXPECT_EQ(manager->NextState(), nullptr);
        Layout()->SetInt("pushed_button", c.pushed);
        Step();
        EXPECT_EQ(Requested(), c.expected) << c.pushed << " " << c.multiPlayer;
        // Leaves the menu, so the next case enters it afresh with no button pushed.
        Go(Snapmaw::StateId_Splash);
    }
}

TEST_F(ScreensTest, AMenuHighlightFadesInOverAFifthOfASecondAndFreezesOnAPush)
{
    Go(Snapmaw::StateId_MainMenu);
    MainMenu *menu = static_cast<MainMenu *>(Current());
    Layout()->SetVariable("selected_button", "1");
    // The level moves by 5 per second: two frames of 0.05 s give 0.5 and four give 1.
    Step(0.05f, 2);
    EXPECT_NEAR(menu->Level(1), 0.5f, 1e-4f);
    EXPECT_NEAR(std::stof(Variable("filled_1")), 0.5f, 1e-3f);
    Step(0.05f, 2);
    EXPECT_FLOAT_EQ(menu->Level(1), 1.0f);
    // Moving to another button fades the first out and the new one in.
    Layout()->SetVariable("selected_button", "2");
    // Both fades run at once and at the same pace: button 1 falls from 1 to 0.5 while button 2
    // rises from 0 to 0.5.
    Step(0.05f, 2);
    EXPECT_NEAR(menu->Level(1), 0.5f, 1e-4f);
    EXPECT_NEAR(menu->Level(2), 0.5f, 1e-4f);
    // Once a button is pushed, the others stop fading.
    Layout()->SetInt("pushed_button", 1234);
    // Button 2, the selected one, still fades to the end, while button 1 stays at the 0.5 it had
    // when the push came.
    Step(0.05f, 2);
    EXPECT_NEAR(menu->Level(1), 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(menu->Level(2), 1.0f);
    EXPECT_EQ(Variable("filled_0"), "0.000000");
    // No screen has that id: the menu stays.
    EXPECT_EQ(Current()->Id(), Snapmaw::StateId_MainMenu);
}

// The idling menu lets the host leave out frames, but not while
// its buttons slide in, a finger touches, a highlight fades or a switch is
// coming; a game never does.
TEST_F(ScreensTest, TheMenuIdlesAtTheAmbientPaceOnlyWhileNothingMovesFast)
{
    const float ambient = Tolva::GameManager::kAmbientFrameInterval;
    Go(Snapmaw::StateId_MainMenu);
    // Half a second after the entry. The 2 s stepped next are enough for the buttons to come to
    // rest.
    Step(0.1f, 5);
    EXPECT_EQ(manager->FrameInterval(), 0.0f) << "the buttons are still sliding in";
    Step(0.1f, 20);
    EXPECT_EQ(manager->FrameInterval(), ambient);
    Press(100.0f, 100.0f);
    EXPECT_EQ(manager->FrameInterval(), 0.0f) << "a touch not yet seen by a frame";
    Step();
    Release();
    Step();
    // A frame more after the one that sees the finger lifted, so that no touch is left to keep the
    // pace up.
    Step();
    EXPECT_EQ(manager->FrameInterval(), ambient);
    Layout()->SetVariable("selected_button", "1");
    // 0.1 s lifts the highlight to 0.5. The short step after the selection is cleared takes it
    // down to about 0.4, so it is caught in the middle of its fade; the 0.3 s after that end it.
    Step(0.1f);
    Layout()->SetVariable("selected_button", "");
    Step();
    EXPECT_EQ(manager->FrameInterval(), 0.0f) << "the highlight fades";
    Step(0.1f, 3);
    EXPECT_EQ(manager->FrameInterval(), ambient);
    manager->RequestState(Snapmaw::StateId_Options);
    EXPECT_EQ(manager->FrameInterval(), 0.0f);
    // Go first completes the switch to the options that is still pending, then asks for the game.
    // Three seconds into the game the interval is still 0.
    Go(Snapmaw::StateId_Game);
    Step(0.1f, 30);
    EXPECT_EQ(manager->FrameInterval(), 0.0f);
}

// The options hold still: once drawn untouched for a second they ask for no
// new picture until a touch, a resize, reloaded content or a switch.
TEST_F(ScreensTest, TheOptionsAskForNoNewPictureOnceTheyHoldStill)
{
    Go(Snapmaw::StateId_Options);
    Step(0.1f, 5);
    // Two separate answers are tested: the interval says how long the host may wait between
    // frames, PictureChanges whether a new picture is needed at all. The first may already be
    // relaxed while the second still says yes.
    EXPECT_EQ(manager->FrameInterval(), Tolva::GameManager::kAmbientFrameInterval) << "entered, untouched";
    manager->Draw();
    EXPECT_TRUE(manager->PictureChanges()) << "a switch may still move after the entry";
    // With these 0.6 s the screen has been still for 1.1 s, past the second it needs. It also has
    // to be drawn in that state before it may stop asking.
    Step(0.1f, 6);
    EXPECT_TRUE(manager->PictureChanges()) << "still, but not yet drawn so";
    manager->Draw();
    EXPECT_FALSE(manager->PictureChanges());
    Step(0.1f, 20);
    EXPECT_FALSE(manager->PictureChanges());

    Press(100.0f, 100.0f);
    EXPECT_TRUE(manager->PictureChanges()) << "a touch not yet seen by a frame";
    Step();
    Release();
    Step();
    // This draw comes too soon after the touch to settle the picture: the second of stillness
    // starts again with the touch, and a draw after it is needed.
    manager->Draw();
    Step(0.1f, 5);
    EXPECT_TRUE(manager->PictureChanges()) << "what the touch set off may still move";
    Step(0.1f, 6);
    manager->Draw();
    EXPECT_FALSE(manager->PictureChanges());

    manager->Resize(320, 480, 2.0f / 3.0f);
    EXPECT_TRUE(manager->PictureChanges()) << "a resized view";
    manager->Draw();
    manager->ShowAgain();
    EXPECT_TRUE(manager->PictureChanges()) << "reloaded content";
    manager->Draw();
    manager->RequestState(Snapmaw::StateId_MainMenu);
    EXPECT_TRUE(manager->PictureChanges()) << "the exit transition plays";
    EXPECT_EQ(manager->FrameInterval(), 0.0f);
}

TEST_F(ScreensTest, OptionsShowTheSwitchesAndTakeBackWhatTheLayoutChanged)
{
    // Set before the screen is entered, because the entry copies the switches into the layout's
    // variables. One is on and one off, so both texts are checked.
    settings->Set(Tolva::Setting_Music, true);
    settings->Set(Tolva::Setting_Sound, false);
    Go(Snapmaw::StateId_Options);
    for (unsigned bit = 0; bit < Tolva::Settings::kSwitches; ++bit) {
        const std::string name = std::string(Tolva::Settings::Key(bit)) + "_is_on";
        EXPECT_EQ(Variable(name.c_str()), settings->IsOn(bit) ? "1" : "0") << name;
    }
    Options *options = static_cast<Options *>(Current());
    // The answer tells whether a setting changed; nothing has been touched yet.
    EXPECT_FALSE(options->ImportSettings(Layout()));
    Layout()->SetInt("music_is_on", 0);
    // A word such as "yes" counts as on, not just the number 1.
    Layout()->SetVariable("sound_is_on", "yes");
    EXPECT_TRUE(options->ImportSettings(Layout()));
    EXPECT_FALSE(settings->IsOn(Tolva::Setting_Music));
    EXPECT_TRUE(settings->IsOn(Tolva::Setting_Sound));
    // A layout that never had the variables turns every switch off.
    Tolva::Layout empty(nullptr, nullptr);
    // Sound was still on from the step before, so turning everything off is a change and the
    // answer is true.
    EXPECT_TRUE(options->ImportSettings(&empty));
    for (unsigned bit = 0; bit < Tolva::Settings::kSwitches; ++bit) {
        EXPECT_FALSE(settings->IsOn(bit)) << Tolva::Settings::Key(bit);
    }
    // Back to the menu when the layout has played out.
    Layout()->SetInt("finished", 1);
    Step(0.02f, 2);
    EXPECT_EQ(Requested(), Snapmaw::StateId_MainMenu);
}

TEST_F(ScreensTest, QuitEndsTheProgramOnlyWhenItsLayoutHasPlayedOut)
{
    Go(Snapmaw::StateId_Quit);
    // Without the layout's end the screen would wait on; entering it does not stop the program
    // yet.
    Step(0.02f, 5);
    EXPECT_TRUE(manager->IsRunning());
    Layout()->SetInt("finished", 1);
    Step(0.02f, 2);
    EXPECT_FALSE(manager->IsRunning());
}

// Enters the seating screen with the switch for several players off and no chip placed. Tests that
// need players set both afterwards, so the screen must notice such changes while it runs.
class SelectPlayerTest : public ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        Go(Snapmaw::StateId_SelectPlayer);
        screen = static_cast<SelectPlayer *>(Current());
    }
    // Runs frames until the arrow is done, at most `seconds`; answers the time taken.
    float SpinOut(float seconds)
    {
        float t = 0.0f;
        // Stops at the limit if the arrow does not come to rest, so a test must also check IsDone.
        // The time is counted in steps of 0.01 s and is no finer than that.
        while (!screen->IsDone() && t < seconds) {
            Step(0.01f);
            t += 0.01f;
        }
        return t;
    }
    SelectPlayer *screen = nullptr;
};

// Without two chips placed, the first press on the arrow says what to do
// and a second one plays alone; a press beside the arrow does neither.
TEST_F(SelectPlayerTest, OnlyAPressOnTheArrowSpinsItAndWithoutChipsOnlyAfterSayingSo)
{
    // 73 pixels beside the middle misses the arrow and 71 hits it, so its edge lies between the
    // two.
    Tap(320.0f + 73.0f, 480.0f);
    EXPECT_FALSE(screen->IsSpinning());
    EXPECT_FALSE(screen->ShowsNotice());
    // Held on, the press does not count twice.
    Press(320.0f + 71.0f, 480.0f);
    Step(0.02f, 5);
    EXPECT_FALSE(screen->IsSpinning());
    EXPECT_TRUE(screen->ShowsNotice());
    EXPECT_EQ(Variable("notice"), "1");
    Release();
    Step();
    Tap(320.0f, 480.0f);
    EXPECT_TRUE(screen->IsSpinning());
    EXPECT_EQ(Variable("notice"), "0");
}

// With two chips placed, a press spins at once; placing the second chip
// answers a notice given before.
TEST_F(SelectPlayerTest, TwoPlacedChipsSpinAtOnceAndEndTheNotice)
{
    settings->Set(Tolva::Setting_MultiPlayer, true);
    // One chip is not enough for turns, so the press is answered by the notice as if there were
    // none.
    PlaceChips(*GetChips(), {Tolva::Vector2(500.0f, 300.0f)});
    Tap(320.0f, 480.0f);
    EXPECT_TRUE(screen->ShowsNotice());
    PlaceChips(*GetChips(), {Tolva::Vector2(500.0f, 300.0f), Tolva::Vector2(150.0f, 650.0f)});
    // PlaceChips updates the chips directly and not the screen, which learns of the second chip in
    // this frame.
    Step();
    EXPECT_FALSE(screen->ShowsNotice());
    Tap(320.0f, 480.0f);
    EXPECT_TRUE(screen->IsSpinning());
    EXPECT_NE(screen->TargetChip(), nullptr);
}

TEST_F(SelectPlayerTest, WithoutSeatsTheSpinEndsWhereItStopsAndTheGameFollowsASecondLater)
{
    const float start = screen->ArrowAngle();
    Tap(320.0f, 480.0f); // the notice
    Tap(320.0f, 480.0f);
    ASSERT_TRUE(screen->IsSpinning());
    const float speed = screen->SpinSpeed();
    EXPECT_GE(speed, 360.0f);
    EXPECT_LT(speed, 380.0f);
    const float t = SpinOut(30.0f);
    EXPECT_TRUE(screen->IsDone());
    // The arrow loses 20 degrees per second each second. A start at 370 stops after 18.5 s, having
    // turned 370 * 370 / 40 = 3422.5 degrees: nine turns and 182.5 degrees. The least speed, 360,
    // gives exactly nine turns.
    EXPECT_NEAR(t, speed / 20.0f, 0.05f);
    // Nine full turns and about the random target angle on top.
    const float expected = start + screen->TargetAngle();
    // The remainder lies between -180 and 180, so angles on either side of a full turn count as
    // near: 359 and 1 are 2 apart, not 358.
    EXPECT_LT(std::fabs(std::remainder(screen->ArrowAngle() - expected, 360.0f)), 15.0f);
    // The layout may hold the angle with fewer digits, so the expected text is cut to the same
    // length.
    EXPECT_EQ(Variable("angle"), std::to_string(screen->ArrowAngle()).substr(0, Variable("angle").size()));

    // The two steps make 1.01 s. The split shows that the game is not asked for halfway through
    // the pause.
    Step(0.5f);
    EXPECT_EQ(manager->NextState(), nullptr);
    Step(0.51f);
    EXPECT_EQ(Requested(), Snapmaw::StateId_Game);
    EXPECT_FALSE(Current()->KeepsMusic());
    // The music is not kept for the game, so the exit layout is told to fade it down to 0. Where
    // it is kept, this variable stays unset.
    EXPECT_EQ(Variable("musicfade", Tolva::LayoutSlot_Exit), "0.000000");
}

TEST_F(SelectPlayerTest, ATouchDuringTheSpinBrakesIt)
{
    Tap(320.0f, 480.0f); // the notice
    Tap(320.0f, 480.0f);
    Step(0.01f, 100);
    ASSERT_TRUE(screen->IsSpinning());
    // The touch is far from the arrow: during the spin a press anywhere brakes. From at most 10
    // degrees per second, at 20 lost each second, the arrow needs no more than 0.5 s to stop.
    Tap(100.0f, 900.0f);
    EXPECT_TRUE(screen->IsBraked());
    EXPECT_LE(screen->SpinSpeed(), 10.0f);
    EXPECT_LT(SpinOut(5.0f), 0.55f);
}

TEST_F(SelectPlayerTest, TheArrowSettlesOnTheChosenChip)
{
    settings->Set(Tolva::Setting_MultiPlayer, true);
    // Three seats, so that the chosen chip is a real choice. The screen has to land on the one
    // ChooseStartPlayer made current.
    PlaceChips(*GetChips(), {Tolva::Vector2(500.0f, 300.0f), Tolva::Vector2(150.0f, 650.0f), Tolva::Vector2(320.0f, 800.0f)});
    Step();
    Tap(320.0f, 480.0f);
    ASSERT_NE(screen->TargetChip(), nullptr);
    EXPECT_EQ(screen->TargetChip(), &GetChips()->Get(GetChips()->Current()));
    SpinOut(40.0f);
    EXPECT_TRUE(screen->IsDone());
    // Far closer than the 15 degrees allowed without seats. The plain difference is compared, so
    // the arrow must also end within the same turn as the chip's angle.
    EXPECT_LT(std::fabs(screen->ArrowAngle() - screen->TargetChip()->angle), 0.1f);
}

TEST_F(SelectPlayerTest, ItsLayoutPlayingOutLeadsBackToTheMenu)
{
    Layout()->SetInt("finished", 1);
    Step(0.02f, 2);
    EXPECT_EQ(Requested(), Snapmaw::StateId_MainMenu);
}

class InGameTest : public ScreensTest {
protected:
    // Not part of SetUp, because the switch and the chips must be set before the game is entered,
    // and tests with several players do that first.
    void Start()
    {
        Go(Snapmaw::StateId_Game);
        crocodile = GetCrocodile(nullptr);
        Step(); // the touch that started the game is over
    }
    Crocodile *crocodile = nullptr;
};

TEST_F(InGameTest, ASinglePlayerGameHasNoTurnsAndEndsOnTheDecisionScreen)
{
    Start();
    EXPECT_EQ(Variable("is_multiplayer"), "0");
    // The game finds the variable by its hash, so the constant must match the name the layouts
    // use.
    EXPECT_EQ(Tolva::HashName("is_multiplayer"), kMultiPlayerVariable);
    const unsigned biting = crocodile->BitingTooth();
    // All nine safe teeth go down first, leaving the biting one as the last that can be pressed.
    for (unsigned i = 0; i < 10; ++i) {
        if (i != biting) {
            Tap(ToothScreenPoints[i].x, ToothScreenPoints[i].y);
        }
    }
    // Without turns the layout's wish to pass on has no effect, and the current chip stays 0.
    Layout()->SetInt("nextplayer", 1);
    Step();
    EXPECT_EQ(GetChips()->Current(), 0u);
    EXPECT_EQ(Variable("gameover"), "");
    Tap(ToothScreenPoints[biting].x, ToothScreenPoints[biting].y);
    EXPECT_EQ(Variable("gameover"), "1");
    // The layout never ends here: the crocodile's bite runs out after 8.5 s.
    Step(0.1f, 80);
    EXPECT_EQ(manager->NextState(), nullptr);
    Step(0.1f, 6);
    EXPECT_EQ(Requested(), Snapmaw::StateId_DoubleOrNothing);
}

TEST_F(InGameTest, TheGameOverLayoutEndingLeadsOnAtOnce)
{
    Start();
    const unsigned biting = crocodile->BitingTooth();
    Tap(ToothScreenPoints[biting].x, ToothScreenPoints[biting].y);
    // The layout's end is enough by itself: hardly any of the 8.5 s of the bite has passed.
    Layout()->SetInt("finished", 1);
    Step(0.02f, 2);
    EXPECT_EQ(Requested(), Snapmaw::StateId_DoubleOrNothing);
}

TEST_F(InGameTest, EscAsksFirstAndLeavesForTheMenuOnASecondPressSoonAfter)
{
    Start();
    EXPECT_TRUE(Current()->OnBack());
    EXPECT_EQ(manager->NextState(), nullptr);
    EXPECT_EQ(Variable("leave_asked"), "1");
    // The question goes after a few seconds; then Esc asks again.
    Step(0.1f, 31);
    EXPECT_EQ(Variable("leave_asked"), "0");
    EXPECT_TRUE(Current()->OnBack());
    EXPECT_EQ(manager->NextState(), nullptr);
    Step(0.1f, 5);
    EXPECT_TRUE(Current()->OnBack());
    EXPECT_EQ(Requested(), Snapmaw::StateId_MainMenu);
    EXPECT_FALSE(Current()->KeepsMusic());
    EXPECT_EQ(Variable("musicfade", Tolva::LayoutSlot_Exit), "0.000000");
}

TEST_F(InGameTest, EscDoesNothingOnceTheCrocodileHasBitten)
{
    Start();
    // Asks the question first, to show that the bite also takes a standing question back. After
    // that OnBack answers false, which tells the caller that the screen did not use the key.
    EXPECT_TRUE(Current()->OnBack());
    const unsigned biting = crocodile->BitingTooth();
    Tap(ToothScreenPoints[biting].x, ToothScreenPoints[biting].y);
    EXPECT_EQ(Variable("leave_asked"), "0");
    EXPECT_FALSE(Current()->OnBack());
    EXPECT_EQ(manager->NextState(), nullptr);
}

TEST_F(InGameTest, ASafePressOrTheLayoutPassesTheTurn)
{
    settings->Set(Tolva::Setting_MultiPlayer, true);
    // With three players the turns after the first two can be told from going back to the first.
    PlaceChips(*GetChips(), {Tolva::Vector2(500.0f, 300.0f), Tolva::Vector2(150.0f, 650.0f), Tolva::Vector2(320.0f, 800.0f)});
    // The start player is drawn before the game is entered, as the seating screen does it, and the
    // game goes on from that chip.
    GetChips()->ChooseStartPlayer();
    Start();
    EXPECT_EQ(Variable("is_multiplayer"), "1");
    Chips *chips = GetChips();
    const unsigned first = chips->Current();
    const unsigned safe = (crocodile->BitingTooth() + 1) % 10;
    Tap(ToothScreenPoints[safe].x, ToothScreenPoints[safe].y);
    const unsigned second = chips->Current();
    EXPECT_NE(second, first);
    Layout()->SetVariable("nextplayer", "true");
    Step();
    // The screen sets the variable back, so one request passes one turn and not one in each frame.
    EXPECT_EQ(Variable("nextplayer"), "0");
    EXPECT_NE(chips->Current(), second);
    EXPECT_NE(chips->Current(), first);
    // After the bite the turn stays with the loser.
    const unsigned loser = chips->Current();
    Tap(ToothScreenPoints[crocodile->BitingTooth()].x, ToothScreenPoints[crocodile->BitingTooth()].y);
    Layout()->SetInt("nextplayer", 1);
    Step();
    EXPECT_EQ(chips->Current(), loser);
}

// The decision says who was bitten: alone it speaks to the player; with
// chips it names the loser's colour and shows that chip, fully, a second
// later. Taps that go on from the game press none of its buttons.
TEST_F(InGameTest, TheDecisionNamesWhoWasBittenAndWaitsForTheTapsToStop)
{
    const char *const names[] = {"Blue", "Green", "Purple"}; // the three chips placed
    for (bool multiPlayer : {false, true}) {
        SCOPED_TRACE(multiPlayer);
        // Choosing a start player sorts the chips by seat. A new set puts each chip back at its
        // first index, so the three placed are again those whose colours are listed above.
        DestroyChips();
        settings->Set(Tolva::Setting_MultiPlayer, multiPlayer);
        // The chips are placed in both rounds, so that the switch alone decides whether the
        // decision names a colour.
        PlaceChips(*GetChips(), {Tolva::Vector2(500.0f, 300.0f), Tolva::Vector2(150.0f, 650.0f), Tolva::Vector2(320.0f, 800.0f)});
        GetChips()->ChooseStartPlayer();
        Start();
        const unsigned safe = (crocodile->BitingTooth() + 1) % 10;
        Tap(ToothScreenPoints[safe].x, ToothScreenPoints[safe].y);
        // Taken after the safe press has passed the turn and after the sorting, so this is the
        // chip whose turn it is when the crocodile bites.
        const Chip &loser = GetChips()->Get(GetChips()->Current());
        // A burst of taps every 0.3 s, from the bite on until the decision
        // has long been there, over where the teeth and the buttons are.
        const unsigned biting = crocodile->BitingTooth();
        int taps = 0;
        // Each round steps 0.24 s, and its tick carries out a pending switch. The bite's 8.5 s
        // take about 36 rounds and ten more follow on the decision screen, well below the limit of
        // 100.
        for (int onDecision = 0; taps < 100 && onDecision < 10; ++taps) {
            const unsigned tooth = taps == 0 ? biting : static_cast<unsigned>(taps) % 10;
            Tap(ToothScreenPoints[tooth].x, ToothScreenPoints[tooth].y);
            Step(0.1f, 2);
            manager->Tick();
            onDecision += Current()->Id() == Snapmaw::StateId_DoubleOrNothing ? 1 : 0;
        }
        ASSERT_EQ(Current()->Id(), Snapmaw::StateId_DoubleOrNothing) << taps << " taps";
        // The last tap is only about 0.2 s old, so presses are still refused. The half second
        // without a touch below is enough to allow them.
        EXPECT_FALSE(Current()->TakesPresses());
        EXPECT_EQ(manager->NextState(), nullptr);
        const std::string expected =
            multiPlayer ? std::string(names[loser.colour < 3 ? loser.colour : 0]) + " got bitten!" : "You got bitten!";
        EXPECT_EQ(Variable("bitten_text"), expected);
        // The ten rounds on this screen last more than 2 s, past the second after which the
        // loser's chip appears.
        EXPECT_EQ(loser.alpha, multiPlayer ? 1.0f : 0.0f) << "the loser's chip shows only with chips";
        Step(0.1f, 5);
        EXPECT_TRUE(Current()->TakesPresses());
        Go(Snapmaw::StateId_Splash);
    }
}

TEST_F(ScreensTest, TheDecisionLeadsWhereThePlayerChose)
{
    // Choice 1 plays again. With several players it goes through the seating, where the music
    // stops, unless Setting_2 is on; then the game follows directly and the music goes on. Choice
    // 2 goes to the cards.
    struct Case {
        int choice;
        bool multiPlayer, keepPlayers;
        uint32_t expected;
        bool keepsMusic;
    } const cases[] = {
        {1, false, false, Snapmaw::StateId_Game, true},
        {1, true, false, Snapmaw::StateId_SelectPlayer, false},
        {1, true, true, Snapmaw::StateId_Game, true},
        {2, true, false, Snapmaw::StateId_RiskAll, true},
    };
    for (const Case &c : cases) {
        settings->Set(Tolva::Setting_MultiPlayer, c.multiPlayer);
        settings->Set(Tolva::Setting_2, c.keepPlayers);
        Go(Snapmaw::StateId_DoubleOrNothing);
        Step();
        Layout()->SetInt("choice", c.choice);
        Step();
        EXPECT_EQ(Requested(), c.expected) << c.choice << c.multiPlayer << c.keepPlayers;
        EXPECT_EQ(Current()->KeepsMusic(), c.keepsMusic);
        // When the music is kept, the variable must not be written at all, so it reads as empty
        // and not as some level.
        EXPECT_EQ(Variable("musicfade", Tolva::LayoutSlot_Exit), c.keepsMusic ? "" : "0.000000");
        Go(Snapmaw::StateId_Splash);
    }
    // "Menu" waits for the layout's own end, then goes back with the slow exit.
    Go(Snapmaw::StateId_DoubleOrNothing);
    Layout()->SetInt("choice", 3);
    Step(0.02f, 3);
    EXPECT_EQ(manager->NextState(), nullptr);
    Layout()->SetInt("finished", 1);
    Step(0.02f, 2);
    EXPECT_EQ(Requested(), Snapmaw::StateId_MainMenu);
    EXPECT_FALSE(Current()->KeepsMusic());
}

class RiskAllTest : public ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        // Both sounds are registered as short files under the names the screen plays, so a test
        // can tell from the ids on the sound lines whether a pick won or lost.
        win = Register(Tolva::ResourceKind_Sound, "crowd_clapping_good_03", "win.wav",
                       AudioFiles::MakeWav({}, AudioFiles::SquareWave(22050)));
        miss = Register(Tolva::ResourceKind_Sound, "crowd_ball_miss_02", "miss.wav",
                        AudioFiles::MakeWav({}, AudioFiles::SquareWave(22050)));
        Go(Snapmaw::StateId_RiskAll);
        screen = static_cast<RiskAll *>(Current());
        // The cards stand in a column on the middle line and swap heights.
        const char *places[6][2] = {{"posx0", "320"}, {"posy0", "300"}, {"posx1", "320"},
                                    {"posy1", "480"}, {"posx2", "320"}, {"posy2", "660"}};
        // The fixture's layout has no card places of its own, so the test supplies those a real
        // layout would hold.
        for (auto &p : places) {
            Layout()->SetVariable(p[0], p[1]);
        }
    }
    // Shuffles to the end; answers the number of swaps seen.
    int ShuffleOut()
    {
        // The value 2 reports the cards as closed, which lets the shuffle begin. The numbers of
        // swaps and the speed are drawn at random, so just their ranges can be checked.
        Layout()->SetInt("cards_closed", 2);
        Step();
        EXPECT_EQ(screen->CurrentPhase(), RiskAll::Phase_Shuffling);
        const int planned = screen->SwapsLeft();
        EXPECT_GE(planned, 15);
        EXPECT_LE(planned, 29);
        EXPECT_GE(screen->Speed(), 3.0f);
        EXPECT_LE(screen->Speed(), 6.0f);
        int swaps = 0;
        int left = screen->SwapsLeft();
        for (int frame = 0; frame < 5000 && screen->CurrentPhase() == RiskAll::Phase_Shuffling; ++frame) {
            Step(0.01f);
            // A swap is seen as a change in the number left. The steps are short so that no two
            // swaps end within one frame, which would be counted as one and make the sum too
            // small.
            if (screen->SwapsLeft() != left) {
                ++swaps;
                left = screen->SwapsLeft();
                EXPECT_NE(screen->First(), screen->Second());
            }
        }
        EXPECT_EQ(swaps, planned);
        return swaps;
    }
    bool Playing(Tolva::NameHash id) const
    {
        const Tolva::SoundManager *sounds = manager->GetSoundManager();
        // The sound may be on any of the lines, and a line may be null.
        for (unsigned i = 0; i < Tolva::SoundManager::kLines; ++i) {
            if (sounds->Line(i) != nullptr && sounds->Line(i)->PlayingId() == id) {
                return true;
            }
        }
        return false;
    }
    RiskAll *screen = nullptr;
    Tolva::NameHash win = 0, miss = 0;
};

TEST_F(RiskAllTest, TheShuffleSwapsCardsUntilThePlayerMayPick)
{
    Step(0.02f, 3);
    EXPECT_EQ(screen->CurrentPhase(), RiskAll::Phase_Waiting);
    ShuffleOut();
    EXPECT_EQ(screen->CurrentPhase(), RiskAll::Phase_Picking);
    // The shuffle leaves the selection at -1, no card, so the pick has to come after it.
    EXPECT_EQ(Variable("selected_card"), "-1");
    // The cards end on the three places they started on.
    float ys[3];
    for (unsigned i = 0; i < 3; ++i) {
        EXPECT_NEAR(std::stof(Variable(("posx" + std::to_string(i)).c_str())), 320.0f, 0.01f);
        ys[i] = std::stof(Variable(("posy" + std::to_string(i)).c_str()));
    }
    // Which card lies where is random, so the heights are sorted and compared as a set. A shuffle
    // that drifted or stopped halfway would leave a height other than the three it began with.
    std::sort(ys, ys + 3);
    EXPECT_NEAR(ys[0], 300.0f, 0.01f);
    EXPECT_NEAR(ys[1], 480.0f, 0.01f);
    EXPECT_NEAR(ys[2], 660.0f, 0.01f);
}

TEST_F(RiskAllTest, APickPlaysItsSoundOpensTheCardsAndTheNextGameFollows)
{
    // Card 1 wins and the other two lose, wherever the shuffle has put them: the pick names a
    // card, not a place.
    struct Case {
        int pick;
        bool wins;
    } const cases[] = {{1, true}, {0, false}, {2, false}};
    for (const Case &c : cases) {
        // SetUp has already entered this screen and the case before has used it up, so it is left
        // and entered again to start from the waiting phase.
        Go(Snapmaw::StateId_Splash);
        Go(Snapmaw::StateId_RiskAll);
        screen = static_cast<RiskAll *>(Current());
        for (const char *name : {"posx0", "posx1", "posx2"}) {
            Layout()->SetVariable(name, "320");
        }
        ShuffleOut();
        Layout()->SetInt("selected_card", c.pick);
        Step();
        EXPECT_EQ(screen->CurrentPhase(), RiskAll::Phase_Result);
        EXPECT_EQ(Variable("open_cards"), std::to_string(c.pick));
        EXPECT_EQ(Playing(win), c.wins) << c.pick;
        EXPECT_EQ(Playing(miss), !c.wins) << c.pick;
        // 5.5 s bring no request yet; with the next 0.6 s the pause of about 6 s is over.
        Step(0.5f, 11);
        EXPECT_EQ(manager->NextState(), nullptr);
        Step(0.6f);
        EXPECT_EQ(Requested(), Snapmaw::StateId_Game);
    }
}

TEST_F(RiskAllTest, ItsLayoutPlayingOutLeadsBackToTheMenuAtAnyTime)
{
    // Starts the shuffle, so the layout ends in the middle of it and not while the screen waits
    // for the cards or a pick.
    Layout()->SetInt("cards_closed", 2);
    Step(0.02f, 5);
    Layout()->SetInt("finished", 1);
    Step(0.02f, 2);
    EXPECT_EQ(Requested(), Snapmaw::StateId_MainMenu);
    EXPECT_FALSE(Current()->KeepsMusic());
    EXPECT_EQ(Variable("musicfade", Tolva::LayoutSlot_Exit), "0.000000");
}

} // namespace

TEST_F(ScreensTest, EscTakesEachScreensOwnWayBack)
{
    // Handled is what OnBack answers: whether the screen took the key. The game is left out here
    // because it asks before it leaves, which has its own tests.
    struct Case {
        uint32_t screen;
        bool handled;
        uint32_t expected; // 99: nothing requested
    } const cases[] = {
        {Snapmaw::StateId_MainMenu, true, Snapmaw::StateId_Quit},
        {Snapmaw::StateId_Options, true, Snapmaw::StateId_MainMenu},
        {Snapmaw::StateId_SelectPlayer, true, Snapmaw::StateId_MainMenu},
        {Snapmaw::StateId_DoubleOrNothing, true, Snapmaw::StateId_MainMenu},
        {Snapmaw::StateId_RiskAll, true, Snapmaw::StateId_MainMenu},
        {Snapmaw::StateId_Quit, false, 99u},
    };
    for (const Case &c : cases) {
        Go(c.screen);
        Step();
        EXPECT_EQ(Current()->OnBack(), c.handled) << c.screen;
        // For the quit screen this shows that a refused key also leaves no request behind.
        EXPECT_EQ(Requested(), c.expected) << c.screen;
        Go(Snapmaw::StateId_Splash);
    }
    // The splash has no way back; a choice already made on the decision
    // screen is not undone.
    EXPECT_FALSE(Current()->OnBack());
    Go(Snapmaw::StateId_DoubleOrNothing);
    // The choice has already asked for the cards. Esc must neither be taken nor put the menu in
    // place of that request.
    Layout()->SetInt("choice", 2);
    Step();
    EXPECT_FALSE(Current()->OnBack());
    EXPECT_EQ(Requested(), Snapmaw::StateId_RiskAll);
}
