// The 3D crocodile the game is played on. In the main menu it idles behind the
// menu, chomping; in a game it opens its jaw and the players press its ten
// lower teeth, one of which (drawn at random each game) snaps the jaw shut.
#pragma once

#include "engine/core/Hash.h"
#include "engine/core/RefCounting.h"
#include "engine/core/Vector.h"
#include "engine/graphics/Model.h"
#include "game/pose/CrocodilePose.h"

#include <cstdint>

namespace Tolva {
class Input;
class SoundManager;
class ParticleEffect_Combi;
class Layout;
}

namespace Snapmaw {

class Crocodile;

enum Crocodile_Mode : uint32_t {
    Crocodile_Mode_Menu = 0,
    Crocodile_Mode_Game = 1,
};

enum Crocodile_Result {
    Crocodile_Result_Nothing = 0,
    Crocodile_Result_ToothPressed = 1, // a safe tooth was pressed this frame
    Crocodile_Result_Bitten = 2,       // the biting tooth was pressed, this frame or before
    Crocodile_Result_BiteOver = 3,     // the bite has run its time
};

// A touch presses a tooth when it lies less than this from the tooth's point.
constexpr float kToothTouchRadius = 32.0f;

class Tooth {
public:
    // Takes the node that holds this tooth's mesh alone (may be null: the
    // tooth is then pressable but invisible).
    void Attach(Tolva::Model *node);
    void Reset();
    // Answers whether this tooth was pressed now.
    bool Update(unsigned index, const Crocodile &crocodile, const Tolva::Input &input, bool pressAllowed);

    bool IsPressed() const { return m_pressed; }
    const Tolva::Vector3 &Tip() const { return m_tip; }
    Tolva::Model *Node() const { return m_node.Get(); }

private:
    Tolva::Matrix4 m_transform;
    Tolva::SmartPointer<Tolva::Model> m_node;
    bool m_pressed = false;
    Tolva::Vector3 m_tip = Tolva::Vector3(0.0f, -1000.0f, 0.0f);
};

class Crocodile {
public:
    static constexpr unsigned kTeeth = 10;

    explicit Crocodile(Tolva::SoundManager *sounds);
    ~Crocodile();
    Crocodile(const Crocodile &) = delete;
    Crocodile &operator=(const Crocodile &) = delete;

    void SetMode(uint32_t mode);
    Crocodile_Result Update(float dt, const Tolva::Input &input, bool allowPress);
    // The animal, its shadow and its effects; with a backdrop, the backdrop
    // too, drawn behind the animal (see DrawCrocodileModels).
    void Draw(Tolva::Layout *backdrop = nullptr);
    const Tolva::Vector2 &BiteToothScreenPosition() const { return ToothScreenPoints[m_bitingTooth]; }

    uint32_t Mode() const { return m_mode; }
    float TimeInMode() const { return m_timeInMode; }
    unsigned BitingTooth() const { return m_bitingTooth; }
    bool IsBitten() const { return m_bitten; }
    float BiteTimer() const { return m_biteTimer; }
    const Tooth &GetTooth(unsigned i) const { return m_teeth[i < kTeeth ? i : 0]; }
    Tolva::Model *GetModel() const { return m_model.Get(); }
    Tolva::Model *GetShadow() const { return m_shadow.Get(); }
    Tolva::Model *Head() const { return m_head; }
    Tolva::Model *LowerJaw() const { return m_lowerJaw; }
    Tolva::ParticleEffect_Combi *Effect(unsigned i) const { return i < 3 ? m_effects[i] : nullptr; }

private:
    void Blink(float dt);
    void UpdateMenu(float dt, float &eyePitch, float &eyeYaw);
    void UpdateGame(float dt, Crocodile_Result &result, float &eyeYaw);
    void PressTooth(unsigned i, Crocodile_Result &result);
    // Hides the open-hidden parts while the mouth is held open, else shows them.
    void ShowOrHideOpenHidden();

    Tolva::SmartPointer<Tolva::Model> m_model;
    Tolva::SmartPointer<Tolva::Model> m_shadow;
    Tolva::Model *m_shadowHead = nullptr;
    Tolva::Model *m_head = nullptr;
    Tolva::Model *m_eyelids[2] = {nullptr, nullptr};
    Tolva::Model *m_eyes[2] = {nullptr, nullptr};
    Tolva::Model *m_lowerJaw = nullptr;
    // The parts of what the animal does not show while it holds its mouth
    // open in play (per node of the model: body, lower jaw, head, eyelids;
    // of the shadow: ground, head), hidden then.
    Tolva::Model *m_openHidden[7] = {};
    bool m_heldOpen = false;
    Tooth m_teeth[kTeeth];
    uint32_t m_mode = Crocodile_Mode_Menu;
    float m_phase = 0.0f;
    float m_timeInMode = 0.0f;
    float m_biteTimer = 0.0f;
    Tolva::NameHash m_openSound = 0;
    Tolva::NameHash m_pressSound = 0;
    Tolva::NameHash m_biteSound = 0;
    bool m_touchWasDown = true;
    bool m_bitten = false;
    unsigned m_bitingTooth = 0;
    Tolva::SoundManager *m_sounds;
    float m_blinkTimer = 0.0f;
    float m_eyeRoll = 0.0f;
    float m_smokeTimer = 0.0f;
    Tolva::ParticleEffect_Combi *m_effects[3] = {nullptr, nullptr, nullptr};
};

// Loads the crocodile's perspective: a 60 degree vertical field of view on the
// 2 : 3 screen, near plane 1, far plane 1000; the model-view becomes identity.
void SetCrocodileProjection();

// Draws the crocodile model and its shadow as posed by their local matrices:
// the state, projection and light of the crocodile's own drawing (the light
// of the menu or of the game), then the lit, opaque animal, then the
// backdrop (if any) behind it, then the shadow flat behind the animal and
// over the backdrop. Drawing the opaque animal first lets the depth test
// skip the backdrop's and the shadow's hidden pixels; the picture is the one
// that backdrop, shadow and animal drawn in that order make. A missing
// shadow is left out.
void DrawCrocodileModels(Tolva::Model *model, Tolva::Model *shadow, bool menuLight,
                         Tolva::Layout *backdrop = nullptr);

// The one crocodile, made with the sound manager on first use.
Crocodile *GetCrocodile(Tolva::SoundManager *sounds);
// Ends the crocodile early (tests start each case afresh).
void DestroyCrocodile();

} // namespace Snapmaw
