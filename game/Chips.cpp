/*
 * Keeps one shared set of eight chips through the whole round: players seat them, turns pass
 * between them, and the loser's is shown at the end. SetMode picks which part of Update runs and
 * where Draw puts the chips. Seating happens in select mode, where dragging sets each chip's angle
 * and placed flag and the number of placed chips is counted. ChooseStartPlayer then sorts the
 * array by angle, and NextPlayer walks that order, so seating must come first. After the sort an
 * index is a turn position, and only the chip's own colour field tells its colour.
 */
#include "game/Chips.h"

#include "engine/core/Input.h"
#include "engine/core/Random.h"
#include "engine/data/Resources.h"
#include "engine/data/Settings.h"
#include "engine/graphics/VertexList.h"
#include "game/ContentNames.h"
#include "game/Sprite.h"

#include <algorithm>
#include <cmath>

namespace Snapmaw {

namespace {

const char *const kChipTextures[Chips::kCount] = {
    kChipBlueTexture,   kChipGreenTexture, kChipPurpleTexture, kChipOrangeTexture,
    kChipYellowTexture, kChipRedTexture,   kChipBlackTexture,  kChipTealTexture,
};

// The colours of the textures above, as the players call them.
const char *const kColourNames[Chips::kCount] = {
    "Blue", "Green", "Purple", "Orange", "Yellow", "Red", "Black", "Teal",
};

const Tolva::Vector2 kScreenCentre(kScreenWidth / 2.0f, kScreenHeight / 2.0f);

float Clamp01(float x)
{
    return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x);
}

Chips *s_chips = nullptr;

} // namespace

// Spreads the eight chips evenly across seven gaps, the outer two half a chip's side from the
// screen edges. Even chips sit at y = 8 + 50 = 58, odd ones at 8 + 98 = 106.
Tolva::Vector3 Chips::HomePlace(unsigned i)
{
    const float x = kHalfSize + (kScreenWidth - 2.0f * kHalfSize) * static_cast<float>(i) / 7.0f;
    // Two staggered rows, clear of the screen's top edge.
    const float y = kRowTop + ((i % 2 == 0) ? kHalfSize : 2.0f * kHalfSize - 2.0f);
    return Tolva::Vector3(x, y, 0.0f);
}

const char *Chips::TextureName(unsigned colour)
{
    return colour < kCount ? kChipTextures[colour] : "";
}

const char *Chips::ColourName(unsigned colour)
{
    return colour < kCount ? kColourNames[colour] : "";
}

Chips::Chips()
{
    for (unsigned i = 0; i < kCount; ++i) {
        Chip &chip = m_chips[i];
        chip.colour = i;
        if (chip.texture.Get() == nullptr) {
            chip.texture = Tolva::Resources::Instance()->Get<Tolva::Texture2D>(kChipTextures[i]);
        }
        chip.position = HomePlace(i);
        chip.alpha = kWaitingAlpha;
    }
}

// Changes only opacity and the clock: positions, angles and seats survive, so a later select mode
// finds the chips where they were left.
void Chips::SetMode(uint32_t mode)
{
    m_mode = mode;
    m_timeInMode = 0.0f;
    if (mode == ChipsMode_Select) {
        for (Chip &chip : m_chips) {
            chip.alpha = kWaitingAlpha;
        }
    } else if (mode == ChipsMode_Play || mode == ChipsMode_Over) {
        for (Chip &chip : m_chips) {
            chip.alpha = 0.0f;
        }
    }
}

// The count is refreshed only in select mode, so during play this still answers by the seats taken
// there.
bool Chips::IsMultiPlayer() const
{
    return m_placedCount > 1 && Tolva::Settings::Instance()->IsOn(Tolva::Setting_MultiPlayer);
}

float Chips::CurrentAngle() const
{
    return IsMultiPlayer() ? m_chips[m_current].angle : 0.0f;
}

void Chips::Update(float dt, const Tolva::Input &input, bool allowDrag, bool fastFade)
{
    m_timeInMode += dt;
    m_touched = false;
    if (m_mode == ChipsMode_Select) {
        UpdateSelect(dt, input, allowDrag);
    } else if (m_mode == ChipsMode_Play) {
        if (IsMultiPlayer()) {
            UpdatePlay(dt, fastFade);
        }
    } else if (m_mode == ChipsMode_Over) {
        if (m_timeInMode > 1.0f && IsMultiPlayer()) {
            Chip &chip = m_chips[m_current];
            chip.alpha = std::min(1.0f, chip.alpha + 3.0f * dt);
        }
    }
}

