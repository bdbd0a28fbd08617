// The crocodile, the chips and the fly, driven by scripted touches.
#include "tests/game/GameFixture.h"

#include "engine/audio/SoundManager.h"

#include <cmath>

using namespace Snapmaw;
using GameTest::GameFixture;

namespace {

// Drives the crocodile alone, with no screen around it: a test pushes touches, and Frame turns
// them into one update. The fixture seeds the random numbers before each test, but which tooth
// bites is still asked through BitingTooth, so no test depends on a certain draw.
class CrocodileTest : public GameFixture {
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        crocodile = GetCrocodile(manager->GetSoundManager());
        crocodile->SetMode(Crocodile_Mode_Game);
    }
    // One frame: the touches pushed since the last frame count from now.
    Crocodile_Result Frame(float dt = 0.02f)
    {
        // The touches pushed so far must be counted before the update, or the crocodile would
        // still see the fingers of the frame before.
        BeginFrame();
        return crocodile->Update(dt, *input, true);
    }
    // A tap on a point: a frame with the finger down, then one with it up.
    Crocodile_Result Tap(const Tolva::Vector2 &p)
    {
        // The answer kept is that of the frame with the finger down, where a press takes effect.
        // The second frame lets the crocodile see the finger gone, without which the next tap
        // would count as the same touch held on.
        Press(p.x, p.y);
        const Crocodile_Result result = Frame();
        Release();
        Frame();
        return result;
    }
    // The tooth after the biting one, wrapping round: with biting tooth 9 it is tooth 0. It
    // follows the current draw, so an index taken before SetMode may be the biting tooth
    // afterwards.
    unsigned SafeTooth() const { return (crocodile->BitingTooth() + 1) % 10; }

    Crocodile *crocodile = nullptr;
};

TEST_F(CrocodileTest, ATouchPressesAToothOnlyWithinItsRadius)
{
    // The radius is 32 pixels and the edge itself misses. The last case tells a circle from a
    // square: 22.7 on both axes is about 32.1 from the middle, although each offset alone is well
    // inside.
    struct Case {
        float dx, dy;
        bool hits;
    } const cases[] = {
        {0.0f, 0.0f, true}, {31.9f, 0.0f, true}, {0.0f, -31.9f, true},
        {32.0f, 0.0f, false}, {0.0f, 32.0f, false}, {22.7f, 22.7f, false},
    };
    for (const Case &c : cases) {
        crocodile->SetMode(Crocodile_Mode_Game);
        Frame(); // the touch held over from SetMode is gone
        // Asked after SetMode, because each new game draws its biting tooth again and makes this
        // tooth free to press.
        const unsigned i = SafeTooth();
        const Tolva::Vector2 p(ToothScreenPoints[i].x + c.dx, ToothScreenPoints[i].y + c.dy);
        EXPECT_EQ(Tap(p), c.hits ? Crocodile_Result_ToothPressed : Crocodile_Result_Nothing)
            << "offset " << c.dx << ", " << c.dy;
        EXPECT_EQ(crocodile->GetTooth(i).IsPressed(), c.hits);
    }
}

TEST_F(CrocodileTest, OnlyAFreshSingleTouchPresses)
{
    // No frame runs between SetMode in SetUp and this first press. That is what makes the touch
    // count as held from before the game; a call of Frame here would turn it into a fresh one.
    const Tolva::Vector2 &p = ToothScreenPoints[SafeTooth()];
    // A touch held from before the game presses nothing, however long it stays.
    Press(p.x, p.y);
    EXPECT_EQ(Frame(), Crocodile_Result_Nothing);
    EXPECT_EQ(Frame(), Crocodile_Result_Nothing);
    // Sliding onto another tooth while held presses nothing either.
    const Tolva::Vector2 &q = ToothScreenPoints[(SafeTooth() + 1) % 10];
    Move(q.x, q.y);
    EXPECT_EQ(Frame(), Crocodile_Result_Nothing);
    Release();
    Frame();
    // Two fingers coming down together press nothing.
    Press(p.x, p.y, 1);
    Press(q.x, q.y, 2);
    EXPECT_EQ(Frame(), Crocodile_Result_Nothing);
    Release(1);
    Release(2);
    Frame();
    // A fresh single touch presses, once.
    EXPECT_EQ(Tap(p), Crocodile_Result_ToothPressed);
    // A tooth that is already down does not answer a second press, so one tooth cannot count as
    // two safe moves.
    EXPECT_EQ(Tap(p), Crocodile_Result_Nothing);
    EXPECT_TRUE(crocodile->GetTooth(SafeTooth()).IsPressed());
}

