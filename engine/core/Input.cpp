#include "engine/core/Input.h"

#include <ctime>

namespace Tolva {

namespace {
View g_view;
} // namespace

void SetView(int left, int bottom, int width, int height)
{
    g_view.left = left;
    g_view.bottom = bottom;
    g_view.width = width;
    g_view.height = height;
}

const View &GetView()
{
    return g_view;
}

Vector2 WindowToView(float x, float y)
{
    // The panel's y counts from the top while the view's bottom is its bottom
    // margin; the letterbox margins are equal (or one pixel apart), so the same
    // subtraction serves both axes.
    return Vector2((x - static_cast<float>(g_view.left)) / static_cast<float>(g_view.width),
                   (y - static_cast<float>(g_view.bottom)) / static_cast<float>(g_view.height));
}

Input::Input()
{
    SetFingerCount(10);
}

Input::~Input()
{
    delete[] m_fingers;
}

void Input::SetFingerCount(unsigned n)
{
    if (n == m_fingerCount) {
        return;
    }
    delete[] m_fingers;
    m_fingers = n > 0 ? new Input_Finger[n] : nullptr;
    m_fingerCount = n;
    m_pressedCount = 0;
}

void Input::Apply(Input_Finger &finger, const TouchEvent &event)
{
    if (!finger.active) {
        finger.active = true;
        finger.id = event.id;
        finger.fresh = true;
    }
    if (event.phase <= TouchPhase_Idle && finger.fresh) {
        // No frame has seen this touch: keep it pressed for one frame.
        finger.ending = true;
        finger.end = event;
        return;
    }
    finger.phase = event.phase;
    if (event.phase != TouchPhase_Idle) {
        finger.position.Set(event.x, event.y);
    }
    if (event.phase <= TouchPhase_Idle) {
        finger.active = false;
    }
}

void Input::Push(const TouchEvent &event)
{
    TouchEvent local = event;
    const Vector2 inView = WindowToView(event.x, event.y);
    local.x = inView.x;
    local.y = inView.y;
    if (local.time <= 0.0) {
        local.time = static_cast<double>(std::time(nullptr));
    }
    // A finger whose tap is ending takes no more events: a new touch with its
    // id starts in another finger.
    for (unsigned i = 0; i < m_fingerCount; ++i) {
        if (m_fingers[i].active && !m_fingers[i].ending && m_fingers[i].id == local.id) {
            Apply(m_fingers[i], local);
            return;
        }
    }
    for (unsigned i = 0; i < m_fingerCount; ++i) {
        if (!m_fingers[i].active) {
            Apply(m_fingers[i], local);
            return;
        }
    }
    // Every finger is held: the event is dropped.
}

void Input::BeginFrame()
{
    unsigned pressed = 0;
    for (unsigned i = 0; i < m_fingerCount; ++i) {
        Input_Finger &finger = m_fingers[i];
        if (finger.ending && !finger.fresh) {
            finger.ending = false;
            Apply(finger, finger.end);
        }
        finger.began = finger.fresh;
        finger.fresh = false;
        if (finger.IsPressed()) {
            ++pressed;
        }
    }
    m_pressedCount = pressed;
}

bool Input::IsIdle() const
{
    for (unsigned i = 0; i < m_fingerCount; ++i) {
        if (m_fingers[i].active || m_fingers[i].fresh || m_fingers[i].ending) {
            return false;
        }
    }
    return true;
}

bool Input::IsPressed(unsigned i) const
{
    return i < m_fingerCount && m_fingers[i].IsPressed();
}

const Vector2 &Input::Position(unsigned i) const
{
    return i < m_fingerCount ? m_fingers[i].position : m_fallback;
}

int Input::FingerId(unsigned i) const
{
    return i < m_fingerCount ? m_fingers[i].id : 0;
}

} // namespace Tolva
