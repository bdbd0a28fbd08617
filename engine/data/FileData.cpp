#include "engine/data/FileData.h"

#include "engine/core/Hash.h"
#include "engine/data/PathBuilder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    const NameHash hash = HashNameNoCase(dot + 1, 3);
    for (const Known &known : kKnown) {
        if (known.hash == hash) {
            return known.type;
        }
    }
    return FileType_Other;
}

FileData::FileData(const char *name, int kind) : m_bytes(g_noBytes), m_name(name), m_type(FileTypeOf(name))
{
    m_path.Assign(PathBuilder::Instance()->Build(name, kind));
    Read();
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

void FileData::Read()
{
    FILE *file = std::fopen(m_path.CStr(), "rb");
    if (file == nullptr) {
        return;
    }
    struct stat info;
    // Only a regular file has a size to trust; a folder or a device is unreadable here.
    if (fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        const size_t size = static_cast<size_t>(info.st_size);
        unsigned char *bytes = static_cast<unsigned char *>(std::malloc(size + 1));
        if (bytes != nullptr) {
            if (std::fread(bytes, 1, size, file) == size) {
                bytes[size] = 0;
                m_bytes = bytes;
                m_size = size;
            } else {
                std::free(bytes);
            }
        }
    }
    std::fclose(file);
}

bool FileExists(const char *path)
{
    return path != nullptr && access(path, R_OK) == 0;
}

void StripFileName(StringDyn &path)
{
    for (unsigned i = path.Length(); i > 0; --i) {
        const char c = path[i - 1];
        if (c == '/' || c == '\\') {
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
    temporary.Append(".XXXXXX");
    const int fd = mkstemp(temporary.Buffer());
    if (fd < 0) {
        return false;
    }
    bool ok = fchmod(fd, 0644) == 0 && WriteAll(fd, static_cast<const unsigned char *>(bytes), size) &&
              fsync(fd) == 0;
    ok = (close(fd) == 0) && ok;
    ok = ok && rename(temporary.CStr(), path) == 0;
    if (!ok) {
        unlink(temporary.CStr());
        return false;
    }
    SyncFolderOf(path);
    return true;
}

bool MakeFolder(const char *path)
{
    if (path == nullptr) {
        return false;
    }
    if (mkdir(path, 0755) == 0 || errno == EEXIST) {
        struct stat info;
        return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
    }
    return false;
}

} // namespace Tolva