TEST_F(CrocodileTest, TheMenuCrocodileIgnoresTouches)
{
    // All ten teeth are tried, the biting one among them, so this also shows that the menu
    // crocodile cannot bite.
    crocodile->SetMode(Crocodile_Mode_Menu);
    for (unsigned i = 0; i < 10; ++i) {
        Press(ToothScreenPoints[i].x, ToothScreenPoints[i].y);
        BeginFrame();
        EXPECT_EQ(crocodile->Update(0.02f, *input, true), Crocodile_Result_Nothing);
        Release();
        BeginFrame();
        EXPECT_EQ(crocodile->Update(0.02f, *input, true), Crocodile_Result_Nothing);
    }
}

TEST_F(CrocodileTest, EveryGameHasExactlyOneBiteAndNothingAfterIt)
{
    for (int game = 0; game < 5; ++game) {
        crocodile->SetMode(Crocodile_Mode_Game);
        Frame();
        int bites = 0;
        int safe = 0;
        // The teeth are tapped in order, so the safe presses before the bite number the same as
        // the biting tooth. With biting tooth 3, teeth 0, 1 and 2 go down, 3 bites, and 4 to 9
        // stay up. A tap lasts 0.04 s, so even ten of them end long before the bite's 8.5 seconds
        // do.
        for (unsigned i = 0; i < 10; ++i) {
            const Crocodile_Result r = Tap(ToothScreenPoints[i]);
            if (crocodile->IsBitten() && bites == 0) {
                EXPECT_EQ(r, Crocodile_Result_Bitten);
                EXPECT_EQ(i, crocodile->BitingTooth());
                ++bites;
            } else if (r == Crocodile_Result_ToothPressed) {
                EXPECT_FALSE(crocodile->IsBitten());
                ++safe;
            } else {
                // After the bite every frame answers the bite and no tooth goes down.
                EXPECT_EQ(r, Crocodile_Result_Bitten);
                EXPECT_FALSE(crocodile->GetTooth(i).IsPressed());
            }
        }
        EXPECT_EQ(bites, 1);
        EXPECT_EQ(safe, static_cast<int>(crocodile->BitingTooth()));
    }
}

TEST_F(CrocodileTest, TheBiteIsOverAfterThirtyFourTimerUnits)
{
    // Clears the touch held over from SetMode, or the tap on the biting tooth would be ignored.
    Frame();
    EXPECT_EQ(Tap(ToothScreenPoints[crocodile->BitingTooth()]), Crocodile_Result_Bitten);
    // The timer runs at four units a second: 8.5 seconds in all.
    const float before = crocodile->BiteTimer();
    Crocodile_Result r = Crocodile_Result_Bitten;
    int frames = 0;
    // The frame limit ends the test with a failure if the bite should not finish. A frame of 0.01
    // s adds 0.04 units, so the first value beyond 34 stays below 34.05.
    while (r == Crocodile_Result_Bitten && frames < 10000) {
        r = Frame(0.01f);
        ++frames;
    }
    EXPECT_EQ(r, Crocodile_Result_BiteOver);
    EXPECT_GT(crocodile->BiteTimer(), 34.0f);
    EXPECT_LT(crocodile->BiteTimer(), 34.05f);
    EXPECT_NEAR(frames * 0.01f, (34.0f - before) / 4.0f, 0.02f);
}

