// Touch input: the view rectangle the game is drawn in, the touch events the
// host pushes, and the fingers that screens read.
#pragma once

#include "engine/core/Vector.h"

namespace Tolva {

// The part of the GL panel that shows the game, in panel pixels with GL's
// bottom-left origin. All zero until the first viewport is computed.
struct View {
    int left = 0;
    int bottom = 0;
    int width = 0;
    int height = 0;
};

void SetView(int left, int bottom, int width, int height);
const View &GetView();
// A panel position in pixels (top-left origin) as a position normalised to the view.
Vector2 WindowToView(float x, float y);

enum TouchPhase {
    TouchPhase_Up = 0,   // the touch ended here
    TouchPhase_Idle = 1, // no touch; as an event it ends the touch where it was
    TouchPhase_Down = 2, // the touch began here
    TouchPhase_Move = 3, // the held touch moved here
};

struct TouchEvent {
    float x = 0.0f;    // panel pixels, left = 0
    float y = 0.0f;    // panel pixels, top = 0
    int phase = TouchPhase_Idle;
    double time = 0.0; // seconds; 0 or less means now
    int id = 0;        // the same id while one finger is held
};

struct Input_Finger {
    int id = 0;
    bool active = false;
    Vector2 position;
    int phase = TouchPhase_Idle;
    // The touch began after the last frame started: no frame has seen it yet.
    bool fresh = false;
    // The touch began after the frame before this one started: this frame is
    // the first to see it.
    bool began = false;
    // The touch ended before any frame saw it; the end is held back until the
    // next frame, so that one frame sees the touch begin and the next sees it end.
    bool ending = false;
    TouchEvent end;

    bool IsPressed() const { return phase > TouchPhase_Idle; }
};

class Input {
public:
    Input();
    ~Input();
    Input(const Input &) = delete;
    Input &operator=(const Input &) = delete;

    // Replaces the fingers with n idle ones when n differs from the current count.
    void SetFingerCount(unsigned n);
    // Feeds one touch event. A touch that begins and ends between two frames
    // (a quick tap) is not lost: the next frame sees it pressed where it began,
    // and the frame after sees it released where it ended.
    void Push(const TouchEvent &event);
    // Ends the taps that the previous frame saw, then counts the pressed
    // fingers; the first step of every frame.
    void BeginFrame();

    unsigned PressedCount() const { return m_pressedCount; }
    // No finger is on the screen, nor has one come or gone unseen by a frame.
    bool IsIdle() const;
    unsigned FingerCount() const { return m_fingerCount; }
    bool IsPressed(unsigned i) const;
    // The finger's touch is new in this frame (it may have taken the place of
    // one with the same id that ended since the last frame).
    bool Began(unsigned i) const { return i < m_fingerCount && m_fingers[i].began; }
    const Vector2 &Position(unsigned i) const;
    int FingerId(unsigned i) const;

private:
    static void Apply(Input_Finger &finger, const TouchEvent &event);

    Input_Finger *m_fingers = nullptr;
    unsigned m_fingerCount = 0;
    unsigned m_pressedCount = 0;
    Vector2 m_fallback;
};

} // namespace Tolva
