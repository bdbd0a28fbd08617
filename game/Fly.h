// The fly: a small buzzing sprite that now and then spirals in, sits near a
// chosen point for a few seconds and flies off again. The game sends it, now
// and then, to the biting tooth as a hint; a touch near it shoos it away.
#pragma once

#include "engine/core/Hash.h"
#include "engine/core/RefCounting.h"
#include "engine/core/Vector.h"
#include "engine/graphics/Texture.h"

namespace Tolva {
class Input;
class SoundManager;
}

namespace Snapmaw {

enum FlyState {
    FlyState_Resting = 0, // invisible
    FlyState_Waiting = 1, // sent, waiting for its delay
    FlyState_FlyingIn = 2,
    FlyState_Landed = 3,
    FlyState_FlyingOff = 4,
};

class Fly {
public:
    static constexpr float kHalfSize = 32.5f;
    static constexpr float kShooRadius = 80.0f;

    explicit Fly(Tolva::SoundManager *sounds);
    Fly(const Fly &) = delete;
    Fly &operator=(const Fly &) = delete;

    // With probability `chance`, sends a resting fly to sit within `radius`
    // of `point` for `stay` seconds after `delay` seconds. A busy fly ignores it.
    void Start(float chance, float stay, float delay, const Tolva::Vector2 &point, float radius);
    // Cancels a visit that has not begun, or makes a visiting fly leave as soon as it sits.
    void Leave();
    void Rest() { m_state = FlyState_Resting; }
    void Update(float dt, const Tolva::Input &input);
    // Draws the fly in reference-screen coordinates (the caller's 2D projection).
    void Draw();

    int State() const { return m_state; }
    const Tolva::Vector2 &Position() const { return m_position; }
    const Tolva::Vector2 &Target() const { return m_target; }
    float Stay() const { return m_stay; }
    float Distance() const { return m_distance; }

private:
    float m_stay = 0.0f;
    float m_delay = 0.0f;
    float m_angle = 0.0f;    // degrees: drives the spiral and the sprite's turn
    float m_distance = 0.0f; // from the target, in reference pixels
    Tolva::Vector2 m_position;
    Tolva::Vector2 m_target;
    Tolva::SmartPointer<Tolva::Texture2D> m_texture;
    Tolva::NameHash m_buzz = 0;
    int m_state = FlyState_Resting;
    Tolva::SoundManager *m_sounds;
};

// Makes the fly with the sound manager, or puts an existing one to rest
// (silently ending any visit); answers it.
Fly *CreateOrRestFly(Tolva::SoundManager *sounds);
// The fly, or null before the first CreateOrRestFly.
Fly *GetFly();
// Ends the fly early (tests start each case afresh).
void DestroyFly();

} // namespace Snapmaw