TEST_F(CrocodileTest, TheBitingToothIsDrawnAtRandomForEachGame)
{
    bool seen[10] = {};
    // With ten equally likely teeth, the chance that a given one is missed in 200 games is 0.9 to
    // the power of 200, less than one in a billion.
    for (int game = 0; game < 200; ++game) {
        crocodile->SetMode(Crocodile_Mode_Game);
        seen[crocodile->BitingTooth()] = true;
        EXPECT_EQ(crocodile->BiteToothScreenPosition().x, ToothScreenPoints[crocodile->BitingTooth()].x);
    }
    for (bool s : seen) {
        EXPECT_TRUE(s);
    }
}

class ChipsTest : public GameFixture {
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        chips = GetChips();
    }
    Chips *chips = nullptr;
};

TEST_F(ChipsTest, SeatAnglesRunClockwiseFromAboveTheCentre)
{
    // The centre is (320, 480) and y grows downwards. The last point lies 220 to the left and 380
    // above: its direction is 30.07 degrees short of a full turn, which gives 329.93.
    struct Case {
        float x, y, angle;
    } const cases[] = {
        {320, 160, 0.0f}, {640, 480, 90.0f}, {320, 800, 180.0f}, {0, 480, 270.0f}, {100, 100, 329.93f},
    };
    for (const Case &c : cases) {
        // A fresh set for each case, because a chip keeps its angle through a later placing, and
        // an angle from the case before could hide a wrong one.
        DestroyChips();
        chips = GetChips();
        PlaceChips(*chips, {Tolva::Vector2(c.x, c.y)});
        EXPECT_NEAR(chips->Get(0).angle, c.angle, 0.01f) << c.x << ", " << c.y;
    }
}

TEST_F(ChipsTest, AChipIsPlacedUpToExactlyTheCircle)
{
    // The circle has a radius of 320 around (320, 480). The first point is exactly 320 away and
    // counts as inside; the second is 320.01 away and does not. PlaceChips gives the points to
    // chips 0 and 1 in that order.
    PlaceChips(*chips, {Tolva::Vector2(320.0f, 160.0f), Tolva::Vector2(320.0f, 159.99f)});
    EXPECT_TRUE(chips->Get(0).placed);
    EXPECT_FALSE(chips->Get(1).placed);
    EXPECT_EQ(chips->PlacedCount(), 1u);
}

TEST_F(ChipsTest, TouchesTakeTheLowerChipAndNeverAHeldOne)
{
    chips->SetMode(ChipsMode_Select);
    // Chips 0 (50, 58) and 1 (127.14, 106) are both within 50 of (88, 80).
    Press(88.0f, 80.0f, 1);
    BeginFrame();
    chips->Update(0.01f, *input, true, false);
    EXPECT_TRUE(chips->Get(0).dragged);
    EXPECT_FALSE(chips->Get(1).dragged);
    EXPECT_TRUE(chips->WasTouched());
    // A second finger on the held chip takes the free one beside it.
    Press(chips->Get(0).position.x, chips->Get(0).position.y + 30.0f, 2);
    BeginFrame();
    chips->Update(0.01f, *input, true, false);
    EXPECT_EQ(chips->Get(0).touchId, 1);
    EXPECT_EQ(chips->Get(1).touchId, 2);
    // The chip follows its own finger.
    Move(300.0f, 300.0f, 1);
    BeginFrame();
    chips->Update(0.01f, *input, true, false);
    EXPECT_FLOAT_EQ(chips->Get(0).position.x, 300.0f);
    // Without permission to drag nothing moves.
    Move(200.0f, 200.0f, 1);
    BeginFrame();
    chips->Update(0.01f, *input, false, false);
    EXPECT_FLOAT_EQ(chips->Get(0).position.x, 300.0f);
    EXPECT_FALSE(chips->WasTouched());
}

