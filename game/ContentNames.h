// What Snapmaw's code asks of its content that no content file shows: the
// resources it fetches by name and the layout variables it writes. Each name
// is declared once, in the tables below; the code spells it through the
// constant the table makes, and the content checker's lists are expanded from
// the same tables, so a name the code uses is always one the checker knows.
// To add a name, add a line to its table and use the constant.
#pragma once

#include "engine/app/ContentCheck.h"
#include "engine/core/Hash.h"
#include "engine/core/String.h"

// The crocodile's own resources, its models first: X(constant, id in res.xml).
#define SNAPMAW_CROCODILE_RESOURCE_NAMES(X)                                                                         \
    X(kCrocodileModel, "snapmaw")                                                                                    \
    X(kCrocodileShadowModel, "crocoshadow")                                                                          \
    X(kCrocodileOpenSound, "openslow")                                                                               \
    X(kCrocodilePressSound, "push_teeth")                                                                            \
    X(kCrocodileBiteSound, "crocohit2")

// Resources fetched by name: X(constant, id in res.xml).
#define SNAPMAW_RESOURCE_NAMES(X)                                                                                   \
    SNAPMAW_CROCODILE_RESOURCE_NAMES(X)                                                                              \
    X(kChipBlueTexture, "chip_blau")                                                                                 \
    X(kChipGreenTexture, "chip_gruen")                                                                               \
    X(kChipPurpleTexture, "chip_lila")                                                                               \
    X(kChipOrangeTexture, "chip_orange")                                                                             \
    X(kChipYellowTexture, "chip_velloria")                                                                           \
    X(kChipRedTexture, "chip_rot")                                                                                   \
    X(kChipBlackTexture, "chip_schwarz")                                                                             \
    X(kChipTealTexture, "chip_tuerk")                                                                                \
    X(kFlyTexture, "fliege")                                                                                         \
    X(kFlySound, "buzz")                                                                                             \
    X(kArrowSpinSound, "circle_sound")                                                                               \
    X(kCardWinSound, "crowd_clapping_good_03")                                                                       \
    X(kCardMissSound, "crowd_ball_miss_02")

// Layout variables the code writes: X(constant, name).
#define SNAPMAW_VARIABLE_NAMES(X)                                                                                   \
    X(kDeviceVariable, "device")                                                                                     \
    X(kCanVibrateVariable, "can_vibrate")                                                                            \
    X(kMusicFadeVariable, "musicfade")                                                                               \
    X(kArrowAngleVariable, "angle")                                                                                  \
    X(kNoticeVariable, "notice")                                                                                     \
    X(kMultiPlayerVariableName, "is_multiplayer")                                                                    \
    X(kGameOverVariable, "gameover")                                                                                 \
    X(kNextPlayerVariable, "nextplayer")                                                                             \
    X(kLeaveAskedVariable, "leave_asked")                                                                            \
    X(kBittenTextVariable, "bitten_text")                                                                            \
    X(kSelectedCardVariable, "selected_card")                                                                        \
    X(kOpenCardsVariable, "open_cards")

// Layout variables the code writes, numbered from 0: X(constant, stem, count);
// the names are the stem followed by the number ("filled_0" .. "filled_2").
#define SNAPMAW_NUMBERED_VARIABLE_NAMES(X)                                                                          \
    X(kButtonFillVariables, "filled_", 3)                                                                            \
    X(kCardXVariables, "posx", 3)                                                                                    \
    X(kCardYVariables, "posy", 3)

namespace Snapmaw {

#define SNAPMAW_NAME_CONSTANT(constant, text) constexpr const char *constant = text;
SNAPMAW_RESOURCE_NAMES(SNAPMAW_NAME_CONSTANT)
SNAPMAW_VARIABLE_NAMES(SNAPMAW_NAME_CONSTANT)
#undef SNAPMAW_NAME_CONSTANT

#define SNAPMAW_NAME_ITEM(constant, text) constant,
constexpr const char *kCrocodileResources[] = {SNAPMAW_CROCODILE_RESOURCE_NAMES(SNAPMAW_NAME_ITEM)};
#undef SNAPMAW_NAME_ITEM

// A family of variables numbered 0 .. count - 1.
struct NumberedName {
    const char *stem;
    unsigned count;
    // Writes the name of number `i` into `name`.
    void Spell(unsigned i, Tolva::StringDyn &name) const { name.Format("%s%u", stem, i); }
};

#define SNAPMAW_NUMBERED_CONSTANT(constant, stem, count) constexpr NumberedName constant{stem, count};
SNAPMAW_NUMBERED_VARIABLE_NAMES(SNAPMAW_NUMBERED_CONSTANT)
#undef SNAPMAW_NUMBERED_CONSTANT

// Each of the settings' switches is shown to the options' layout as the
// variable "<key>_is_on" (Tolva::Settings::Key), 1 when on; the layout writes
// it back when the player flips it.
void SpellSwitchVariable(unsigned bit, Tolva::StringDyn &name);

// The checker's lists, expanded from the tables above and the settings' switches.
const Tolva::ContentCodeNames &CodeContentNames();

} // namespace Snapmaw
