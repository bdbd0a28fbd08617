#include "game/ContentNames.h"

namespace Snapmaw {

namespace {

// Fetched by name in the game's code (chips, the fly, the crocodile and its
// shadow, and the sounds of a game).
const char *const kResources[] = {
    "chip_blau", "chip_gruen", "chip_lila", "chip_orange", "chip_velloria", "chip_rot", "chip_schwarz", "chip_tuerk",
    "fliege", "snapmaw", "crocoshadow", "openslow", "push_teeth", "crocohit2", "buzz", "circle_sound",
    "crowd_clapping_good_03", "crowd_ball_miss_02",
    nullptr,
};

// Written into layouts by the screens: the options' switches, the menu's
// glows, the arrow's angle, the game's state and the cards' places.
const char *const kVariables[] = {
    "sound_is_on", "music_is_on", "online_highscores_is_on", "button_mode_is_on", "setting1_is_on",
    "setting2_is_on", "setting3_is_on", "setting4_is_on", "setting5_is_on", "filled_0", "filled_1", "filled_2",
    "angle", "musicfade", "is_multiplayer", "gameover", "nextplayer", "selected_card", "open_cards", "posx0",
    "posx1", "posx2", "posy0", "posy1", "posy2", "leave_asked", "bitten_text", "notice", "device",
    "can_vibrate",
    nullptr,
};

} // namespace

const Tolva::ContentCodeNames kContentNames{kResources, kVariables};

} // namespace Snapmaw