// A drag that ends and a new one that begins with the same id before a
// frame sees the end (the mouse on a busy machine): the new touch takes the
// chip under it, not the one the last touch held.
TEST_F(ChipsTest, ANewTouchWithTheLastOnesIdTakesTheChipUnderIt)
{
    chips->SetMode(ChipsMode_Select);
    const Tolva::Vector3 first = Chips::HomePlace(0), second = Chips::HomePlace(2);
    auto frame = [&] {
        BeginFrame();
        chips->Update(0.01f, *input, true, false);
    };
    Press(first.x, first.y);
    frame();
    Move(320.0f, 200.0f);
    frame();
    // Both events reach the input before the next BeginFrame, and both carry id 1, so the frame
    // sees a finger down before and after. Matching by id alone would go on dragging chip 0 to
    // (560, 600).
    Release();
    Press(second.x, second.y); // before a frame has seen the release
    frame();
    Move(560.0f, 600.0f);
    frame();
    EXPECT_FLOAT_EQ(chips->Get(0).position.x, 320.0f);
    EXPECT_FLOAT_EQ(chips->Get(2).position.x, 560.0f);
    EXPECT_FLOAT_EQ(chips->Get(2).position.y, 600.0f);
}

TEST_F(ChipsTest, AChipDroppedOnTheCentreKeepsItsAngle)
{
    // At the centre there is no direction to work an angle from, so the 90 degrees of this first
    // placing must survive the second.
    PlaceChips(*chips, {Tolva::Vector2(640.0f, 480.0f)});
    PlaceChips(*chips, {Tolva::Vector2(320.0f, 480.0f)});
    EXPECT_NEAR(chips->Get(0).angle, 90.0f, 0.01f);
}

TEST_F(ChipsTest, WaitingChipsFadeToAThirdAndPlacedOnesToFull)
{
    PlaceChips(*chips, {Tolva::Vector2(320.0f, 300.0f)});
    // Five seconds in all, enough for both fades to reach their ends, so the values can be
    // compared exactly.
    for (int i = 0; i < 100; ++i) {
        chips->Update(0.05f, *input, true, false);
    }
    EXPECT_FLOAT_EQ(chips->Get(0).alpha, 1.0f);
    EXPECT_FLOAT_EQ(chips->Get(1).alpha, Chips::kWaitingAlpha);
}

TEST_F(ChipsTest, TurnsNeedTwoPlacedChipsAndTheSwitch)
{
    PlaceChips(*chips, {Tolva::Vector2(320.0f, 300.0f)});
    settings->Set(Tolva::Setting_MultiPlayer, true);
    EXPECT_FALSE(chips->IsMultiPlayer()); // one player
    PlaceChips(*chips, {Tolva::Vector2(320.0f, 300.0f), Tolva::Vector2(500.0f, 480.0f)});
    EXPECT_TRUE(chips->IsMultiPlayer());
    settings->Set(Tolva::Setting_MultiPlayer, false);
    EXPECT_FALSE(chips->IsMultiPlayer()); // the switch is off
    // Without turns there is no start player, and the calls that deal with turns do nothing: the
    // current chip stays 0 and its angle counts as 0. Callers must expect the null answer.
    EXPECT_EQ(chips->ChooseStartPlayer(), nullptr);
    EXPECT_EQ(chips->Current(), 0u);
    EXPECT_EQ(chips->CurrentAngle(), 0.0f);
    chips->NextPlayer();
    EXPECT_EQ(chips->Current(), 0u);
    // In play no chip shows.
    chips->SetMode(ChipsMode_Play);
    for (int i = 0; i < 50; ++i) {
        chips->Update(0.05f, *input, false, false);
    }
    for (unsigned i = 0; i < Chips::kCount; ++i) {
        EXPECT_EQ(chips->Get(i).alpha, 0.0f);
    }
}

