/*
 * Turns inotify events on one folder into content reloads. The constructor opens the descriptor
 * and registers it with FLTK, whose loop then calls OnReadable; ReadEvents empties the queue
 * before it reloads anything. When setup fails, m_fd is left negative and the destructor has
 * nothing to undo.
 */
#include "host/ContentWatch.h"

#include "engine/app/ContentReload.h"

#include <FL/Fl.H>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

namespace SnapmawHost {

ContentWatch::ContentWatch(const char *folder, const char *shown, const Tolva::ContentCodeNames &code)
    : m_code(code), m_shown(shown)
{
    // Non-blocking, because ReadEvents reads until nothing is left, and a blocking read would then
    // hold up the event loop.
    m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0) {
        std::fprintf(stderr, "snapmaw: %s: cannot be watched: %s\n", m_shown.c_str(), std::strerror(errno));
        return;
    }
    // Editors save either by writing the file or by moving a new one over it.
    if (inotify_add_watch(m_fd, folder, IN_CLOSE_WRITE | IN_MOVED_TO) < 0) {
        std::fprintf(stderr, "snapmaw: %s: cannot be watched: %s\n", m_shown.c_str(), std::strerror(errno));
        close(m_fd);
        m_fd = -1;
        return;
    }
    Fl::add_fd(m_fd, FL_READ, OnReadable, this);
    std::fprintf(stderr, "snapmaw: watching %s for saved content\n", m_shown.c_str());
}

ContentWatch::~ContentWatch()
{
    if (m_fd >= 0) {
        // FLTK holds a pointer to this object, so the registration must end before the descriptor
        // and the object do.
        Fl::remove_fd(m_fd);
        close(m_fd);
    }
}

void ContentWatch::OnReadable(int, void *watch)
{
    static_cast<ContentWatch *>(watch)->ReadEvents();
}

void ContentWatch::ReadEvents()
{
    // Every name once per wake-up, however many events one save made.
    std::set<std::string> names;
    alignas(inotify_event) char buffer[16 * 1024];
    while (true) {
        const ssize_t got = read(m_fd, buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
            const inotify_event *event = reinterpret_cast<const inotify_event *>(buffer + at);
            // An event without a name has len 0.
            if (event->len > 0 && event->name[0] != '.') {
                names.insert(event->name);
            }
            // Records vary in length, as len counts the name with its padding: a 16-byte header
            // with len 16 puts the next record 32 bytes on.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    for (const std::string &name : names) {
        Tolva::ReloadContentFile(name.c_str(), m_code, stderr, m_shown.c_str());
    }
}

} // namespace SnapmawHost
