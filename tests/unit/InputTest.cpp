/*
 * Feeds hand-made touch events to an Input and checks which finger each touch takes, when its
 * press and release become visible, and how pixels turn into fractions of the view. Push delivers
 * an event and BeginFrame marks a frame boundary; whether a boundary fell between a Down and its
 * Up decides if the release shows at once or a frame later. The view is set outside the Input
 * object, so the fixture sets it again for each test. The closing test covers FrameTimer with a
 * real sleep.
 */
#include "engine/core/FrameTimer.h"
#include "engine/core/Input.h"
#include "engine/core/Util.h"

#include <gtest/gtest.h>

using namespace Tolva;

namespace {

// Events that leave out the id share id 1, so they belong to one touch, as a mouse's do.
TouchEvent Event(float x, float y, int phase, int id = 1)
{
    TouchEvent e;
    e.x = x;
    e.y = y;
    e.phase = phase;
    e.time = -1;
    e.id = id;
    return e;
}

class InputTest : public ::testing::Test {
protected:
    // One test changes the view, so each starts again from 640 x 960, on which the expected
    // fractions rest: x 320 gives 320 / 640 = 0.5.
    void SetUp() override { SetView(0, 0, 640, 960); }
    Input input;
};

} // namespace

TEST_F(InputTest, MouseIsAlwaysFingerZero)
{
    EXPECT_EQ(input.FingerCount(), 10u);
    input.Push(Event(320, 480, TouchPhase_Down));
    input.BeginFrame();
    EXPECT_TRUE(input.IsPressed(0));
    EXPECT_EQ(input.PressedCount(), 1u);
    EXPECT_FLOAT_EQ(input.Position(0).x, 0.5f);
    EXPECT_FLOAT_EQ(input.Position(0).y, 0.5f);
    EXPECT_EQ(input.FingerId(0), 1);

    input.Push(Event(64, 96, TouchPhase_Move));
    EXPECT_TRUE(input.IsPressed(0));
    EXPECT_FLOAT_EQ(input.Position(0).x, 0.1f);
    EXPECT_FALSE(input.IsPressed(1));

    // A frame has already seen this touch, so the Up frees finger 0 at once and the following Down
    // takes it again instead of finger 1.
    input.Push(Event(0, 0, TouchPhase_Up));
    input.Push(Event(640, 960, TouchPhase_Down));
    EXPECT_TRUE(input.IsPressed(0));
    EXPECT_FLOAT_EQ(input.Position(0).x, 1.0f);
    EXPECT_FALSE(input.IsPressed(1));
}

TEST_F(InputTest, ATapBetweenTwoFramesIsSeenBeginningAndEnding)
{
    // A click as xdotool or a quick finger makes it: down and up before the next frame.
    input.Push(Event(320, 480, TouchPhase_Down));
    // No frame has seen the Down yet, so the release waits: the first BeginFrame shows the press
    // at 0.5, the second the release at 160 / 640 = 0.25.
    input.Push(Event(160, 240, TouchPhase_Up));
    input.BeginFrame();
    EXPECT_TRUE(input.IsPressed(0)) << "the frame after the tap sees it begin";
    EXPECT_EQ(input.PressedCount(), 1u);
    EXPECT_FLOAT_EQ(input.Position(0).x, 0.5f);
    EXPECT_FLOAT_EQ(input.Position(0).y, 0.5f);
    input.BeginFrame();
    EXPECT_FALSE(input.IsPressed(0)) << "the frame after that sees it end";
    EXPECT_EQ(input.PressedCount(), 0u);
    EXPECT_FLOAT_EQ(input.Position(0).x, 0.25f);
    EXPECT_FLOAT_EQ(input.Position(0).y, 0.25f);

    // A second tap with the same id before that frame starts in the next finger
    // and is seen the same way; the first still ends on time.
    input.Push(Event(320, 480, TouchPhase_Down));
    input.Push(Event(320, 480, TouchPhase_Up));
    input.BeginFrame();
    // Finger 0 still holds its delayed release here, so the same id has to start in finger 1.
    input.Push(Event(64, 96, TouchPhase_Down));
    input.Push(Event(64, 96, TouchPhase_Up));
    input.BeginFrame();
    EXPECT_FALSE(input.IsPressed(0));
    EXPECT_TRUE(input.IsPressed(1));
    input.BeginFrame();
    EXPECT_EQ(input.PressedCount(), 0u);

    // A touch that a frame has seen ends at once.
    input.Push(Event(320, 480, TouchPhase_Down));
    input.BeginFrame();
    input.Push(Event(0, 0, TouchPhase_Up));
    EXPECT_FALSE(input.IsPressed(0));
}