TEST_F(ChipsTest, TheStartPlayerSortsTheSeatsAndTurnsGoRoundTheCircle)
{
    settings->Set(Tolva::Setting_MultiPlayer, true);
    // Chips 0, 1, 2 at 270, 90 and 180 degrees.
    PlaceChips(*chips, {Tolva::Vector2(0.0f, 480.0f), Tolva::Vector2(640.0f, 480.0f), Tolva::Vector2(320.0f, 800.0f)});
    const Chip *first = chips->ChooseStartPlayer();
    ASSERT_NE(first, nullptr);
    // Sorting moves the chips themselves between the indices, so a chip's index from before this
    // call names another chip after it. The answer is the chip at its new place.
    EXPECT_EQ(first, &chips->Get(chips->Current()));
    for (unsigned i = 1; i < Chips::kCount; ++i) {
        EXPECT_LE(chips->Get(i - 1).angle, chips->Get(i).angle);
    }
    // The placed chips now sit at the end of the order: 90, 180, 270 degrees,
    // and the turns go round them from the drawn player on.
    const float cycle[3] = {90.0f, 180.0f, 270.0f};
    const unsigned start = chips->Current();
    ASSERT_GE(start, 5u);
    for (unsigned turn = 0; turn < 4; ++turn) {
        // Start lies from 5 to 7. With start 6 the turns give 180, 270, 90 and again 180 degrees:
        // the fourth turn proves the wrap.
        EXPECT_FLOAT_EQ(chips->Get(chips->Current()).angle, cycle[(start - 5 + turn) % 3]) << turn;
        chips->NextPlayer();
    }
}

TEST_F(ChipsTest, NextPlayerWrapsToTheFirstPlacedChip)
{
    settings->Set(Tolva::Setting_MultiPlayer, true);
    chips->SetMode(ChipsMode_Select);
    // The places are set by hand to leave gaps in the order; NextPlayer has to skip the free chips
    // between them.
    for (unsigned i : {1u, 4u, 6u}) {
        chips->Get(i).placed = true;
    }
    chips->Update(0.01f, *input, true, false); // recounts the placed chips
    ASSERT_TRUE(chips->IsMultiPlayer());
    const unsigned expected[] = {1, 4, 6, 1};
    for (unsigned want : expected) {
        chips->NextPlayer();
        EXPECT_EQ(chips->Current(), want);
    }
}

TEST_F(ChipsTest, InPlayTheCurrentChipShowsAfterASecondAndVanishesAtTheBite)
{
    settings->Set(Tolva::Setting_MultiPlayer, true);
    PlaceChips(*chips, {Tolva::Vector2(0.0f, 480.0f), Tolva::Vector2(640.0f, 480.0f)});
    chips->ChooseStartPlayer();
    chips->SetMode(ChipsMode_Play);
    // The time in play is now 0.9 s, still short of the second for which the chip stays hidden.
    chips->Update(0.9f, *input, false, false);
    EXPECT_EQ(chips->Get(chips->Current()).alpha, 0.0f);
    // At 1.1 s the chip shows, and the whole step counts for the fade, not just the 0.1 s past the
    // second: 0.2 times 3 per second gives 0.6. Another 0.2 s would give 1.2, which is held at 1.
    chips->Update(0.2f, *input, false, false);
    EXPECT_NEAR(chips->Get(chips->Current()).alpha, 0.6f, 1e-4f);
    chips->Update(0.2f, *input, false, false);
    EXPECT_EQ(chips->Get(chips->Current()).alpha, 1.0f);
    // The last argument tells of the bite. The chip then fades faster, at 7 per second: 1 less 0.7
    // leaves 0.3.
    chips->Update(0.1f, *input, false, true);
    EXPECT_NEAR(chips->Get(chips->Current()).alpha, 0.3f, 1e-4f);
}

class FlyTest : public GameFixture {
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        fly = CreateOrRestFly(manager->GetSoundManager());
    }
    void Frames(int n, float dt = 0.01f)
    {
        for (int i = 0; i < n; ++i) {
            BeginFrame();
            fly->Update(dt, *input);
        }
    }
    Fly *fly = nullptr;
};

TEST_F(FlyTest, ABusyFlyIgnoresStartAndDrawsNoNumber)
{
    fly->Start(1.0f, 2.0f, 0.5f, Tolva::Vector2(300, 300), 30.0f);
    ASSERT_EQ(fly->State(), FlyState_Waiting);
    // A copy of the generator before the call. If Start drew even one number, the two would then
    // stand at different places and their next numbers would differ.
    Tolva::Random copy = Tolva::GlobalRandom();
    fly->Start(1.0f, 9.0f, 9.0f, Tolva::Vector2(10, 10), 1.0f);
    EXPECT_EQ(copy.Next(), Tolva::GlobalRandom().Next());
    EXPECT_FLOAT_EQ(fly->Stay(), 2.0f);
}

