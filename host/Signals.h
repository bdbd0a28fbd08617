// Termination requests from outside (SIGTERM at shutdown, SIGINT from Ctrl+C,
// SIGHUP at logout) become the game's own orderly quit: the handler only
// raises a flag, and the frame loop, seeing it, stops the game the usual way so
// that everything is saved and released as at any other end.
#pragma once

namespace SnapmawHost {

// Installs the handler for SIGTERM, SIGINT and SIGHUP.
void InstallQuitSignals();
// Whether one of those signals has arrived.
bool QuitSignalled();

} // namespace SnapmawHost
