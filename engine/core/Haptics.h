// A short buzz of the device the game runs on, where it has a vibration
// motor that the platform lets the game use (a phone's browser); elsewhere
// nothing at all. Each platform folder implements it.
#pragma once

namespace Tolva {

// Whether the platform offers vibration here (a browser that has none, or a
// desktop, does not).
bool CanVibrate();
// Vibrates for about `milliseconds`; does nothing where CanVibrate is false.
void Vibrate(int milliseconds);

} // namespace Tolva