TEST_F(FlyTest, StartHonoursItsChance)
{
    int started = 0;
    // Each try has a chance of 0.02, so about 100 of 5000 start, with a spread of about 10. Leave
    // puts a waiting fly back to rest; without it the later tries would meet a busy fly and be
    // ignored.
    for (int i = 0; i < 5000; ++i) {
        fly->Start(0.02f, 1.0f, 1.0f, Tolva::Vector2(300, 300), 30.0f);
        if (fly->State() == FlyState_Waiting) {
            ++started;
            fly->Leave();
        }
    }
    EXPECT_NEAR(started, 100, 35);
    fly->Start(1.0f, 1.0f, 1.0f, Tolva::Vector2(300, 300), 30.0f);
    EXPECT_EQ(fly->State(), FlyState_Waiting);
}

TEST_F(FlyTest, AVisitComesLandsNearItsPointAndLeaves)
{
    const Tolva::Vector2 point(400, 600);
    // Stays 1 s after a wait of 0.5 s. The target is drawn on the circle of 32 pixels around the
    // point, hence the exact distance checked below.
    fly->Start(1.0f, 1.0f, 0.5f, point, 32.0f);
    const float dx = fly->Target().x - point.x;
    const float dy = fly->Target().y - point.y;
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 32.0f, 1e-3f);
    // At 0.49 s the wait of 0.5 s is still running; the two frames after that take it to 0.51 s.
    Frames(49);
    EXPECT_EQ(fly->State(), FlyState_Waiting);
    Frames(2);
    EXPECT_EQ(fly->State(), FlyState_FlyingIn);
    Frames(60);
    ASSERT_EQ(fly->State(), FlyState_Landed);
    // It stops where its distance ran out: within one step of the target.
    const float ex = fly->Position().x - fly->Target().x;
    const float ey = fly->Position().y - fly->Target().y;
    EXPECT_LT(std::sqrt(ex * ex + ey * ey), 20.0f);
    // These 1.01 s outlast the stay of 1 s.
    Frames(101);
    EXPECT_EQ(fly->State(), FlyState_FlyingOff);
    Frames(60);
    EXPECT_EQ(fly->State(), FlyState_Resting);
}

TEST_F(FlyTest, ATouchNearTheLandedFlyShoosIt)
{
    for (float distance : {79.0f, 79.9f, 80.1f}) {
        // Puts the fly back to rest, since one still flying off or landed from the case before
        // would ignore Start.
        CreateOrRestFly(manager->GetSoundManager());
        // No wait and a distance of 0, so the fly makes straight for the point. The stay of 5 s is
        // far longer than the 0.8 s run before the touch, so it cannot leave by itself.
        fly->Start(1.0f, 5.0f, 0.0f, Tolva::Vector2(300, 300), 0.0f);
        Frames(80);
        ASSERT_EQ(fly->State(), FlyState_Landed);
        Press(fly->Position().x + distance, fly->Position().y);
        Frames(1);
        EXPECT_EQ(fly->State(), distance < 80.0f ? FlyState_FlyingOff : FlyState_Landed) << distance;
        Release();
        Frames(1);
    }
}

TEST_F(FlyTest, LeaveCancelsAWaitingVisitAndShortensALandedOne)
{
    fly->Start(1.0f, 5.0f, 1.0f, Tolva::Vector2(300, 300), 10.0f);
    fly->Leave();
    EXPECT_EQ(fly->State(), FlyState_Resting);
    fly->Start(1.0f, 5.0f, 0.0f, Tolva::Vector2(300, 300), 10.0f);
    Frames(2);
    ASSERT_EQ(fly->State(), FlyState_FlyingIn);
    // A fly on its way in is not turned round: it still lands, but its stay of 5 s is gone and the
    // next frame sends it off.
    fly->Leave();
    while (fly->State() == FlyState_FlyingIn) {
        Frames(1);
    }
    EXPECT_EQ(fly->State(), FlyState_Landed);
    Frames(1);
    EXPECT_EQ(fly->State(), FlyState_FlyingOff);
}

} // namespace
