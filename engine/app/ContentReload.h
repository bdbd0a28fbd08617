// Live reload: a content file saved while the game runs is checked and, when
// it has no error, read again into what uses it.
#pragma once

#include "engine/app/ContentCheck.h"

#include <cstdio>

namespace Tolva {

// Reloads the file `fileName` of the resource folder: a layout is read again
// into the current screen's layouts made from it (and re-entered), a texture,
// sound or other listed resource is read again into its loaded object. A file
// with errors is left unread, so the previous version stays, and the
// checker's messages for it go to `messages`, which name the file inside
// `shownFolder` (the resource folder as the user would type it; the folder as
// the engine knows it when null). Answers whether it was taken.
bool ReloadContentFile(const char *fileName, const ContentCodeNames &code, FILE *messages,
                       const char *shownFolder = nullptr);

} // namespace Tolva
