// Live reload for content authors (--watch): the resource folder is watched
// through inotify, whose descriptor the window system's event loop listens
// to, and each file saved there is handed to the engine's reload.
#pragma once

#include "engine/app/ContentCheck.h"

#include <string>

namespace SnapmawHost {

class ContentWatch {
public:
    // Watches `folder` for files written or moved into it; messages name it
    // as `shown` (the folder as the user would type it).
    ContentWatch(const char *folder, const char *shown, const Tolva::ContentCodeNames &code);
    ~ContentWatch();
    ContentWatch(const ContentWatch &) = delete;
    ContentWatch &operator=(const ContentWatch &) = delete;

    bool IsWatching() const { return m_fd >= 0; }

private:
    static void OnReadable(int fd, void *watch);
    void ReadEvents();

    int m_fd = -1;
    Tolva::ContentCodeNames m_code;
    std::string m_shown;
};

} // namespace SnapmawHost
