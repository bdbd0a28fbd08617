/*
 * Opens a file for reading whole and then reads a known number of bytes from it. OpenRegularFile
 * checks the kind and size and hands back an open descriptor with the size; the caller passes both
 * to ReadExactly and closes the descriptor itself. Failures go to Report, except a missing file,
 * which is told only through the status.
 */
#include "engine/core/FileRead.h"

#include "engine/core/Report.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Tolva {

int OpenRegularFile(const char *path, size_t maxSize, size_t *size, FileRead_Status *status)
{
    FileRead_Status dummy;
    FileRead_Status &result = status != nullptr ? *status : dummy;
    // Failed is the starting answer, so the refusals below only report; just a missing file and
    // success overwrite it.
    result = FileRead_Failed;
    *size = 0;
    if (path == nullptr || path[0] == 0) {
        return -1;
    }
    // O_NONBLOCK: opening a named pipe for reading would otherwise wait for a
    // writer; for a regular file the flag changes nothing.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            result = FileRead_Missing;
        } else {
            Report(path, "cannot be opened: %s", std::strerror(errno));
        }
        return -1;
    }
    struct stat info;
    // Examining the descriptor rather than the path ensures that the checks apply to the very file
    // that was opened.
    if (fstat(fd, &info) != 0) {
        Report(path, "cannot be examined: %s", std::strerror(errno));
    } else if (S_ISDIR(info.st_mode)) {
        Report(path, "is a folder, not a file");
    } else if (!S_ISREG(info.st_mode)) {
        Report(path, "is not a regular file (a pipe, socket or device); not read");
    } else if (info.st_size <= 0) {
        Report(path, "is empty");
    } else if (static_cast<unsigned long long>(info.st_size) > maxSize) {
        Report(path, "is too large (%lld bytes; at most %zu MB expected for this kind of file); not read",
               static_cast<long long>(info.st_size), maxSize >> 20);
    } else {
        *size = static_cast<size_t>(info.st_size);
        result = FileRead_Ok;
        return fd;
    }
    close(fd);
    return -1;
}

bool ReadExactly(int fd, void *bytes, size_t size, const char *path)
{
    unsigned char *at = static_cast<unsigned char *>(bytes);
    // One read may deliver less than asked, so the loop advances by what arrived: 100 bytes may
    // come as 60 and then 40.
    while (size > 0) {
        const ssize_t got = read(fd, at, size);
        // A signal interrupted the read before any data came; nothing is lost by asking again.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            Report(path, "cannot be read: %s", std::strerror(errno));
            return false;
        }
        if (got == 0) {
            Report(path, "ended before its size was read (changed while reading?)");
            return false;
        }
        at += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

} // namespace Tolva