void Chips::UpdateSelect(float dt, const Tolva::Input &input, bool allowDrag)
{
    // Cleared first so that each touch must claim its chip again this frame; a chip left unclaimed
    // counts as released below.
    for (Chip &chip : m_chips) {
        chip.dragged = false;
    }
    for (unsigned slot = 0; slot < input.FingerCount(); ++slot) {
        if (!allowDrag || !input.IsPressed(slot)) {
            continue;
        }
        const Tolva::Vector2 &touch = input.Position(slot);
        const Tolva::Vector2 p(touch.x * kScreenWidth, touch.y * kScreenHeight);
        const int id = input.FingerId(slot);

        // The chip this touch already holds, else a free chip under it. A
        // touch that has just begun holds none, even where an earlier touch
        // with its id ended unseen by a frame (the mouse's touches share one id).
        Chip *found = nullptr;
        for (Chip &chip : m_chips) {
            if (input.Began(slot) && chip.touchId == id) {
                chip.touchId = 0;
            } else if (!chip.dragged && chip.touchId == id) {
                found = &chip;
                break;
            }
        }
        // The first match in array order wins, which is also the chip Draw paints last. A chip
        // already claimed this frame is passed over, so two fingers cannot share one.
        if (found == nullptr) {
            for (Chip &chip : m_chips) {
                const float dx = chip.position.x - p.x;
                const float dy = chip.position.y - p.y;
                if (!chip.dragged && dx * dx + dy * dy < kHalfSize * kHalfSize) {
                    found = &chip;
                    break;
                }
            }
        }
        if (found == nullptr) {
            continue;
        }
        m_touched = true;
        found->dragged = true;
        found->touchId = id;
        found->position.Set(p.x, p.y, 0.0f);
        const Tolva::Vector2 d = Tolva::Vector2::Sub(kScreenCentre, p);
        const float lengthSquared = d.LengthSquared();
        // At the very centre there is no direction to measure, so the chip keeps its earlier
        // angle.
        if (lengthSquared > 0.01f) {
            // Clockwise on the screen from straight above the centre.
            float angle = (Tolva::kHalfPi - std::atan2(d.x, d.y)) * Tolva::kRadToDeg - 90.0f;
            // Right of the centre gives 90 and below it -180, which becomes 180; left gives -90,
            // which becomes 270.
            if (angle < 0.0f) {
                angle += 360.0f;
            }
            if (angle > 360.0f) {
                angle -= 360.0f;
            }
            found->angle = angle;
        }
        // Judged only while the chip is held, so a seat lasts after release until the chip is
        // dragged out of the circle.
        found->placed = lengthSquared <= kCircleRadius * kCircleRadius;
    }

    m_placedCount = 0;
    for (Chip &chip : m_chips) {
        if (chip.placed) {
            ++m_placedCount;
        }
        if (chip.dragged) {
            chip.alpha += 2.0f * dt;
        } else {
            // Forgetting the touch keeps a later one with the same id from seizing this chip from
            // afar.
            chip.touchId = 0;
            if (chip.placed) {
                chip.alpha += 2.0f * dt;
            } else {
                chip.alpha = std::max(kWaitingAlpha, chip.alpha - 2.0f * dt);
            }
        }
        chip.alpha = std::min(1.0f, chip.alpha);
    }
}

// The clock is not restarted between turns, so after the first second the old player's chip fades
// out while the new one fades in, each over a third of a second. A fast fade hides them all, the
// current one too.
void Chips::UpdatePlay(float dt, bool fastFade)
{
    const float rate = dt * (fastFade ? 7.0f : 3.0f);
    for (unsigned i = 0; i < kCount; ++i) {
        Chip &chip = m_chips[i];
        if (i == m_current && !fastFade && m_timeInMode > 1.0f) {
            chip.alpha = Clamp01(chip.alpha + rate);
        } else {
            chip.alpha = Clamp01(chip.alpha - rate);
        }
    }
}

Chip *Chips::ChooseStartPlayer()
{
    m_current = 0;
    if (!IsMultiPlayer()) {
        return nullptr;
    }
    // From now on the array order is the order of turns around the circle.
    std::stable_sort(m_chips, m_chips + kCount,
                     [](const Chip &a, const Chip &b) { return a.angle < b.angle; });
    // Counts over placed chips only: with seats at indices 1, 4 and 6, a draw of 1 passes index 1
    // and picks 4.
    unsigned n = Tolva::RandomInt() % m_placedCount;
    for (unsigned i = 0; i < kCount; ++i) {
        if (!m_chips[i].placed) {
            continue;
        }
        if (n == 0) {
            m_current = i;
            return &m_chips[i];
        }
        --n;
    }
    return nullptr;
}

// Looks past the current chip first, then wraps to the start: with seats at 1, 4 and 6, the turn
// goes from 6 to 1. Unplaced chips are skipped.
void Chips::NextPlayer()
{
    if (!IsMultiPlayer()) {
        return;
    }
    for (unsigned i = m_current + 1; i < kCount; ++i) {
        if (m_chips[i].placed) {
            m_current = i;
            return;
        }
    }
    for (unsigned i = 0; i < m_current; ++i) {
        if (m_chips[i].placed) {
            m_current = i;
            return;
        }
    }
}

void Chips::Draw()
{
    BeginSprites();
    for (int i = static_cast<int>(kCount) - 1; i >= 0; --i) {
        const Chip &chip = m_chips[i];
        if (chip.alpha <= 0.0f) {
            continue;
        }
        Tolva::Matrix4 rotation;
        rotation.RotateZ(135.0f - chip.angle);
        Tolva::Vector2 centre(chip.position.x, chip.position.y);
        float halfSize = kHalfSize;
        if (m_mode == ChipsMode_Play) {
            // All chips share this spot, so a change of turn blends in place; the stored position
            // stays untouched.
            centre.Set(320.0f, 500.0f);
        } else if (m_mode == ChipsMode_Over) {
            centre.Set(kLoserX, kLoserY);
            halfSize = kLoserHalfSize;
        }
        DrawSprite(chip.texture.Get(), centre, halfSize, rotation, chip.alpha);
    }
}

Chips *GetChips()
{
    if (s_chips == nullptr) {
        s_chips = new Chips();
    }
    return s_chips;
}

void DestroyChips()
{
    delete s_chips;
    s_chips = nullptr;
}

} // namespace Snapmaw
