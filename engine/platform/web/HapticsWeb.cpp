// Vibration in the browser: the page's navigator.vibrate, where the browser
// offers it (phones' browsers mostly do; some never do). A browser may
// refuse a buzz, for instance before the player first touched the page; that
// is no fault.
#include "engine/core/Haptics.h"

#include <emscripten.h>

// clang-format off
EM_JS(int, tolva_can_vibrate, (), {
    return typeof navigator !== "undefined" && typeof navigator.vibrate === "function" ? 1 : 0;
});
EM_JS(void, tolva_vibrate, (int milliseconds), {
    try {
        navigator.vibrate(milliseconds);
    } catch (e) {
    }
});
// clang-format on

namespace Tolva {

bool CanVibrate()
{
    return tolva_can_vibrate() != 0;
}

void Vibrate(int milliseconds)
{
    if (milliseconds > 0 && CanVibrate()) {
        tolva_vibrate(milliseconds);
    }
}

} // namespace Tolva
