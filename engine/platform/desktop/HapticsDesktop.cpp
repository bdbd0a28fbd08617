// A desktop computer has no vibration motor to speak of.
#include "engine/core/Haptics.h"

namespace Tolva {

bool CanVibrate()
{
    return false;
}

void Vibrate(int)
{
}

} // namespace Tolva
