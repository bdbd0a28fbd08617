/*
 * Takes one fly through a visit as a small state machine: Start arms it, Update carries it through
 * the wait, the flight in, the sit and the flight off, and Draw shows it in the last three. Its
 * place is kept as an angle and a distance round a fixed target and turned into a position on each
 * flying frame. Start acts only on a resting fly, so a second call cannot redirect a visit under
 * way. One shared instance is reached through the free functions at the end; GetFly answers null
 * until CreateOrRestFly has run.
 */
#include "game/Fly.h"

#include "engine/audio/SoundManager.h"
#include "engine/core/Input.h"
#include "engine/core/Random.h"
#include "engine/data/Resources.h"
#include "game/ContentNames.h"
#include "game/Sprite.h"

#include <cmath>

namespace Snapmaw {

namespace {

Fly *s_fly = nullptr;

constexpr float kSpeed = 2000.0f;      // reference pixels per second in and out
constexpr float kFarAway = 1000.0f;    // where a visit starts and ends
// A leg of 1000 pixels at 2000 a second lasts 0.5 s, so coming in turns about 100 degrees and
// leaving about 25.
constexpr float kSpiralIn = 200.0f;    // degrees per second while coming
constexpr float kSpiralOut = 50.0f;    // degrees per second while leaving

Tolva::Vector2 OnCircle(const Tolva::Vector2 &centre, float radius, float degrees)
{
    const float a = degrees * Tolva::kDegToRad;
    return Tolva::Vector2(centre.x + radius * std::cos(a), centre.y + radius * std::sin(a));
}

} // namespace

Fly::Fly(Tolva::SoundManager *sounds) : m_sounds(sounds)
{
    m_texture = Tolva::Resources::Instance()->Get<Tolva::Texture2D>(kFlyTexture);
}

void Fly::Start(float chance, float stay, float delay, const Tolva::Vector2 &point, float radius)
{
    if (m_state != FlyState_Resting) {
        return;
    }
    const float r = Tolva::RandomFloat();
    if (!(r <= chance)) {
        return;
    }
    m_state = FlyState_Waiting;
    const float tx = 0.5f - Tolva::RandomFloat();
    const float ty = 0.5f - Tolva::RandomFloat();
    m_target.Set(tx, ty);
    // Stretches the random offset to exactly `radius`: (0.3, 0.4) has length 0.5, so radius 32
    // gives (19.2, 25.6). An offset too short to divide by is kept, leaving the target practically
    // on the point.
    const float length = std::sqrt(m_target.LengthSquared());
    if (length > 0.001f) {
        m_target.Set(tx * radius / length, ty * radius / length);
    }
    m_target.Add(point);
    m_stay = stay;
    m_delay = delay;
    m_angle = 360.0f * Tolva::RandomFloat();
    m_distance = kFarAway + 100.0f * Tolva::RandomFloat();
    m_buzz = m_sounds != nullptr ? m_sounds->Load(kFlySound) : 0;
}

// A fly in the air still lands first; its zero stay then sends it off on the next update.
void Fly::Leave()
{
    if (m_state == FlyState_Waiting) {
        m_state = FlyState_Resting;
    } else if (m_state == FlyState_FlyingIn || m_state == FlyState_Landed) {
        m_stay = 0.0f;
    }
}

void Fly::Update(float dt, const Tolva::Input &input)
{
    const float step = kSpeed * dt;
    if (m_state == FlyState_Waiting) {
        m_delay -= dt;
        if (m_delay > 0.0f) {
            return;
        }
        // Control goes on into the switch, so the first step inward happens in the frame the delay
        // ends.
        m_state = FlyState_FlyingIn;
        if (m_sounds != nullptr) {
            m_sounds->Play(m_buzz);
        }
    }
    switch (m_state) {
    case FlyState_FlyingIn:
        m_distance -= step;
        if (m_distance > 0.0f) {
            m_angle += kSpiralIn * dt;
            // Half a turn from m_angle: the fly comes from one side and leaves on the other,
            // crossing the target.
            m_position = OnCircle(m_target, m_distance, m_angle + 180.0f);
        } else {
            if (m_sounds != nullptr) {
                m_sounds->Stop(m_buzz);
            }
            // m_position stays where the last flying frame put it, less than one step from the
            // target (33 pixels at 60 frames a second).
            m_state = FlyState_Landed;
        }
        break;
    case FlyState_Landed:
        for (unsigned slot = 0; slot < input.FingerCount(); ++slot) {
            if (!input.IsPressed(slot)) {
                continue;
            }
            const Tolva::Vector2 &touch = input.Position(slot);
            const float dx = touch.x * kScreenWidth - m_position.x;
            const float dy = touch.y * kScreenHeight - m_position.y;
            if (dx * dx + dy * dy < kShooRadius * kShooRadius) {
                // The subtraction below then goes under 0, so the fly takes off in this same
                // frame.
                m_stay = 0.0f;
                break;
            }
        }
        m_stay -= dt;
        if (m_stay < 0.0f) {
            if (m_sounds != nullptr) {
                m_sounds->Play(m_buzz);
            }
            m_state = FlyState_FlyingOff;
        }
        break;
    case FlyState_FlyingOff:
        m_distance += step;
        if (m_distance < kFarAway) {
            m_angle += kSpiralOut * dt;
            m_position = OnCircle(m_target, m_distance, m_angle);
        } else {
            if (m_sounds != nullptr) {
                m_sounds->Stop(m_buzz);
            }
            m_state = FlyState_Resting;
        }
        break;
    default:
        break;
    }
}

void Fly::Draw()
{
    if (m_state == FlyState_Resting || m_state == FlyState_Waiting) {
        return;
    }
    Tolva::Matrix4 rotation;
    // Both legs head along m_angle, so one rotation suits coming and leaving.
    rotation.RotateZ(-m_angle - 90.0f);
    BeginSprites();
    DrawSprite(m_texture.Get(), m_position, kHalfSize, rotation, 1.0f);
}

Fly *CreateOrRestFly(Tolva::SoundManager *sounds)
{
    if (s_fly == nullptr) {
        s_fly = new Fly(sounds);
    } else {
        // The existing fly keeps the sound manager it was made with; the argument is not used
        // here.
        s_fly->Rest();
    }
    return s_fly;
}

Fly *GetFly()
{
    return s_fly;
}

void DestroyFly()
{
    delete s_fly;
    s_fly = nullptr;
}

} // namespace Snapmaw
