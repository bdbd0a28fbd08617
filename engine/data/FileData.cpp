/*
 * Loads whole files into memory and replaces files on disk so that a reader finds either the old
 * or the new content. A FileData is filled once, in its constructor, from a path that PathBuilder
 * makes or from a copy of the caller's bytes, and frees its buffer when destroyed. ReplaceFile
 * writes a temporary beside the target, syncs it, renames it over the target and syncs the folder.
 * RemoveLeftoverTemporaries clears temporaries that an interrupted replacement left behind.
 */
#include "engine/data/FileData.h"

#include "engine/core/Hash.h"
#include "engine/core/Report.h"
#include "engine/data/PathBuilder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Tolva {

namespace {
unsigned char g_noBytes[1] = {0};
} // namespace

FileType FileTypeOf(const char *name)
{
    if (name == nullptr) {
        return FileType_Other;
    }
    const char *dot = std::strrchr(name, '.');
    if (dot == nullptr) {
        return FileType_Other;
    }
    struct Known {
        NameHash hash;
        FileType type;
    };
    static constexpr Known kKnown[] = {
        {HashNameNoCase("png"), FileType_Png}, {HashNameNoCase("jpg"), FileType_Jpeg},
        {HashNameNoCase("jpe"), FileType_Jpeg}, {HashNameNoCase("pdf"), FileType_Pdf},
        {HashNameNoCase("mp3"), FileType_Mp3}, {HashNameNoCase("ogg"), FileType_Ogg},
        {HashNameNoCase("wav"), FileType_Wav}, {HashNameNoCase("mp4"), FileType_Mp4},
        {HashNameNoCase("m4v"), FileType_Mp4},
    };
    // At most three characters count, so "photo.jpeg" is found through the "jpe" entry.
    const NameHash hash = HashNameNoCase(dot + 1, 3);
    for (const Known &known : kKnown) {
        if (known.hash == hash) {
            return known.type;
        }
    }
    return FileType_Other;
}

FileData::FileData(const char *name, int kind, size_t maxSize)
    : m_bytes(g_noBytes), m_name(name), m_type(FileTypeOf(name))
{
    // Read opens m_path, so the path has to be built first.
    m_path.Assign(PathBuilder::Instance()->Build(name, kind));
    Read(maxSize);
}

FileData::FileData(const char *name, const void *bytes, size_t size)
    : m_bytes(g_noBytes), m_name(name), m_path(name), m_type(FileTypeOf(name))
{
    if (bytes != nullptr && size > 0) {
        Take(bytes, size);
    }
}

void FileData::Take(const void *bytes, size_t size)
{
    // The extra byte holds a zero beyond m_size, so text can be read as a C string. The old
    // m_bytes is not freed, so this is only for an object that still points at g_noBytes. If
    // memory runs out, the object stays empty.
    unsigned char *copy = static_cast<unsigned char *>(std::malloc(size + 1));
    if (copy != nullptr) {
        std::memcpy(copy, bytes, size);
        copy[size] = 0;
        m_bytes = copy;
        m_size = size;
    }
}

FileData::~FileData()
{
    if (m_bytes != g_noBytes) {
        std::free(m_bytes);
    }
}

void FileData::Read(size_t maxSize)
{
    size_t size = 0;
    const int fd = OpenRegularFile(m_path.CStr(), maxSize, &size, &m_status);
    if (fd < 0) {
        return;
    }
    unsigned char *bytes = static_cast<unsigned char *>(std::malloc(size + 1));
    if (bytes == nullptr) {
        Report(m_path.CStr(), "not enough memory to read its %zu bytes", size);
        // The open succeeded, so the failure has to be recorded here; m_bytes and m_size keep
        // their empty values.
        m_status = FileRead_Failed;
    } else if (ReadExactly(fd, bytes, size, m_path.CStr())) {
        bytes[size] = 0;
        m_bytes = bytes;
        m_size = size;
    } else {
        std::free(bytes);
        m_status = FileRead_Failed;
    }
    close(fd);
}

bool FileExists(const char *path)
{
    // This asks for read permission, not for a file: an unreadable file answers false and a
    // readable folder true.
    return path != nullptr && access(path, R_OK) == 0;
}

