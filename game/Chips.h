// The players' chips: eight coloured tokens that the players drag from the row
// at the top of the screen into the circle around the crocodile. Where a chip
// is dropped gives its owner's seat, and the seats give the order of turns.
#pragma once

#include "engine/core/RefCounting.h"
#include "engine/core/Vector.h"
#include "engine/graphics/Texture.h"

#include <cstdint>

namespace Tolva {
class Input;
}

namespace Snapmaw {

struct Chip {
    Tolva::Vector3 position; // centre on the reference screen; z stays 0
    float alpha = 0.3f;
    float angle = 0.0f;      // seat angle in degrees, clockwise from straight above the centre
    int32_t touchId = 0;     // the touch that drags the chip, 0 when none
    bool dragged = false;
    bool placed = false;     // inside the seating circle: its owner plays
    uint32_t colour = 0;     // index into the colour table
    Tolva::SmartPointer<Tolva::Texture2D> texture;
};

// The modes are the ids of the screens that use them.
enum ChipsMode : uint32_t {
    ChipsMode_None = 0,
    ChipsMode_Select = 4, // players pick their seats
    ChipsMode_Play = 5,   // the current player's chip shows in the middle
    ChipsMode_Over = 6,   // after the bite: the loser's chip shows
};

class Chips {
public:
    static constexpr unsigned kCount = 8;
    static constexpr float kHalfSize = 50.0f;      // half side and grab radius
    static constexpr float kCircleRadius = 320.0f; // the seating circle around the screen centre
    static constexpr float kWaitingAlpha = 0.3f;   // a chip waiting in the row
    static constexpr float kRowTop = 8.0f;         // the row's gap to the top edge
    // The loser's chip after the bite: large, between the decision's panel
    // and its buttons.
    static constexpr float kLoserHalfSize = 90.0f;
    static constexpr float kLoserX = 320.0f;
    static constexpr float kLoserY = 470.0f;

    Chips();
    Chips(const Chips &) = delete;
    Chips &operator=(const Chips &) = delete;

    void SetMode(uint32_t mode);
    void Update(float dt, const Tolva::Input &input, bool allowDrag, bool fastFade);
    void Draw();

    bool IsMultiPlayer() const;
    float CurrentAngle() const;
    // Fixes the turn order around the circle and draws the first player;
    // answers that chip, or null when the game is not multi-player.
    Chip *ChooseStartPlayer();
    void NextPlayer();
    bool WasTouched() const { return m_touched; }

    unsigned Current() const { return m_current; }
    unsigned PlacedCount() const { return m_placedCount; }
    uint32_t Mode() const { return m_mode; }
    Chip &Get(unsigned i) { return m_chips[i < kCount ? i : 0]; }
    const Chip &Get(unsigned i) const { return m_chips[i < kCount ? i : 0]; }

    static Tolva::Vector3 HomePlace(unsigned i);
    static const char *TextureName(unsigned colour);
    // The colour's name as the players say it ("Red"); empty for none.
    static const char *ColourName(unsigned colour);

private:
    void UpdateSelect(float dt, const Tolva::Input &input, bool allowDrag);
    void UpdatePlay(float dt, bool fastFade);

    Chip m_chips[kCount];
    unsigned m_current = 0;
    uint32_t m_mode = ChipsMode_None;
    unsigned m_placedCount = 0;
    bool m_touched = false;
    float m_timeInMode = 0.0f;
};

// The one set of chips, made on first use.
Chips *GetChips();
// Ends the chips early (tests start each case afresh); the next GetChips makes new ones.
void DestroyChips();

} // namespace Snapmaw