TEST_F(InputTest, IdleEventEndsTheTouchWithoutMoving)
{
    input.Push(Event(320, 480, TouchPhase_Down));
    input.BeginFrame();
    // Unlike an Up, an Idle event's coordinates are ignored: the position stays at 0.5 instead of
    // jumping to 0.
    input.Push(Event(0, 0, TouchPhase_Idle));
    EXPECT_FALSE(input.IsPressed(0));
    EXPECT_FLOAT_EQ(input.Position(0).x, 0.5f);
}

TEST_F(InputTest, ElevenTouchesAndOutOfRangeQueries)
{
    // Ids 1 to 10 fill fingers 0 to 9 in order; the eleventh finds none free and is dropped.
    for (int id = 1; id <= 11; ++id) {
        input.Push(Event(static_cast<float>(id), 0, TouchPhase_Down, id));
    }
    input.BeginFrame();
    EXPECT_EQ(input.PressedCount(), 10u);
    for (unsigned i = 0; i < 10; ++i) {
        EXPECT_EQ(input.FingerId(i), static_cast<int>(i + 1));
    }
    // Index 10 is one past the last finger; such queries answer unpressed, id 0 and position 0.
    EXPECT_FALSE(input.IsPressed(10));
    EXPECT_EQ(input.FingerId(10), 0);
    EXPECT_FLOAT_EQ(input.Position(10).x, 0.0f);
    EXPECT_FLOAT_EQ(input.Position(99).y, 0.0f);

    // Releasing one frees its finger for the next new touch.
    input.Push(Event(0, 0, TouchPhase_Up, 4));
    input.Push(Event(0, 0, TouchPhase_Down, 12));
    EXPECT_EQ(input.FingerId(3), 12);
}

TEST_F(InputTest, MoveWithoutADownStartsATouch)
{
    input.Push(Event(320, 480, TouchPhase_Move, 5));
    EXPECT_TRUE(input.IsPressed(0));
    EXPECT_EQ(input.FingerId(0), 5);
}

TEST_F(InputTest, PositionsAreRelativeToTheView)
{
    // A pillarboxed view of 533 x 800 at 373 in a 1280 x 800 panel.
    SetView(373, 0, 533, 800);
    // (639.5 - 373) / 533 = 0.5: the view's origin is subtracted before dividing by its size.
    input.Push(Event(373 + 266.5f, 400, TouchPhase_Down));
    EXPECT_NEAR(input.Position(0).x, 0.5f, 1e-6f);
    EXPECT_NEAR(input.Position(0).y, 0.5f, 1e-6f);
    // In the black border the position falls below 0, and the finger is still pressed.
    input.Push(Event(100, 400, TouchPhase_Move));
    // (100 - 373) / 533 is about -0.51; positions are not clamped to the view.
    EXPECT_LT(input.Position(0).x, 0.0f);
    EXPECT_TRUE(input.IsPressed(0));
}

TEST_F(InputTest, SetFingerCountReplacesTheFingers)
{
    input.Push(Event(320, 480, TouchPhase_Down));
    input.SetFingerCount(10); // same count: nothing changes
    EXPECT_TRUE(input.IsPressed(0));
    // A different count discards the touches in progress.
    input.SetFingerCount(2);
    EXPECT_EQ(input.FingerCount(), 2u);
    EXPECT_FALSE(input.IsPressed(0));
    input.Push(Event(1, 1, TouchPhase_Down, 1));
    input.Push(Event(1, 1, TouchPhase_Down, 2));
    input.Push(Event(1, 1, TouchPhase_Down, 3));
    input.BeginFrame();
    EXPECT_EQ(input.PressedCount(), 2u);
}

TEST(FrameTimer, ResetAndTick)
{
    FrameTimer timer;
    // Before the first Tick there is no measured interval, so one frame at 60 Hz is reported.
    EXPECT_DOUBLE_EQ(timer.ElapsedSeconds(), 1.0 / 60.0);
    timer.Tick();
    EXPECT_GE(timer.ElapsedSeconds(), 0.0);
    EXPECT_LT(timer.ElapsedSeconds(), 1.0);
    SleepMilliseconds(20);
    timer.Tick();
    // Only a lower bound, since a sleep may last longer than asked.
    EXPECT_GE(timer.ElapsedSeconds(), 0.02);
    EXPECT_NEAR(timer.ElapsedMilliseconds(), timer.ElapsedSeconds() * 1000.0, 1e-9);
    timer.Reset();
    EXPECT_DOUBLE_EQ(timer.ElapsedSeconds(), 1.0 / 60.0);
}