void StripFileName(StringDyn &path)
{
    for (unsigned i = path.Length(); i > 0; --i) {
        const char c = path[i - 1];
        if (c == '/' || c == '\\') {
            // The separator stays, so "a/b.txt" becomes "a/" and the new length is the offset of
            // the file name in the original path.
            path.Truncate(i);
            return;
        }
    }
    path.Clear();
}

namespace {

bool WriteAll(int fd, const unsigned char *bytes, size_t size)
{
    while (size > 0) {
        // write may take fewer bytes than asked, so the loop advances by what was written. On
        // failure errno is left for ReplaceFile to save.
        const ssize_t written = write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Makes a rename in the folder of `path` durable.
void SyncFolderOf(const char *path)
{
    StringDyn folder(path);
    StripFileName(folder);
    const int fd = open(folder.Length() > 0 ? folder.CStr() : ".", O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

} // namespace

bool ReplaceFile(const char *path, const void *bytes, size_t size)
{
    if (path == nullptr || (bytes == nullptr && size > 0)) {
        return false;
    }
    StringDyn temporary(path);
    // The temporary shares the target's folder because rename cannot cross file systems. mkstemp
    // overwrites the six X in the buffer with the name it chose.
    temporary.Append(".XXXXXX");
    const int fd = mkstemp(temporary.Buffer());
    if (fd < 0) {
        return false;
    }
    // mkstemp creates the file readable by its owner only, hence the fchmod. The fsync must come
    // before the rename, or a crash could leave the new name on incomplete content.
    bool ok = fchmod(fd, 0644) == 0 && WriteAll(fd, static_cast<const unsigned char *>(bytes), size) &&
              fsync(fd) == 0;
    // errno is saved at once because the close and unlink below can overwrite it.
    int failure = ok ? 0 : errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        failure = errno;
    }
    if (ok && rename(temporary.CStr(), path) != 0) {
        ok = false;
        failure = errno;
    }
    if (!ok) {
        unlink(temporary.CStr());
        errno = failure; // the caller reports the step that failed, not the clean-up
        return false;
    }
    SyncFolderOf(path);
    return true;
}

// Must not run while ReplaceFile is working on the same path, as it would delete the temporary in
// use.
void RemoveLeftoverTemporaries(const char *path)
{
    if (path == nullptr) {
        return;
    }
    StringDyn folder(path);
    StripFileName(folder);
    const char *base = path + folder.Length();
    const size_t baseLength = std::strlen(base);
    if (baseLength == 0) {
        return;
    }
    DIR *dir = opendir(folder.Length() > 0 ? folder.CStr() : ".");
    if (dir == nullptr) {
        return;
    }
    StringDyn candidate;
    while (const dirent *entry = readdir(dir)) {
        // Exactly "<name>." and the six letters or digits mkstemp puts there.
        const char *name = entry->d_name;
        // For "save.dat" the entry must be 15 characters long, as "save.dat.a1B2c3" is.
        if (std::strlen(name) != baseLength + 7 || std::strncmp(name, base, baseLength) != 0 ||
            name[baseLength] != '.') {
            continue;
        }
        bool pattern = true;
        for (size_t i = baseLength + 1; i < baseLength + 7; ++i) {
            pattern = pattern && std::isalnum(static_cast<unsigned char>(name[i])) != 0;
        }
        candidate.Assign(folder);
        candidate.Append(name);
        struct stat info;
        // lstat does not follow links, so a symbolic link fails the regular-file test and stays,
        // as do files of other users.
        if (pattern && lstat(candidate.CStr(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == getuid()) {
            unlink(candidate.CStr());
        }
    }
    closedir(dir);
}

bool MakeFolder(const char *path)
{
    if (path == nullptr) {
        return false;
    }
    // Only the last folder is created; its parent must exist. EEXIST may also mean a plain file of
    // that name, so stat decides.
    if (mkdir(path, 0755) == 0 || errno == EEXIST) {
        struct stat info;
        return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
    }
    return false;
}

} // namespace Tolva
