#include "game/Crocodile.h"

#include "engine/audio/SoundManager.h"
#include "engine/core/Input.h"
#include "engine/core/Random.h"
#include "engine/core/String.h"
#include "engine/core/Util.h"
#include "engine/data/Resources.h"
#include "engine/graphics/Renderer.h"
#include "engine/layout/Layout.h"
#include "engine/particles/ParticleEffect.h"
#include "game/Chips.h"
#include "game/ContentNames.h"
#include "game/Sprite.h"
#include "game/pose/CrocodilePose.h"

#include <algorithm>
#include <cmath>

namespace Snapmaw {

namespace {

Crocodile *s_crocodile = nullptr;

// The jaw wobbles at this rate while held open (its poses are in
// game/pose/CrocodilePose.h; the model generator leaves out what they never
// show, and puts what the mouth held open does not show into parts of their
// own: moving the animal further than they do needs the model made again).
constexpr float kWobbleRate = 5.0f;

// The bite timer runs at 4 units a second; after this many the bite is over.
constexpr float kBiteRate = 4.0f;
constexpr float kBiteLength = 34.0f;

// "Zahn<n>": lower tooth n (from 1).
Tolva::NameHash ToothMeshName(unsigned n)
{
    Tolva::StringDyn name;
    name.Format("%s%u", Snapmaw::kLowerToothStem, n);
    return Tolva::HashName(name.CStr());
}

} // namespace

void Tooth::Attach(Tolva::Model *node)
{
    m_node = node;
    m_transform.Identity();
    if (node != nullptr) {
        node->LocalMatrix() = m_transform;
    }
    m_pressed = false;
    if (node != nullptr && node->Meshes().Count() > 0) {
        const Tolva::VertexListBase *vertices = node->Meshes()[0]->Vertices();
        for (int i = 0; vertices != nullptr && i < vertices->Count(); ++i) {
            const Tolva::Vector3 p = vertices->Position(i);
            if (p.y > m_tip.y) {
                m_tip = p;
            }
        }
    }
    m_tip.x *= 0.85f;
}

void Tooth::Reset()
{
    if (m_node.IsSet()) {
        m_node->LocalMatrix() = m_transform;
    }
    m_pressed = false;
}

bool Tooth::Update(unsigned index, const Crocodile &crocodile, const Tolva::Input &input, bool pressAllowed)
{
    Tolva::Matrix4 local = m_transform;
    bool pressedNow = false;
    if (crocodile.Mode() == Crocodile_Mode_Menu) {
        // The ten teeth ripple up and down.
        const float t = crocodile.TimeInMode();
        const float k = std::cos(0.1f * t) + 1.6f;
        float h = 0.75f + 0.25f * std::sin(5.0f * (static_cast<float>(index) * k + t));
        if (h < 0.0f) {
            h = 0.0f;
        }
        local.Scale(Tolva::Vector3(1.0f, h, 1.0f));
    } else if (m_pressed) {
        local.Scale(Tolva::Vector3(0.1f, 0.1f, 0.1f));
    } else if (pressAllowed && input.PressedCount() == 1) {
        const Tolva::Vector2 &touch = input.Position(0);
        const float dx = touch.x * kScreenWidth - ToothScreenPoints[index].x;
        const float dy = touch.y * kScreenHeight - ToothScreenPoints[index].y;
        if (dx * dx + dy * dy < kToothTouchRadius * kToothTouchRadius) {
            m_pressed = true;
            pressedNow = true;
        }
    }
    if (m_node.IsSet()) {
        m_node->LocalMatrix() = local;
    }
    return pressedNow;
}

Crocodile::Crocodile(Tolva::SoundManager *sounds) : m_sounds(sounds)
{
    Tolva::Resources *resources = Tolva::Resources::Instance();
    m_model = resources->Get<Tolva::Model>(kCrocodileModel);
    m_shadow = resources->Get<Tolva::Model>(kCrocodileShadowModel);
    // Without its model the crocodile still plays (invisibly): an empty stand-in
    // carries the root matrix.
    if (!m_model.IsSet()) {
        Tolva::Model *empty = new Tolva::Model(0);
        m_model = empty;
        empty->Release();
    }
    if (m_shadow.IsSet()) {
        m_shadowHead = m_shadow->FindPart(Tolva::HashName(Snapmaw::kHeadPart));
    }
    m_head = m_model->FindPart(Tolva::HashName(Snapmaw::kHeadPart));
    m_eyelids[0] = m_model->FindPart(Tolva::HashName(Snapmaw::kEyelidParts[0]));
    m_eyelids[1] = m_model->FindPart(Tolva::HashName(Snapmaw::kEyelidParts[1]));
    m_eyes[0] = m_model->FindPart(Tolva::HashName(Snapmaw::kEyeParts[0]));
    m_eyes[1] = m_model->FindPart(Tolva::HashName(Snapmaw::kEyeParts[1]));
    m_lowerJaw = m_model->FindPart(Tolva::HashName(Snapmaw::kLowerJawPart));
    // The model files keep, per node, what the animal does not show while it
    // holds its mouth open in play (and what of its shadow it covers) in a
    // part of its own: hidden then, the renderer spares those triangles in
    // the pose the game shows longest.
    for (unsigned i = 0; i < kOpenHiddenModelParts; ++i) {
        m_openHidden[i] = m_model->FindPart(Tolva::HashName(kOpenHiddenModelPartNames[i]));
    }
    for (unsigned i = 0; m_shadow.IsSet() && i < kOpenHiddenShadowParts; ++i) {
        m_openHidden[kOpenHiddenModelParts + i] = m_shadow->FindPart(Tolva::HashName(kOpenHiddenShadowPartNames[i]));
    }

    // Each lower tooth moves into a node of its own so that it can shrink alone.
    for (unsigned u = 1; u <= kTeeth; ++u) {
        Tolva::Mesh *mesh = m_lowerJaw != nullptr ? m_lowerJaw->FindMesh(ToothMeshName(u)) : nullptr;
        if (mesh == nullptr) {
            m_teeth[u - 1].Attach(nullptr);
            continue;
        }
        Tolva::Model *node = new Tolva::Model(0);
        node->AddMesh(mesh);
        m_teeth[u - 1].Attach(node);
        m_lowerJaw->AddChild(node);
        m_lowerJaw->RemoveMesh(mesh);
        node->Release();
    }

    static const char *const kEffectFiles[3] = {"vanish.pfx", "smoke.pfx", "smoke.pfx"};
    for (unsigned i = 0; i < 3; ++i) {
        m_effects[i] = new Tolva::ParticleEffect_Combi(kEffectFiles[i]);
        m_effects[i]->Prepare();
        m_effects[i]->SetEmitting(false);
    }
}

Crocodile::~Crocodile()
{
    for (Tolva::ParticleEffect_Combi *&effect : m_effects) {
        delete effect;
        effect = nullptr;
    }
}

void Crocodile::SetMode(uint32_t mode)
{
    m_mode = mode;
    m_phase = 0.0f;
    m_timeInMode = 0.0f;
    m_touchWasDown = true;
    m_bitten = false;
    m_heldOpen = false;
    ShowOrHideOpenHidden();
    m_eyeRoll = 0.0f;
    m_smokeTimer = 1.0f;
    m_openSound = 0;
    for (Tooth &tooth : m_teeth) {
        tooth.Reset();
    }
    if (mode == Crocodile_Mode_Game) {
        if (m_sounds != nullptr) {
            m_openSound = m_sounds->Load(kCrocodileOpenSound);
            m_pressSound = m_sounds->Load(kCrocodilePressSound);
            m_biteSound = m_sounds->Load(kCrocodileBiteSound);
        }
        m_bitingTooth = Tolva::RandomInt() % kTeeth;
        GetChips();
    }
    for (Tolva::ParticleEffect_Combi *effect : m_effects) {
        effect->Reset();
        effect->SetEmitting(false);
    }
}

void Crocodile::Blink(float dt)
{
    m_blinkTimer -= dt;
    if (m_blinkTimer < 0.25f) {
        // Down to -80 degrees and back to rest, never past it when a frame
        // takes the timer below 0 (the model generator samples this range
        // for the lids: tools/modelgen/Crocodile.cpp).
        const float a = kDeepestBlink * std::sin(std::max(0.0f, m_blinkTimer) * Tolva::kPi * 4.0f);
        for (int side = 0; side < 2; ++side) {
            if (m_eyelids[side] != nullptr) {
                m_eyelids[side]->LocalMatrix() = TurnAbout(kEyelidPivots[side], a);
            }
        }
        if (m_blinkTimer <= 0.0f) {
            m_blinkTimer = 3.0f + 6.0f * Tolva::RandomFloat();
        }
    }
}

void Crocodile::UpdateMenu(float dt, float &eyePitch, float &eyeYaw)
{
    m_phase += dt;
    const float s1 = kMenuSwayY * std::cos(1.5f * m_phase);
    const float s2 = kMenuSwayZ * std::cos(0.76f * m_phase);
    const float chomp = std::fabs(kMenuChomp * std::sin(5.25f * m_phase));
    m_model->LocalMatrix() = MenuRoot(s1, s2);
    if (m_head != nullptr) {
        m_head->LocalMatrix() = JawTurn(chomp);
    }
    eyeYaw -= s1 + 40.0f;
    eyePitch -= chomp - 20.0f;
    m_eyeRoll = 45.0f;
}

void Crocodile::UpdateGame(float dt, Crocodile_Result &result, float &eyeYaw)
{
    if (m_timeInMode <= 0.0f && m_sounds != nullptr) {
        m_sounds->Play(m_openSound);
    }
    const Chips *chips = GetChips();
    if (chips->IsMultiPlayer()) {
        eyeYaw += 15.0f;
        m_eyeRoll = Tolva::LerpAngle(m_eyeRoll, chips->CurrentAngle(), 7.0f * dt);
    } else {
        m_eyeRoll = 45.0f;
    }

    float opening;
    float wobble = 0.0f;
    if (m_bitten) {
        result = Crocodile_Result_Bitten;
        m_biteTimer += kBiteRate * dt;
        if (m_biteTimer < 1.0f) {
            opening = kFullOpening * std::cos(m_biteTimer * Tolva::kHalfPi);
        } else {
            opening = 0.0f;
            if (m_biteTimer > kBiteLength) {
                result = Crocodile_Result_BiteOver;
            }
        }
    } else {
        wobble = kWobble * std::cos(kWobbleRate * m_phase);
        // Fully open, the animal keeps its open place and only the wobble
        // moves the jaw: the pose the model's open-hidden parts are made for.
        m_heldOpen = m_timeInMode >= kOpeningTime;
        opening = m_heldOpen ? kFullOpening : kFullOpening * std::sin(m_timeInMode * Tolva::kHalfPi / kOpeningTime);
    }

    float jaw = opening + wobble;
    if (jaw < 0.0f) {
        jaw = 0.0f;
    }
    if (m_head != nullptr) {
        m_head->LocalMatrix() = JawTurn(jaw);
    }
    m_model->LocalMatrix() = GameRoot(opening / kFullOpening);

    m_phase += dt * 5.0f * (0.5f - Tolva::RandomFloat());
    m_phase += 0.5f * dt;

    m_smokeTimer -= dt;
    if (m_smokeTimer <= 0.0f) {
        m_smokeTimer += 3.0f;
        m_effects[1]->Trigger();
        m_effects[2]->Trigger();
    }
}

void Crocodile::ShowOrHideOpenHidden()
{
    for (Tolva::Model *part : m_openHidden) {
        if (part != nullptr) {
            part->SetShown(!m_heldOpen);
        }
    }
}

void Crocodile::PressTooth(unsigned i, Crocodile_Result &result)
{
    if (i == m_bitingTooth) {
        if (m_sounds != nullptr) {
            m_sounds->Play(m_biteSound);
        }
        m_bitten = true;
        m_biteTimer = 0.0f;
        result = Crocodile_Result_Bitten;
        return;
    }
    result = Crocodile_Result_ToothPressed;
    if (m_sounds != nullptr) {
        m_sounds->Play(m_pressSound);
    }
    m_effects[0]->TriggerAt(m_model->LocalMatrix().TransformPoint(m_teeth[i].Tip()));
}

Crocodile_Result Crocodile::Update(float dt, const Tolva::Input &input, bool allowPress)
{
    Crocodile_Result result = Crocodile_Result_Nothing;
    m_model->LocalMatrix().Identity();
    if (m_head != nullptr) {
        m_head->LocalMatrix().Identity();
    }
    for (Tolva::Model *lid : m_eyelids) {
        if (lid != nullptr) {
            lid->LocalMatrix().Identity();
        }
    }

    Blink(dt);
    m_heldOpen = false;
    float eyePitch = 2.5f * std::cos(2.0f * m_phase);
    float eyeYaw = 2.5f * std::sin(1.6f * m_phase);
    if (m_mode == Crocodile_Mode_Menu) {
        UpdateMenu(dt, eyePitch, eyeYaw);
    } else if (m_mode == Crocodile_Mode_Game) {
        UpdateGame(dt, result, eyeYaw);
    }

    for (int side = 0; side < 2; ++side) {
        if (m_eyes[side] == nullptr) {
            continue;
        }
        Tolva::Matrix4 &m = m_eyes[side]->LocalMatrix();
        m.Identity();
        m.Translate(Tolva::Vector3(-kEyePivots[side].x, -kEyePivots[side].y, -kEyePivots[side].z));
        m.RotateX(eyePitch);
        m.RotateY(eyeYaw);
        m.RotateZ(m_eyeRoll - 45.0f);
        m.Translate(kEyePivots[side]);
    }

    // Only the first frame of a fresh touch can press, and one tooth at most.
    const bool pressAllowed = allowPress && !m_touchWasDown && !m_bitten;
    for (unsigned i = 0; i < kTeeth; ++i) {
        if (m_teeth[i].Update(i, *this, input, pressAllowed)) {
            PressTooth(i, result);
            break;
        }
    }
    m_touchWasDown = input.PressedCount() != 0;
    m_timeInMode += dt;
    ShowOrHideOpenHidden();

    // The shadow follows the animal and its jaw.
    if (m_shadow.IsSet()) {
        m_shadow->LocalMatrix() = m_model->LocalMatrix();
        if (m_shadowHead != nullptr && m_head != nullptr) {
            m_shadowHead->LocalMatrix() = m_head->LocalMatrix();
        }
    }
    for (Tolva::ParticleEffect_Combi *effect : m_effects) {
        effect->Update(dt);
    }
    return result;
}

void Crocodile::Draw(Tolva::Layout *backdrop)
{
    DrawCrocodileModels(m_model.Get(), m_shadow.Get(), m_mode == Crocodile_Mode_Menu, backdrop);

    if (m_mode == Crocodile_Mode_Game) {
        if (!m_bitten) {
            Tolva::Renderer::SetDepthTest(false);
        }
        m_effects[0]->Draw();
        Tolva::Renderer::SetDepthTest(false);
        // The nostrils move with the head: its matrix first, then the root's.
        Tolva::Matrix4 head = m_head != nullptr ? m_head->LocalMatrix() : Tolva::Matrix4();
        head.Multiply(m_model->LocalMatrix());
        for (int side = 0; side < 2; ++side) {
            m_effects[1 + side]->SetPosition(head.TransformPoint(kNostrils[side]));
            m_effects[1 + side]->Draw();
        }
    }

    Tolva::Renderer::SetDepthRange(0.0f, 1.0f);
    Tolva::Renderer::SetBlendMode(Tolva::Blend_Alpha);
}

void DrawCrocodileModels(Tolva::Model *model, Tolva::Model *shadow, bool menuLight, Tolva::Layout *backdrop)
{
    using namespace Tolva;
    Renderer::SetTexture(0);
    Renderer::SetCulling(true);
    Renderer::SetDepthTest(true);

    SetCrocodileProjection();

    // A white directional light (specular white too), placed with the
    // model-view at identity.
    const float menuPosition[4] = {-1.0f, 1.0f, 2.0f, 0.0f};
    const float gamePosition[4] = {-1000.0f, 1000.0f, 2000.0f, 0.0f};
    Renderer::SetLight(menuLight ? menuPosition : gamePosition);

    // The animal: lit and smoothly shaded, opaque, in front.
    Renderer::SetDepthRange(0.0f, 0.5f);
    Renderer::SetBlend(false);
    Renderer::SetLighting(true);
    if (model != nullptr) {
        model->Draw();
    }

    if (backdrop != nullptr) {
        backdrop->DrawBehind();
        SetCrocodileProjection();
        Renderer::SetCulling(true);
        Renderer::SetDepthTest(true);
    }

    // The shadow: unlit, a translucent black, behind the animal. Its first
    // layer writes the depth that keeps its own overlaps from darkening twice.
    if (shadow != nullptr) {
        Renderer::PushMatrix();
        Renderer::SetTexture(0);
        Renderer::SetLighting(false);
        Renderer::SetDepthRange(0.99f, 0.99f);
        Renderer::SetBlend(true);
        Renderer::MultMatrix(ShadowPlace(Matrix4()));
        Renderer::SetColour(0.0f, 0.0f, 0.0f, 0.3f);
        shadow->Draw();
        Renderer::PopMatrix();
    }
}

void SetCrocodileProjection()
{
    const float top = FrustumTop();
    const float right = FrustumRight();
    Tolva::Renderer::SetProjection(Tolva::Renderer::Frustum(-right, right, -top, top, kNearPlane, kFarPlane));
    Tolva::Renderer::LoadIdentity();
}

Crocodile *GetCrocodile(Tolva::SoundManager *sounds)
{
    if (s_crocodile == nullptr) {
        s_crocodile = new Crocodile(sounds);
    }
    return s_crocodile;
}

void DestroyCrocodile()
{
    delete s_crocodile;
    s_crocodile = nullptr;
}

} // namespace Snapmaw
